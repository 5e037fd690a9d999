// The editor on the screens it meets: on a laptop (1366×768, 1280×720) the
// output actions stand whole in the side panel without any scrolling, whatever
// the quiz; the preview gives way to them, and only where it must; the
// signature in the corner covers nothing that can be clicked at any scroll
// position; and a phone's window holds every control within its width.
// Screenshots go to build/screens/ for a look by eye.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, editorApp, openEditor, shot } from './editor-page.mjs';
import { loadCore } from '../core/load-core.mjs';
import { largestQuiz } from '../../bench/largest-quiz.mjs';
import { sample } from '../../web/editor/sample.js';

const Core = loadCore();

// A quiz with more problems than the status list shows at once.
function manyProblems() {
  const d = largestQuiz(Core);
  d.title = '';
  for (const c of d.cats) for (const x of c.qs.slice(0, 4)) x.a = x.opts[x.correct] = '';
  return d;
}

const QUIZZES = { sample: sample(), largest: largestQuiz(Core), problems: manyProblems() };
const OUTPUT = ['playBtn', 'exportBtn', 'printBtn', 'pdfBtn', 'docxBtn', 'folderBtn'];

let browser;
let app;
before(async () => {
  browser = await launch();
  app = await editorApp();
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

// Where each output button is, and whether a click at its middle reaches it.
function outputButtons(page) {
  return page.evaluate((ids) => ids.map((id) => {
    const b = document.getElementById(id);
    const r = b.getBoundingClientRect();
    const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return { id, inside: r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth, reached: b.contains(hit) };
  }), OUTPUT);
}

describe('on a laptop the output actions are in view', () => {
  for (const [width, height] of [[1366, 768], [1280, 720]]) {
    for (const name of Object.keys(QUIZZES)) {
      it(`${width}×${height}, ${name} quiz`, async () => {
        const page = await openEditor(browser, app, { width, height, draft: { id: '', data: QUIZZES[name] } });
        await shot(page, `editor-fit-${width}-${name}`);
        assert.equal(await page.evaluate(() => scrollY), 0);
        for (const b of await outputButtons(page)) assert.ok(b.inside && b.reached, `${b.id} at ${width}×${height}: ${JSON.stringify(b)}`);
        const panel = await page.evaluate(() => {
          const side = document.getElementById('side');
          const prev = document.getElementById('prev');
          const status = document.getElementById('status').getBoundingClientRect();
          const firstRow = document.querySelector('#prev .cell').getBoundingClientRect();
          return { sideScrolls: side.scrollHeight > side.clientHeight + 1, statusInView: status.top >= 0 && status.bottom <= innerHeight,
            firstRowShown: firstRow.bottom <= prev.getBoundingClientRect().bottom, rowHeight: firstRow.height };
        });
        assert.deepEqual(panel, { ...panel, sideScrolls: false, statusInView: true, firstRowShown: true });
        assert.ok(panel.rowHeight >= 16, `the preview's rows are ${panel.rowHeight} px high`);
        // The panel stays where it is while the form scrolls under the header.
        await page.evaluate(() => window.scrollTo(0, 1200));
        for (const b of await outputButtons(page)) assert.ok(b.inside && b.reached, `${b.id} after scrolling`);
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }
  }

  it('where there is room the preview shows the whole board with rows at full height', async () => {
    for (const [width, height, name] of [[1400, 900, 'sample'], [1920, 1080, 'largest']]) {
      const page = await openEditor(browser, app, { width, height, draft: { id: '', data: QUIZZES[name] } });
      const shown = await page.evaluate(() => {
        const prev = document.getElementById('prev');
        return { scrolls: prev.scrollHeight > prev.clientHeight + 1, rows: [...prev.querySelectorAll('.cell')].map((c) => Math.round(c.getBoundingClientRect().height)) };
      });
      assert.equal(shown.scrolls, false, `${width}×${height}`);
      assert.ok(shown.rows.every((h) => h === 30), `${width}×${height}: ${shown.rows}`);
      await page.close();
    }
  });
});

// Every control in the window whose box meets the signature's, at every
// scroll position from the top of the page to its end.
function coveredBySignature(page) {
  return page.evaluate(async () => {
    const CONTROLS = 'a[href], button, input, select, textarea, label, [tabindex]:not([tabindex="-1"])';
    const sig = document.querySelector('footer.sig');
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const found = new Set();
    for (let y = 0; ; y += Math.floor(innerHeight / 2)) {
      window.scrollTo(0, y);
      await frame();
      const s = sig.querySelector('a').getBoundingClientRect();
      for (const el of document.querySelectorAll(CONTROLS)) {
        if (sig.contains(el) || el.closest('[hidden]')) continue;
        for (const r of el.getClientRects()) {
          if (r.bottom <= 0 || r.top >= innerHeight) continue;
          if (r.left < s.right && r.right > s.left && r.top < s.bottom && r.bottom > s.top) found.add(el.id || el.outerHTML.slice(0, 80));
        }
      }
      if (y >= document.documentElement.scrollHeight - innerHeight) break;
    }
    return [...found];
  });
}

describe('the signature covers nothing that can be clicked', () => {
  for (const [width, height] of [[1366, 768], [1280, 720], [1024, 768], [390, 844], [844, 390]]) {
    it(`${width}×${height}`, async () => {
      for (const name of ['sample', 'largest']) {
        const page = await openEditor(browser, app, { width, height, draft: { id: '', data: QUIZZES[name] } });
        assert.deepEqual(await coveredBySignature(page), [], `${name} quiz`);
        await page.close();
      }
    });
  }
});

describe('on a phone', () => {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    it(`${width}×${height}: nothing wider than the window, every control within it, the header scrolls away`, async () => {
      const page = await openEditor(browser, app, { width, height, draft: { id: '', data: QUIZZES.largest } });
      await shot(page, `editor-phone-${width}`);
      const seen = await page.evaluate(() => {
        const out = [];
        for (const el of document.querySelectorAll('button, input, select, textarea')) {
          if (el.closest('[hidden]')) continue;
          const r = el.getBoundingClientRect();
          if (r.width > 0 && (r.left < 0 || r.right > innerWidth)) out.push(el.id || el.outerHTML.slice(0, 80));
        }
        return { wide: Math.max(0, document.documentElement.scrollWidth - innerWidth), out, header: getComputedStyle(document.querySelector('.top')).position };
      });
      assert.deepEqual(seen, { wide: 0, out: [], header: 'static' });
      await page.locator('#playBtn').scrollIntoViewIfNeeded();
      await shot(page, `editor-phone-${width}-actions`);
      await page.close();
    });
  }
});

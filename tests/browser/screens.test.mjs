// The editor's look at seven window sizes: screenshots under build/screens/ (when
// asked for, shots.mjs) of
// the empty quiz, the sample, a quiz with problems, every dialog, a message and
// the busy overlay (for a look by eye), and the layout rules they must keep:
// nothing wider than the window, the dialog widths, the signature's corner,
// hidden elements hidden, and what printing leaves out.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, editorApp, openEditor, shot } from './editor-page.mjs';
import { screenshot } from './shots.mjs';
import { loadCore } from '../core/load-core.mjs';
import { sample } from '../../web/editor/sample.js';

const Core = loadCore();
const SIZES = [[1400, 900], [1366, 768], [1280, 720], [1024, 768], [1000, 800], [600, 900], [390, 844]];
const NEWS = { latest: '1.0.0', url: '', newer: false, ads: [{ id: 'n', title: 'חדש!', text: 'ערכת החידונים לפורים 2025 כבר באתר, עם 3 עיצובים חדשים.', link: 'https://example.org/', label: 'לפרטים' }] };

// A quiz with something missing in most places the status list names.
function withProblems() {
  const d = sample();
  d.title = '';
  d.cats[1].name = '';
  d.cats[0].qs[1].a = '';
  d.cats[0].qs[2].q = '';
  d.cats[3].qs[1].opts = ['36', '', '', ''];
  d.cats.push({ name: 'שאלות מהקהל', qs: [] });
  return d;
}

let browser;
let app;
before(async () => {
  browser = await launch();
  app = await editorApp();
  await app.api('/api/save', { id: '', data: { ...sample(), _summary: Core.summary(sample()) } });
  await app.api('/api/save', { id: '', data: { ...Core.blank(), title: 'טריוויה לכיתה ו\' (Science & Math)', _summary: '3 קטגוריות · 9 שאלות · 2 קבוצות' } });
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

describe('the look', () => {
  for (const [width, height] of SIZES) {
    it(`at ${width}×${height}`, async () => {
      const page = await openEditor(browser, app, { width, height, draft: { id: '', data: Core.blank() }, news: NEWS });
      const name = (what) => `editor-${width}-${what}`;
      const fits = async (what) => {
        const wide = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
        assert.ok(wide[0] <= wide[1], `${what}: the page is ${wide[0]} px wide in a window of ${wide[1]}`);
      };
      await page.waitForSelector('#news:not([hidden])', { timeout: 20000 });
      await shot(page, name('empty'));
      await fits('empty quiz');
      const header = await page.evaluate(() => [...document.querySelectorAll('.top button')].map((b) => { const r = b.getBoundingClientRect(); return r.left >= 0 && r.right <= innerWidth; }));
      assert.ok(header.every(Boolean), 'every header button is in the window');

      await page.click('#newBtn');
      await page.waitForFunction(() => document.activeElement.id === 'newSample');
      await shot(page, name('dialog-new'));
      await page.click('#newSample');
      await page.click('#toastX');
      await shot(page, name('sample'));
      await screenshot(page, { path: `build/screens/${name('sample-full')}.png`, fullPage: true });
      await fits('sample quiz');

      // Beside the side panel the signature floats in the corner; in one column,
      // where fields pass under the corner, it closes the page there instead.
      if (width >= 1050) {
        const sig = await page.evaluate(() => { const r = document.querySelector('footer.sig a').getBoundingClientRect(); return [r.left, innerHeight - r.bottom, r.height]; });
        assert.deepEqual(sig, [16, 16, 54], 'the signature pill sits 16 px from the left and the bottom');
      } else {
        const sig = await page.evaluate(() => {
          const r = document.querySelector('footer.sig a').getBoundingClientRect();
          const end = document.documentElement.getBoundingClientRect().bottom;
          return [getComputedStyle(document.querySelector('footer.sig')).position, r.left, Math.round(end - r.bottom), r.height];
        });
        assert.deepEqual(sig, ['static', 16, 16, 54], 'the signature pill closes the page, 16 px from its left and its end');
      }

      await page.evaluate((d) => {
        const input = document.getElementById('fileInput');
        const files = new DataTransfer();
        files.items.add(new File([JSON.stringify(d)], 'problems.quiz'));
        input.files = files.files;
        input.dispatchEvent(new Event('change'));
      }, withProblems());
      await page.waitForSelector('#toast:not([hidden])');
      await page.click('#toastX');
      await page.click('#tab3');
      await shot(page, name('problems'));
      await page.locator('#status').scrollIntoViewIfNeeded();
      await shot(page, name('problems-status'));
      await page.click('#tab0');
      await page.locator('#q1').scrollIntoViewIfNeeded();
      await shot(page, name('problems-cards'));
      await fits('quiz with problems');

      const dialogs = [
        ['items', '#itemsBtn', '#itemList .item', 640],
        ['paste', '#pasteBtn', '#pasteText', 720],
        ['ask', '#delCat', '#askYes', 460],
        ['about', '#aboutBtn', '#updBtn', 640],
      ];
      for (const [what, opener, ready, wide] of dialogs) {
        await page.click(opener);
        await page.waitForSelector(ready);
        if (what === 'paste') {
          await page.fill('#pasteText', Array.from({ length: 12 }, (_, i) => `שאלה ${i + 1} | תשובה\t${(i + 1) * 100}`).join('\n'));
        }
        const box = await page.evaluate(() => { const d = [...document.querySelectorAll('.overlay')].find((o) => !o.hidden).firstElementChild.getBoundingClientRect(); return [d.width, d.bottom - d.top, [...document.querySelectorAll('.overlay')].find((o) => !o.hidden).clientWidth]; });
        assert.equal(box[0], Math.min(wide, box[2] - 40), `${what} dialog width`);
        assert.ok(box[1] <= height - 40, `${what} dialog fits the window height`);
        await shot(page, name('dialog-' + what));
        await page.keyboard.press('Escape');
      }
      await page.evaluate(() => Base.showAbout(true));
      await page.waitForSelector('#startBtn');
      await shot(page, name('dialog-terms'));
      await page.evaluate(() => Base.close('about'));

      await page.evaluate(() => Base.toast('השאלה נמחקה.', [{ label: 'ביטול', run() {} }]));
      await shot(page, name('toast'));
      await page.evaluate(() => Base.toast('השמירה לא הצליחה: אין מקום בדיסק (ENOSPC), נסו לפנות 20MB.', null, true));
      await shot(page, name('toast-bad'));
      const toast = await page.evaluate(() => { const r = document.getElementById('toast').getBoundingClientRect(); return [r.left >= 16, innerWidth - r.right >= 16, Math.round(innerHeight - r.bottom)]; });
      assert.deepEqual(toast, [true, true, 96]);
      await page.evaluate(() => Base.busy('שומרים את קובץ המשחק...'));
      await shot(page, name('busy'));
      assert.equal(await page.evaluate(() => document.elementFromPoint(innerWidth / 2, 40).closest('#busy')?.id), 'busy', 'the overlay takes the clicks');
      await page.evaluate(() => Base.busy(''));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  it('hidden wins over any display; printing leaves out the signature, the message, the header and the bar', async () => {
    const page = await openEditor(browser, app, { news: NEWS });
    await page.waitForSelector('#news:not([hidden])', { timeout: 20000 });
    await page.evaluate(() => Base.toast('הודעה'));
    const display = (ids) => page.evaluate((list) => list.map((s) => getComputedStyle(document.querySelector(s)).display), ids);
    assert.deepEqual(await display(['.top', '#news', '#toast', 'footer.sig', '#busy', '#about']), ['flex', 'flex', 'flex', 'block', 'none', 'none']);
    await page.evaluate(() => { document.getElementById('news').hidden = true; });
    assert.deepEqual(await display(['#news']), ['none']);
    await page.evaluate(() => { document.getElementById('news').hidden = false; });
    await page.emulateMedia({ media: 'print' });
    assert.deepEqual(await display(['.top', '#news', '#toast', 'footer.sig', '#layout']), ['none', 'none', 'none', 'none', 'block']);
    await page.emulateMedia({ media: 'screen', reducedMotion: 'reduce' });
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('toast')).animationName), 'none');
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('toast')).animationName), 'toast-in');
    await page.close();
  });
});

// The kit page as the program serves it for a print job, in Chromium: it lays
// out the job's kit, prints itself only when its address asks for it, closes
// after printing, keeps the process alive, and its paper layout holds the
// sizes and colours of the design. The page's clock is a fake one, so the
// delays are exact. The fullest quiz keeps every text inside its box (cards
// and diplomas fitted to their text), and an English quiz's texts run in
// their own direction.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { launch } from './chromium.mjs';
import { startApp } from '../process/harness.mjs';
import { loadCore } from '../core/load-core.mjs';
import { holidayQuiz, fullQuiz, englishQuiz, capitalsQuiz } from '../core/kit-quizzes.mjs';
import { axeViolations } from './axe.mjs';
import { makePNG, pngAddress } from '../core/pictures.mjs';

const Core = loadCore();
const PARTS = ['scores', 'cards', 'diplomas', 'sheets'];
const MM = 96 / 25.4; // CSS pixels per millimetre

describe('kit page', () => {
  let app;
  let browser;
  let kitPath; // "/kit?auto=1&job=..." as the program opened it
  const data = Core.clean(holidayQuiz());

  before(async () => {
    app = await startApp();
    const r = await app.api('/api/print', { data, parts: PARTS });
    assert.equal(r.status, 200, r.text);
    const call = await app.waitFor(() => app.calls('browser').flat().find((a) => a.includes('/kit?')));
    kitPath = call.slice(call.indexOf('/kit?'));
    assert.match(kitPath, /^\/kit\?auto=1&job=[0-9a-f]{20}$/);
    browser = await launch();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
  });

  // A print job of its own: the address of its kit page, without printing.
  async function jobPath(quiz, parts) {
    const before = app.calls('browser').length;
    const r = await app.api('/api/print', { data: quiz, parts });
    assert.equal(r.status, 200, r.text);
    const call = await app.waitFor(() => app.calls('browser').slice(before).flat().find((a) => a.includes('/kit?')));
    return call.slice(call.indexOf('/kit?')).replace('auto=1&', '');
  }

  // Opens the page on a paused fake clock, with print and close recorded instead of done.
  async function open(path) {
    const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
    const errors = [];
    const alive = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('request', (req) => { if (new URL(req.url()).pathname === '/alive') alive.push(req.url()); });
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
    await page.addInitScript(() => {
      window.calls = [];
      window.print = () => { window.calls.push('print'); };
      window.close = () => { window.calls.push('close'); };
    });
    const res = await page.goto(app.url(path));
    assert.equal(res.status(), 200);
    return { page, errors, alive, calls: () => page.evaluate(() => window.calls) };
  }

  it('lays out the job\'s kit: title, style sheet and body', async () => {
    const { page, errors } = await open(kitPath.replace('auto=1&', ''));
    const kit = Core.kitParts(data, PARTS);
    const shown = await page.evaluate(() => ({
      title: document.title,
      css: document.getElementById('kitcss').textContent,
      first: document.body.firstElementChild.outerHTML.slice(0, 40),
      scripts: document.body.querySelectorAll('script').length,
      sheets: [...document.body.children].map((e) => e.className),
    }));
    assert.equal(shown.title, 'חידון חנוכה · ערכה להדפסה');
    assert.equal(shown.css, kit.css);
    assert.equal(shown.scripts, 0);
    // Sheets, cards (25 questions), score table, diplomas: in the fixed order whatever the job's order.
    assert.deepEqual(shown.sheets, ['sec', 'sec', 'sec', 'cards', 'cards', 'cards', 'cards', 'sec', 'dip', 'dip', 'dip']);
    mkdirSync('build/screens', { recursive: true });
    await page.screenshot({ path: 'build/screens/kit-page.png' });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('prints 500 ms after it is laid out only with auto=1, and closes 200 ms after printing', async () => {
    const auto = await open(kitPath);
    await auto.page.clock.runFor(499);
    assert.deepEqual(await auto.calls(), []);
    await auto.page.clock.runFor(1);
    assert.deepEqual(await auto.calls(), ['print']);
    await auto.page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await auto.page.clock.runFor(199);
    assert.deepEqual(await auto.calls(), ['print']);
    await auto.page.clock.runFor(1);
    assert.deepEqual(await auto.calls(), ['print', 'close']);
    await auto.page.clock.runFor(5000);
    assert.deepEqual(await auto.calls(), ['print', 'close'], 'printed once');
    assert.deepEqual(auto.errors, []);
    await auto.page.close();

    for (const path of [kitPath.replace('auto=1&', ''), kitPath.replace('auto=1&', 'x=1&') + '&xauto=1']) {
      const plain = await open(path);
      await plain.page.clock.runFor(10_000);
      await plain.page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
      await plain.page.clock.runFor(1000);
      assert.deepEqual(await plain.calls(), [], path);
      await plain.page.close();
    }
  });

  it('asks for /alive every 5 s', async () => {
    const { page, alive } = await open(kitPath.replace('auto=1&', ''));
    await page.clock.runFor(4999);
    assert.equal(alive.length, 0);
    await page.clock.runFor(1);
    await app.waitFor(() => alive.length === 1);
    await page.clock.runFor(10_000);
    await app.waitFor(() => alive.length === 3);
    await page.close();
  });

  it('on paper: A4 with the credit in the bottom margin, cards in rows of 64 mm, diplomas of 262 mm, the design\'s colours', async () => {
    const { page } = await open(kitPath.replace('auto=1&', ''));
    await page.emulateMedia({ media: 'print' });
    const t = Core.THEMES.chanukah;
    const rgb = (hex) => `rgb(${hex.match(/[0-9a-f]{2}/g).map((h) => parseInt(h, 16)).join(', ')})`;
    const shown = await page.evaluate(() => {
      const sheet = document.getElementById('kitcss').sheet;
      const pageRule = [...sheet.cssRules].find((r) => r instanceof CSSPageRule);
      const margin = [...pageRule.cssRules].find((r) => r.name === 'bottom-center');
      const px = (sel, f) => [...document.querySelectorAll(sel)].map(f);
      const style = (sel, prop) => getComputedStyle(document.querySelector(sel))[prop];
      return {
        size: pageRule.style.getPropertyValue('size'),
        margin: pageRule.style.getPropertyValue('margin'),
        content: margin.style.getPropertyValue('content'),
        cardHeights: px('.card', (e) => e.getBoundingClientRect().height),
        sheetHeights: px('.cards', (e) => e.getBoundingClientRect().height),
        dipHeights: px('.dip', (e) => e.getBoundingClientRect().height),
        band: style('.head', 'backgroundColor'),
        bandTitle: style('.head h1', 'color'),
        pill: style('.pill', 'backgroundColor'),
        dip: style('.dip', 'backgroundColor'),
        dipBorder: style('.dip', 'borderTopColor'),
        teamName: style('.dn', 'color'),
        total: style('.st td.tot', 'backgroundColor'),
        adjust: style('body', 'printColorAdjust'),
      };
    });
    assert.equal(shown.size.toLowerCase(), 'a4');
    assert.equal(shown.margin, '13mm 13mm 16mm');
    assert.equal(JSON.parse(shown.content), Core.CREDIT);
    // 25 cards: three full sheets and one of a single card, every row 64 mm high.
    assert.equal(shown.cardHeights.length, 25);
    for (const h of shown.cardHeights) assert.ok(Math.abs(h - 64 * MM) < 0.5, `card ${h / MM} mm`);
    assert.deepEqual(shown.sheetHeights.map((h) => Math.round(h / MM)), [256, 256, 256, 64]);
    assert.deepEqual(shown.dipHeights.map((h) => Math.round(h / MM)), [262, 262, 262]);
    assert.deepEqual([shown.band, shown.bandTitle, shown.pill, shown.dip, shown.dipBorder, shown.teamName, shown.total],
      [rgb(t.b), rgb(t.a), rgb(t.a), rgb(t.paper), rgb(t.a), rgb(t.c), rgb(t.paper)]);
    assert.equal(shown.adjust, 'exact');
    await page.close();
  });

  // The fullest quiz, and the same in wide capitals, whose multiple-choice cards
  // cannot hold their text even at the 7 pt floor: they go below it rather than lose any.
  for (const [name, make, floor] of [['fullest', fullQuiz, 7], ['capitals', capitalsQuiz, 3.5]]) {
    it(`the ${name} quiz: every card, guide row, answer sheet box and diploma keeps its text inside its box`, async () => {
      const quiz = Core.clean(make(Core));
      const { page, errors } = await open(await jobPath(quiz, []));
      const shown = await page.evaluate(() => {
        const inside = (box) => {
          const r = box.getBoundingClientRect();
          const s = getComputedStyle(box);
          const px = (v) => parseFloat(v) || 0;
          const inner = { top: r.top + px(s.borderTopWidth) + px(s.paddingTop), bottom: r.bottom - px(s.borderBottomWidth) - px(s.paddingBottom),
            left: r.left + px(s.borderLeftWidth) + px(s.paddingLeft), right: r.right - px(s.borderRightWidth) - px(s.paddingRight) };
          // Every line of text in the box, by the boxes of its text.
          const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
          for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            const range = document.createRange();
            range.selectNodeContents(n);
            for (const t of range.getClientRects()) {
              if (t.width === 0) continue;
              if (t.top < inner.top - 0.5 || t.bottom > inner.bottom + 0.5 || t.left < inner.left - 0.5 || t.right > inner.right + 0.5) return false;
            }
          }
          return true;
        };
        const pt = (el) => parseFloat(getComputedStyle(el).fontSize) * 0.75;
        const cards = [...document.querySelectorAll('.card')];
        const sheets = [...document.querySelectorAll('body > .cards')];
        return {
          cardsOut: cards.map((c, i) => (inside(c) ? null : i)).filter((i) => i !== null),
          smallest: Math.min(...cards.flatMap((c) => [...c.children].map(pt))),
          rowsOfSheets: sheets.map((s) => Math.round(s.getBoundingClientRect().height / (96 / 25.4))),
          order: cards.map((c) => c.querySelector('.cq').textContent.slice(0, 16)),
          cellsOut: [...document.querySelectorAll('.qt td')].filter((c) => !inside(c)).length,
          boxesOut: [...document.querySelectorAll('.grid > .box')].filter((b) => !inside(b)).length,
          teamsOut: [...document.querySelectorAll('.st td')].filter((c) => !inside(c)).length,
          diplomasOut: [...document.querySelectorAll('.dip')].filter((d) => !inside(d)).length,
          diplomas: document.querySelectorAll('.dip').length,
        };
      });
      assert.deepEqual(shown.cardsOut, [], 'cards whose text runs out of them');
      assert.ok(shown.smallest >= floor - 0.01, `a card's text at ${shown.smallest} pt`);
      assert.ok(shown.rowsOfSheets.every((mm) => mm <= 256), `sheets of ${shown.rowsOfSheets} mm`);
      const questions = quiz.cats.flatMap((c) => c.qs.map((x) => x.q.slice(0, 16)));
      assert.deepEqual(shown.order, questions, 'the cards keep the order of the questions');
      assert.deepEqual([shown.cellsOut, shown.boxesOut, shown.teamsOut, shown.diplomasOut, shown.diplomas], [0, 0, 0, 0, 8]);
      if (name === 'fullest') {
        await page.clock.resume();
        assert.deepEqual(await axeViolations(page), []);
      }
      mkdirSync('build/screens', { recursive: true });
      for (const [what, selector] of [['guide', 'body > .sec'], ['sheet', '.grid'], ['cards', 'body > .cards'], ['scores', '.st'], ['diploma', '.dip']]) {
        await page.locator(selector).first().screenshot({ path: `build/screens/kit-${name}-${what}.png` });
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // Questions from a few words to the limit of their text, each card with a
  // picture and again without: a picture never makes a card taller. It takes
  // the room the text leaves, at least 14 mm where smaller type makes that
  // room (a short question keeps its type whole), else what the text leaves at
  // its smallest type, and none where that would be a sliver.
  it('a question card\'s picture takes the room its text leaves and never makes the card taller', async () => {
    const words = 'כמה נרות מדליקים בחנוכה בכל הלילות יחד כולל השמש? ';
    const lengths = [1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14];
    const picture = pngAddress(makePNG(160, 120, (x, y) => [x < 80 ? 220 : 40, 90, y < 60 ? 200 : 60, 255]));
    const quiz = (withPictures) => {
      const d = Core.clean(holidayQuiz());
      d.cats = [{ name: 'אורך', qs: lengths.slice(0, 10).map((n) => ({ type: 'open', q: words.repeat(n).trim().slice(0, 600), a: 'שלושים ושש', note: '' })) },
        { name: 'אורך', qs: lengths.slice(10).map((n) => ({ type: 'choice', q: words.repeat(n).trim().slice(0, 600), opts: ['אחת', 'שתיים', 'שלוש', 'ארבע'], correct: 0, note: '' })) }];
      if (withPictures) for (const c of d.cats) for (const x of c.qs) x.img = picture;
      return Core.clean(d);
    };
    const cardsOf = async (d) => {
      const { page, errors } = await open(await jobPath(d, ['cards']));
      const shown = await page.evaluate((mm) => [...document.querySelectorAll('.card')].map((card) => {
        const r = card.getBoundingClientRect();
        const pic = card.querySelector('.cp');
        const p = pic && pic.getBoundingClientRect();
        const last = card.lastElementChild.getBoundingClientRect();
        return { rows: Math.round(r.height / (64 * mm)), k: Number(card.style.getPropertyValue('--k') || 1), squeezed: card.classList.contains('squeezed'),
          pic: p && !pic.hidden ? Math.round(p.height / mm * 10) / 10 : null, inside: last.bottom <= r.bottom + 0.5 && (!p || pic.hidden || (p.top >= r.top && p.bottom <= last.top + 0.5)) };
      }), MM);
      assert.deepEqual(errors, []);
      return { page, shown };
    };
    const plain = await cardsOf(quiz(false));
    await plain.page.close();
    const { page, shown } = await cardsOf(quiz(true));
    assert.deepEqual(shown.map((c) => c.rows), plain.shown.map((c) => c.rows), 'rows of each card, with pictures and without');
    assert.deepEqual(shown.filter((c) => !c.inside), [], 'cards whose picture or text runs out of them');
    // At least 14 mm unless only what the text leaves (and left out where that is a sliver or nothing).
    assert.deepEqual(shown.flatMap((c, i) => (c.squeezed ? (c.pic === null || c.pic >= 6 ? [] : [i]) : c.pic >= 14 - 0.1 ? [] : [i])), [],
      'cards with too small a picture');
    assert.ok(shown[0].pic > 30 && shown[0].k === 1, `a short question: type ${shown[0].k}, picture ${shown[0].pic} mm`);
    assert.ok(shown.some((c) => c.squeezed && c.pic !== null && c.rows === 1), 'some card with its picture in what the text leaves');
    assert.ok(shown.every((c) => !c.squeezed || c.pic === null || c.k === 0.65), 'a picture in what the text leaves: the text at its smallest');
    assert.ok(shown.some((c) => !c.squeezed && c.k < 1), 'some card with smaller type for its picture\'s 14 mm');
    assert.ok(shown.some((c) => c.pic === null), 'some card whose text leaves its picture no room');
    mkdirSync('build/screens', { recursive: true });
    await page.locator('body > .cards').first().screenshot({ path: 'build/screens/kit-pictured-cards.png' });
    await page.close();
  });

  it('an English quiz: its texts run left to right in a right-to-left kit, Hebrew ones with English inside stay right to left', async () => {
    const quiz = Core.clean(englishQuiz());
    const { page, errors } = await open(await jobPath(quiz, []));
    const shown = await page.evaluate(() => {
      const dir = (el) => getComputedStyle(el).direction;
      // Whether the characters of the element's text run from left to right in their order.
      const leftToRight = (el) => {
        const t = el.firstChild;
        const boxes = [...t.data].map((_, i) => { const r = document.createRange(); r.setStart(t, i); r.setEnd(t, i + 1); return r.getBoundingClientRect(); });
        return boxes.every((b, i) => i === 0 || b.left >= boxes[i - 1].left - 0.5);
      };
      const questions = [...document.querySelectorAll('.qt td.tx')];
      return {
        page: dir(document.body),
        title: [dir(document.querySelector('.head h1 span')), leftToRight(document.querySelector('.head h1 span'))],
        question: [dir(questions[0].firstElementChild), leftToRight(questions[0].firstElementChild), getComputedStyle(questions[0].firstElementChild).textAlign],
        hebrewWithEnglish: dir(questions[3]),
        card: [dir(document.querySelector('.cq')), leftToRight(document.querySelector('.cq'))],
        option: leftToRight(document.querySelector('.co span[dir=ltr]')),
        team: [dir(document.querySelector('.team span[dir]')), leftToRight(document.querySelector('.team span[dir]'))],
        diploma: leftToRight(document.querySelector('.dip .dl span[dir]')),
        closing: dir(document.querySelector('.dm')),
      };
    });
    assert.deepEqual(shown, { page: 'rtl', title: ['ltr', true], question: ['ltr', true, 'start'], hebrewWithEnglish: 'rtl', card: ['ltr', true],
      option: true, team: ['ltr', true], diploma: true, closing: 'ltr' });
    // Every part of the kit, read by a screen reader or seen on the screen: no WCAG 2.1 A or AA violation
    // (axe-core waits on timers: the clock runs from here).
    await page.clock.resume();
    assert.deepEqual(await axeViolations(page), []);
    for (const [what, selector] of [['guide', 'body > .sec'], ['sheet', 'body > .sec >> nth=1'], ['cards', 'body > .cards'], ['diploma', '.dip']]) {
      await page.locator(selector).first().screenshot({ path: `build/screens/kit-english-${what}.png` });
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// The editor for everyone: axe-core finds no violation of the WCAG 2.1 A and
// AA rules it checks on any screen of the editor (the quiz as it starts, with
// problems, each dialog open, a message, the busy overlay), on a laptop and a
// phone; and the keyboard alone reaches every control, each with a ring that
// shows where the focus is.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, editorApp, openEditor } from './editor-page.mjs';
import { axeViolations } from './axe.mjs';
import { loadCore } from '../core/load-core.mjs';
import { sample } from '../../web/editor/sample.js';

const Core = loadCore();
const NEWS = { latest: '1.0.0', url: '', newer: false, ads: [{ id: 'n', title: 'חדש!', text: 'ערכת החידונים לפורים כבר באתר.', link: 'https://example.org/', label: 'לפרטים' }] };

// The sample with something missing in most places the status list names, and an English category.
function withProblems() {
  const d = sample();
  d.title = '';
  d.cats[1].name = '';
  d.cats[0].qs[1].a = '';
  d.cats[3].qs[1].opts = ['36', '', '', ''];
  d.cats.push({ name: 'Science', qs: [{ type: 'open', q: 'What color is the sky?', a: 'Blue', note: '' }] });
  return d;
}

let browser;
let app;
before(async () => {
  browser = await launch();
  app = await editorApp();
  await app.api('/api/save', { id: '', data: { ...sample(), _summary: Core.summary(sample()) } });
  await app.api('/api/save', { id: '', data: { ...Core.blank(), title: 'General Quiz (Grade 6)', _summary: '3 קטגוריות · 9 שאלות · 2 קבוצות' } });
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

// Each screen of the editor in turn, from the page as it opens; `check(name)` is called on each.
async function walk(page, check) {
  await page.waitForSelector('#news:not([hidden])', { timeout: 20000 });
  await check('the quiz with problems and a message from the site');
  await page.click('#tab1');
  await check('a category without a name');
  const dialogs = [
    ['My quizzes', '#itemsBtn', '#itemList .item'],
    ['new quiz', '#newBtn', '#newSample'],
    ['quick paste', '#pasteBtn', '#pasteText'],
    ['deleting a category', '#delCat', '#askYes'],
    ['about', '#aboutBtn', '#updBtn'],
  ];
  for (const [what, opener, ready] of dialogs) {
    // Pressed as a click does, without aiming the pointer: on a phone's window the
    // button is scrolled to first, and on a busy machine a pointer aimed while the
    // page settles can land beside it. What is checked here is the dialog.
    await page.$eval(opener, (b) => b.click());
    await page.waitForSelector(ready);
    if (what === 'quick paste') await page.fill('#pasteText', 'שאלה | תשובה\nQuestion | Answer');
    await check(what);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => [...document.querySelectorAll('.overlay')].every((o) => o.hidden));
  }
  await page.click('#itemsBtn');
  await page.waitForSelector('#itemList .item');
  await page.locator('#itemList button[aria-label^="מחיקת"]').first().click();
  await page.waitForSelector('#askDlg:not([hidden])');
  await check('deleting a saved quiz');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.click('#printBtn');
  await page.waitForSelector('#askDlg:not([hidden])');
  await check('printing while something is missing');
  await page.keyboard.press('Escape');
  await page.evaluate(() => Base.showAbout(true));
  await page.waitForSelector('#startBtn');
  await check('the terms at the first start');
  await page.evaluate(() => Base.close('about'));
  await page.evaluate(() => Base.toast('השאלה נמחקה.', [{ label: 'ביטול', run() {} }]));
  await check('a message with an action');
  await page.evaluate(() => Base.toast('השמירה לא הצליחה: אין מקום בדיסק.', null, true));
  await check('a failure');
  await page.evaluate(() => Base.busy('שומרים את קובץ המשחק...'));
  await check('busy');
  await page.evaluate(() => Base.busy(''));
  await page.click('#newBtn');
  await page.click('#newEmpty');
  await check('an empty quiz');
}

describe('axe-core finds no WCAG 2.1 A or AA violation', () => {
  for (const [width, height] of [[1366, 768], [1024, 768], [390, 844]]) {
    it(`on every screen of the editor at ${width}×${height}`, async () => {
      const page = await openEditor(browser, app, { width, height, draft: { id: '', data: withProblems() }, news: NEWS });
      const found = {};
      await walk(page, async (what) => {
        const v = await axeViolations(page);
        if (v.length) found[what] = v;
      });
      assert.deepEqual(found, {});
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

// What can take the focus and is shown: one stop per group of radio buttons.
function stops(page, within = 'body') {
  return page.evaluate((within) => {
    const all = document.querySelector(within).querySelectorAll('a[href], button, input, select, textarea, [tabindex]');
    const out = new Set();
    for (const el of all) {
      if (el.disabled || el.tabIndex < 0 || el.closest('[hidden], [inert]') || el.getClientRects().length === 0) continue;
      out.add(el.type === 'radio' ? 'radio:' + el.name : el.id || el.outerHTML.slice(0, 90));
    }
    return [...out];
  }, within);
}

// Presses Tab until the focus comes back to where it began: what it met, and
// those of them that showed no ring (an outline of 2 px or more on the element
// or on the label that holds it, or a ring drawn by a shadow).
async function tabRound(page, limit) {
  const met = [];
  const bare = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return null;
      const ringed = [el, el.closest('label')].filter(Boolean).some((e) => {
        const s = getComputedStyle(e);
        return (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2) || s.boxShadow.includes('0px 0px 0px 3px');
      });
      return { key: el.type === 'radio' ? 'radio:' + el.name : el.id || el.outerHTML.slice(0, 90), ringed };
    });
    if (!at) continue;
    if (met.length && at.key === met[0]) break;
    if (!met.includes(at.key)) met.push(at.key);
    if (!at.ringed && !bare.includes(at.key)) bare.push(at.key);
  }
  return { met, bare };
}

describe('the keyboard alone', () => {
  it('Tab reaches every control of the page and of an open dialog, each with a ring', async () => {
    const page = await openEditor(browser, app, { width: 1366, height: 768, draft: { id: '', data: withProblems() } });
    await page.click('#tab4');
    const shown = await stops(page);
    assert.ok(['playBtn', 'tab0', 'radio:mode', 'prev', 'docxBtn'].every((s) => shown.includes(s)), 'the controls looked for are the page\'s own');
    const page1 = await tabRound(page, 600);
    assert.deepEqual(shown.filter((s) => !page1.met.includes(s)), [], 'controls Tab never reached');
    assert.deepEqual(page1.bare, [], 'controls that showed no ring');
    // A dialog keeps the focus inside it until it is closed.
    for (const [opener, ready] of [['#itemsBtn', '#itemList .item'], ['#pasteBtn', '#pasteText'], ['#delCat', '#askYes']]) {
      await page.focus(opener);
      await page.keyboard.press('Enter');
      await page.waitForSelector(ready);
      const inDialog = await stops(page, '.overlay:not([hidden])');
      const round = await tabRound(page, 100);
      const open = await page.evaluate(() => [...document.querySelectorAll('.overlay')].find((o) => !o.hidden).id);
      assert.deepEqual(round.met.slice().sort(), inDialog.slice().sort(), opener);
      assert.deepEqual(round.bare, [], opener);
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate((id) => document.getElementById(id).hidden, open), true, opener);
      assert.equal(await page.evaluate(() => document.activeElement.id), opener.slice(1), 'the focus goes back to the button that opened it');
    }
    await page.close();
  });
});

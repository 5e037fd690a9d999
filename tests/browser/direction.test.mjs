// Each text in its own direction, in Chromium: the editor's fields, preview,
// tabs and messages with a quiz that mixes English and Hebrew. An English text
// runs left to right ("What color is the sky?" keeps its question mark on the
// right), Hebrew with English words or numbers inside stays right to left, and
// a name inside a Hebrew sentence keeps its words to itself.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, editorApp, openEditor, shot } from './editor-page.mjs';
import { loadCore } from '../core/load-core.mjs';

const Core = loadCore();
const SKY = 'What color is the sky?';
const open = (q, a, note = '') => ({ ...Core.blankQuestion(), q, a, note });
const choice = (q, opts, correct) => ({ ...Core.blankQuestion(), q, opts, correct, a: opts[correct], type: 'choice' });

export function mixedQuiz() {
  return {
    ...Core.blank(),
    title: SKY, audience: 'כיתה ו׳ (Science & Math)', finalMsg: 'Well done, everybody!', theme: 'general',
    teams: [{ name: 'Red Team', color: '#e94f4f' }, { name: 'הכחולים 2', color: '#2f7fe8' }],
    cats: [
      { name: 'Science?', qs: [open(SKY, 'Blue', '1+2+3'), choice('מה הצבע של Coca-Cola?', ['Red', 'אדום', '3', ''], 0)] },
      { name: 'כללי', qs: [open('כמה זה 7 × 8?', '56')] },
    ],
  };
}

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

// The characters of `text`, found in the element's text, each with its box.
function charBoxes(page, selector, text) {
  return page.evaluate(([sel, t]) => {
    const el = document.querySelector(sel);
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const at = n.data.indexOf(t);
      if (at < 0) continue;
      return [...t].map((_, i) => {
        const r = document.createRange();
        r.setStart(n, at + i);
        r.setEnd(n, at + i + 1);
        const b = r.getBoundingClientRect();
        return { left: b.left, right: b.right, top: b.top };
      });
    }
    return null;
  }, [selector, text]);
}

// Whether the characters of a one-line text stand from left to right in their order.
const leftToRight = (boxes) => boxes.every((b, i) => i === 0 || (b.left >= boxes[i - 1].left - 0.5 && b.top === boxes[0].top));

describe('the editor', () => {
  it('fields, preview and tabs run the way their texts do, and turn while typing', async () => {
    const page = await openEditor(browser, app, { width: 1366, height: 768, draft: { id: '', data: mixedQuiz() } });
    const dirs = await page.evaluate(() => {
      const d = (sel) => getComputedStyle(document.querySelector(sel)).direction;
      return {
        title: d('#title'), audience: d('#audience'), finalMsg: d('#finalMsg'), team0: d('[data-tname="0"]'), team1: d('[data-tname="1"]'),
        catName: d('#catName'), q0: d('#q0 [data-f=q]'), a0: d('#q0 [data-f=a]'), note0: d('#q0 [data-f=note]'), q1: d('#q1 [data-f=q]'),
        opts: [0, 1, 2, 3].map((k) => d(`#q1 [data-f=opt][data-k="${k}"]`)),
        preview: d('#prev .ptitle span'), heads: [...document.querySelectorAll('#prev .ch')].map((e) => getComputedStyle(e).direction),
        tabs: [...document.querySelectorAll('#tabs [role=tab] span:first-child')].map((e) => getComputedStyle(e).direction),
        page: d('#layout'),
      };
    });
    assert.deepEqual(dirs, {
      title: 'ltr', audience: 'rtl', finalMsg: 'ltr', team0: 'ltr', team1: 'rtl',
      catName: 'ltr', q0: 'ltr', a0: 'ltr', note0: 'rtl', q1: 'rtl', opts: ['ltr', 'rtl', 'rtl', 'rtl'],
      preview: 'ltr', heads: ['ltr', 'rtl'], tabs: ['ltr', 'rtl'], page: 'rtl',
    });
    // The question mark stays at the end of the English title, on its right.
    const title = await charBoxes(page, '#prev .ptitle span', SKY);
    assert.ok(leftToRight(title), JSON.stringify(title));
    await shot(page, 'direction-editor');

    // Typing turns a field: Hebrew, English, nothing but a number, nothing at all.
    for (const [typed, dir] of [['שלום', 'rtl'], ['Hi there', 'ltr'], ['42', 'rtl'], ['', 'rtl'], ['Team שלוש', 'ltr']]) {
      await page.fill('#finalMsg', typed);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('finalMsg')).direction), dir, typed);
    }
    // A field that a redraw fills takes its text's direction too: a new question is empty, right to left.
    await page.click('#addQ');
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#q2 [data-f=q]')).direction), 'rtl');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('a name in a Hebrew sentence keeps its words and marks to itself', async () => {
    const page = await openEditor(browser, app, { width: 1366, height: 768, draft: { id: '', data: mixedQuiz() } });
    await page.click('#delCat');
    await page.waitForSelector('#askDlg:not([hidden])');
    // "⁨Science?⁩" at the start of a right-to-left sentence: the quotes around it, its mark after its last letter.
    const text = await page.textContent('#askText');
    assert.equal(text, '"\u2068Science?\u2069" וכל 2 השאלות שבה יימחקו.');
    const name = await charBoxes(page, '#askText', 'Science?');
    const quotes = await page.evaluate(() => {
      const n = document.getElementById('askText').firstChild;
      const box = (i) => { const r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + 1); return r.getBoundingClientRect(); };
      return [box(0), box(n.data.indexOf('"', 1))].map((b) => ({ left: b.left, right: b.right }));
    });
    assert.ok(leftToRight(name), JSON.stringify(name));
    assert.ok(quotes[0].left >= name.at(-1).right - 0.5, 'the opening quote on the right of the name');
    assert.ok(quotes[1].right <= name[0].left + 0.5, 'the closing quote on the left of the name');
    await shot(page, 'direction-ask');
    await page.keyboard.press('Escape');

    // The status list names the category the same way.
    await page.fill('#q0 [data-f=a]', '');
    const line = await page.textContent('#status .plist button');
    assert.equal(line, '"\u2068Science?\u2069", שאלה 1: חסרה התשובה.');
    assert.ok(leftToRight(await charBoxes(page, '#status .plist button', 'Science?')));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

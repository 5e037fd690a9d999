// The editor's form against a started program: every edit lands in the quiz
// (read back from the draft the page posts), limits and disabled buttons,
// question types, the tools with their undo, the preview and the status list.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { launch, editorApp, openEditor, draftPost, toastText } from './editor-page.mjs';

const question = (q, a = 'תשובה', more = {}) => ({ q, a, opts: ['', '', '', ''], correct: 0, type: 'open', pts: 0, note: '', ...more });
const category = (name, n, prefix = name) => ({ name, qs: Array.from({ length: n }, (_, i) => question(`${prefix} ${i + 1}?`)) });
const quiz = (more = {}) => ({ v: 1, kind: 'quiz', title: 'חידון', audience: '', theme: 'general', mode: 'board', seconds: 30,
  negative: false, double: true, step: 100, finalMsg: '',
  teams: [{ name: 'א', color: '#e94f4f' }, { name: 'ב', color: '#2f7fe8' }], cats: [category('ראשונה', 3)], ...more });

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
// A page left open by a failed test would go on posting its draft.
afterEach(async () => { for (const c of browser.contexts()) await c.close(); });

// An editor showing `data`, which it found as the draft of the last run.
function editing(data, options = {}) {
  return openEditor(browser, app, { clock: true, draft: { id: '', data }, ...options });
}

// A radio button chosen as a click on it does, without aiming the pointer: the
// card it sits on may be redrawn by then (a draft's answer, a check), and a
// pointer aimed at where it was would land beside it.
const choose = (page, sel) => page.$eval(sel, (el) => el.click());
const cardValues = (page) => page.evaluate(() => [...document.querySelectorAll('.qcard textarea')].map((t) => t.value));
const tabTexts = (page) => page.evaluate(() => [...document.querySelectorAll('#tabs [role=tab]')].map((t) => t.textContent));
const selectedTab = (page) => page.evaluate(() => document.querySelector('#tabs [aria-selected=true]').dataset.cat);
// A name inside a sentence is set apart, so that its own direction keeps to itself.
const iso = (s) => '\u2068' + s + '\u2069';
const disabled = (page, selectors) => page.evaluate((s) => s.map((x) => { const e = document.querySelector(x); return e ? e.disabled : 'absent'; }), selectors);

describe('the editor form', () => {
  it('the quiz box: fields, lists with values of their own, game form, design; every edit reaches the draft', async () => {
    const page = await editing(quiz({ seconds: 25, step: 5, mode: 'line', double: false }));
    const list = (id) => page.evaluate((i) => { const s = document.getElementById(i); return [s.value, s.selectedOptions[0].text]; }, id);
    assert.deepEqual(await list('seconds'), ['25', '25 שניות']);
    assert.deepEqual(await list('step'), ['5', 'קפיצות של 5']);
    assert.equal(await page.textContent('#modeHint'), 'השאלות מופיעות לפי הסדר, קטגוריה אחרי קטגוריה.');
    assert.ok(await page.isDisabled('#double'));
    assert.equal(await page.textContent('#prev .lines'), '➜ ' + iso('ראשונה') + ' · 3 שאלות');
    assert.equal(await page.getAttribute('#pts1', 'placeholder'), '10');

    await page.fill('#title', 'החידון <שלי>');
    await page.fill('#audience', 'כיתה ו\'');
    await page.fill('#finalMsg', 'סוף');
    await page.selectOption('#seconds', '60');
    await page.selectOption('#step', '50');
    await page.check('input[name=mode][value=board]');
    await choose(page, 'input[name=theme][value=purim]');
    await page.check('#double');
    await page.check('#negative');
    assert.equal(await page.getAttribute('#pts1', 'placeholder'), '100', 'the step redraws the points placeholders');
    assert.equal(await page.textContent('#modeHint'), 'כל קבוצה בתורה בוחרת קטגוריה וניקוד מהלוח.');
    assert.equal(await page.textContent('#prev .ptitle span'), 'החידון <שלי>');
    assert.equal(await page.evaluate(() => document.getElementById('prev').style.getPropertyValue('--a')), '#ff8a3d');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#prev .cell')].map((c) => c.textContent)), ['50', '100', '150']);
    const { id, data } = await draftPost(page);
    assert.equal(id, '');
    assert.deepEqual([data.title, data.audience, data.finalMsg, data.seconds, data.step, data.mode, data.theme, data.double, data.negative],
      ['החידון <שלי>', 'כיתה ו\'', 'סוף', 60, 50, 'board', 'purim', true, true]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('teams: names and colours, adding with the first free colour, removing down to two', async () => {
    const page = await editing(quiz({ teams: [{ name: 'א', color: '#E94F4F' }, { name: 'ב', color: '#2bb673' }] }));
    assert.deepEqual(await disabled(page, ['[data-tdel="0"]', '[data-tdel="1"]', '#addTeam']), [true, true, false]);
    await page.click('#addTeam');
    assert.deepEqual(await page.evaluate(() => {
      const f = document.activeElement;
      return [f.dataset.tname, f.value, f.selectionStart, f.selectionEnd];
    }), ['2', 'קבוצה 3', 0, 7], 'the new name is selected for typing over');
    await page.keyboard.type('הכוכבים');
    assert.equal(await page.getAttribute('[data-tdel="2"]', 'aria-label'), 'מחיקת ' + iso('הכוכבים'));
    assert.equal(await page.getAttribute('[data-tcolor="2"]', 'aria-label'), 'הצבע של ' + iso('הכוכבים'));
    await page.locator('[data-tcolor="0"]').fill('#123456');
    let { data } = await draftPost(page);
    assert.deepEqual(data.teams, [{ name: 'א', color: '#123456' }, { name: 'ב', color: '#2bb673' }, { name: 'הכוכבים', color: '#2f7fe8' }]);
    for (let i = 3; i < 8; i++) await page.click('#addTeam');
    assert.ok(await page.isDisabled('#addTeam'), 'eight teams are the most');
    ({ data } = await draftPost(page));
    assert.deepEqual(data.teams.slice(3).map((t) => [t.name, t.color]),
      [['קבוצה 4', '#e94f4f'], ['קבוצה 5', '#f2a93b'], ['קבוצה 6', '#9b59d6'], ['קבוצה 7', '#18b4c4'], ['קבוצה 8', '#e85fa8']]);
    await page.click('[data-tdel="1"]');
    assert.equal(await page.locator('.team').count(), 7);
    assert.ok(!(await page.isDisabled('#addTeam')));
    ({ data } = await draftPost(page));
    assert.deepEqual(data.teams.map((t) => t.name).slice(0, 2), ['א', 'הכוכבים']);
    await page.close();
  });

  it('questions: texts, points, answers of choice questions, and switching the type both ways', async () => {
    const page = await editing(quiz({ cats: [{ name: 'ק', qs: [question('פתוחה?', 'ירושלים'), question('אמריקאית?', '', { type: 'choice', opts: ['p', 'q', '', ''], correct: 1 })] }] }));
    // Open to choice: the answer becomes option א and the focus goes to option ב.
    await choose(page, 'input[name=type0][value=choice]');
    assert.deepEqual(await page.evaluate(() => [document.activeElement.dataset.f, document.activeElement.dataset.k, document.activeElement.dataset.i]), ['opt', '1', '0']);
    assert.equal(await page.inputValue('[data-i="0"][data-f=opt][data-k="0"]'), 'ירושלים');
    assert.ok(await page.isChecked('input[name=cor0][value="0"]'));
    // The correct option's text is the answer; the others are not.
    await page.fill('[data-i="1"][data-f=opt][data-k="0"]', 'p2');
    await page.fill('[data-i="1"][data-f=opt][data-k="1"]', 'q2');
    let { data } = await draftPost(page);
    assert.deepEqual([data.cats[0].qs[1].a, data.cats[0].qs[1].opts], ['q2', ['p2', 'q2', '', '']]);
    await choose(page, 'input[name=cor1][value="2"]');
    ({ data } = await draftPost(page));
    assert.deepEqual([data.cats[0].qs[1].correct, data.cats[0].qs[1].a], [2, '']);
    assert.match(await page.textContent('#q1 .why'), /התשובה הנכונה שסימנתם ריקה/);
    await page.fill('[data-i="1"][data-f=opt][data-k="2"]', 'r');
    assert.equal(await page.locator('#q1 .why').count(), 0, 'the warning goes as the problem is mended');
    // Back to open with a blank answer: the correct option's text comes over.
    await choose(page, 'input[name=type1][value=open]');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.f), 'a');
    await page.fill('[data-i="1"][data-f=a]', '');
    await choose(page, 'input[name=type1][value=choice]');
    await choose(page, 'input[name=type1][value=open]');
    assert.equal(await page.inputValue('[data-i="1"][data-f=a]'), 'r');
    // Points: a number of its own, or automatic by row when emptied.
    await page.fill('#pts1', '350');
    assert.equal(await page.textContent('#prev .cell >> nth=1'), '350');
    await page.fill('#pts1', '');
    assert.equal(await page.textContent('#prev .cell >> nth=1'), '200');
    assert.equal(await page.getAttribute('#pts1', 'placeholder'), '200');
    await page.fill('[data-i="0"][data-f=note]', 'הסבר');
    ({ data } = await draftPost(page));
    assert.deepEqual(data.cats[0].qs.map((x) => [x.type, x.a, x.pts, x.note]), [['choice', 'ירושלים', 0, 'הסבר'], ['open', 'r', 0, '']]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('typing redraws neither the card nor the field: the caret and the focus stay', async () => {
    const page = await editing(quiz());
    await page.evaluate(() => {
      window.card = document.getElementById('q1');
      const t = window.card.querySelector('textarea');
      t.focus();
      t.setSelectionRange(3, 3);
    });
    await page.keyboard.type('אבג');
    await page.keyboard.press('Backspace');
    assert.deepEqual(await page.evaluate(() => {
      const t = document.activeElement;
      return [t === window.card.querySelector('textarea'), window.card.isConnected, t.value, t.selectionStart];
    }), [true, true, 'ראשאבונה 2?', 5]);
    await page.fill('#catName', 'שם חדש');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'catName');
    assert.deepEqual(await tabTexts(page), ['שם חדש3']);
    await page.close();
  });

  it('limits: six categories, ten questions, one category; the move buttons at the ends', async () => {
    const six = quiz({ cats: [category('א', 10), ...['ב', 'ג', 'ד', 'ה', 'ו'].map((n) => category(n, 1))] });
    const page = await editing(six);
    assert.equal(await page.locator('#addCat:visible').count(), 0, 'no button adds a seventh category');
    assert.deepEqual(await disabled(page, ['#addQ', '[data-cmove="1"]', '[data-cmove="-1"]', '#delCat', '#q0 [data-qmove="-1"]', '#q9 [data-qmove="1"]', '#q5 [data-qmove="1"]']),
      [true, true, false, false, true, true, false]);
    await page.click('#q4 [data-qcopy]');
    assert.equal(await toastText(page), 'אפשר עד 10 שאלות בקטגוריה.');
    assert.equal(await page.locator('.qcard').count(), 10);
    await page.click('#tab5');
    assert.deepEqual(await disabled(page, ['[data-cmove="1"]', '[data-cmove="-1"]', '#addQ']), [false, true, false]);
    await page.close();

    const one = await editing(quiz());
    assert.deepEqual(await disabled(one, ['#delCat', '[data-cmove="1"]', '[data-cmove="-1"]']), [true, true, true]);
    await one.click('#addCat');
    await one.waitForFunction(() => document.activeElement.id === 'catName');
    assert.deepEqual(await tabTexts(one), ['ראשונה3', 'קטגוריה 23']);
    assert.equal(await one.getAttribute('#tab1', 'class'), 'tab pb', 'a category without a name is marked');
    await one.close();
  });
});

describe('tools and undo', () => {
  it('questions: move with the focus, copy, delete, and undo into the category it came from', async () => {
    const page = await editing(quiz({ cats: [category('א', 3), category('ב', 2), category('ג', 1)] }));
    await page.click('#q0 [data-qmove="1"]');
    assert.deepEqual(await cardValues(page), ['א 2?', 'א 1?', 'א 3?']);
    assert.equal(await page.evaluate(() => document.activeElement.closest('.qcard').id + ' ' + document.activeElement.dataset.qmove), 'q1 1');
    await page.click('#q1 [data-qmove="1"]');
    assert.equal(await page.evaluate(() => document.activeElement.closest('.qcard').id + ' ' + document.activeElement.tagName), 'q2 TEXTAREA',
      'at the end the focus goes to the text');
    await page.click('#q0 [data-qcopy]');
    assert.deepEqual(await cardValues(page), ['א 2?', 'א 2?', 'א 3?', 'א 1?']);
    await page.click('#q1 [data-qdel]');
    assert.equal(await toastText(page), 'השאלה נמחקה.');
    // After a move of its category, the question still goes back where it came from.
    await page.click('[data-cmove="-1"]');
    await page.click('#tab2');
    await page.click('#toastBtns button');
    assert.equal(await selectedTab(page), '1');
    assert.deepEqual(await tabTexts(page), ['ב2', 'א4', 'ג1']);
    assert.deepEqual(await cardValues(page), ['א 2?', 'א 2?', 'א 3?', 'א 1?']);
    await page.close();
  });

  it('undo refuses at the limits and is dropped when another quiz is loaded', async () => {
    const page = await editing(quiz({ cats: [category('א', 10), ...['ב', 'ג', 'ד', 'ה', 'ו'].map((n) => category(n, 1))] }));
    await page.click('#q3 [data-qdel]');
    await page.click('#addQ');
    await page.click('#toastBtns button');
    assert.equal(await toastText(page), 'אפשר עד 10 שאלות בקטגוריה.');
    assert.equal(await page.locator('.qcard').count(), 10);
    assert.ok(!(await cardValues(page)).includes('א 4?'));

    await page.click('#tab3');
    await page.click('#delCat');
    assert.equal(await page.textContent('#askTitle'), 'למחוק את הקטגוריה?');
    assert.equal(await page.textContent('#askText'), '"' + iso('ד') + '" וכל 1 השאלות שבה יימחקו.');
    assert.equal(await page.textContent('#askYes'), '🗑 מחיקה');
    await page.click('#askYes');
    assert.equal(await toastText(page), 'הקטגוריה נמחקה.');
    assert.equal(await selectedTab(page), '2');
    await page.click('#addCat');
    await page.click('#toastBtns button');
    assert.equal(await toastText(page), 'אפשר עד 6 קטגוריות.');
    assert.deepEqual(await tabTexts(page), ['א10', 'ב1', 'ג1', 'ה1', 'ו1', 'קטגוריה 63']);

    await page.click('#q0 [data-qdel]');
    await page.click('#newBtn');
    await page.click('#newEmpty');
    // The quiz replaced had work only here: its message offers that quiz back, and the undo is gone.
    assert.equal(await toastText(page), 'נפתח חידון ריק.');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#toastBtns button')].map((b) => b.textContent)), ['↩ להחזיר את החידון הקודם']);
    assert.deepEqual(await tabTexts(page), ['קטגוריה 13', 'קטגוריה 23', 'קטגוריה 33'], 'the empty quiz is untouched');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('teams: a deleted team comes back at its place with its name and colour, unless eight teams are there by then', async () => {
    const teams = [['א', '#e94f4f'], ['ב', '#2f7fe8'], ['ג', '#123456']].map(([name, color]) => ({ name, color }));
    const page = await editing(quiz({ teams }));
    const rows = () => page.evaluate(() => [...document.querySelectorAll('.team')].map((r) => r.querySelector('[data-tname]').value + ' ' +
      r.querySelector('[data-tcolor]').value));
    await page.click('[data-tdel="1"]');
    assert.equal(await toastText(page), 'הקבוצה נמחקה.');
    assert.deepEqual(await rows(), ['א #e94f4f', 'ג #123456']);
    await page.fill('[data-tname="1"]', 'גימל');
    await page.click('#toastBtns button');
    assert.deepEqual(await rows(), ['א #e94f4f', 'ב #2f7fe8', 'גימל #123456']);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.tname), '1');
    let { data } = await draftPost(page);
    assert.deepEqual(data.teams, [teams[0], teams[1], { name: 'גימל', color: '#123456' }]);

    for (let i = 3; i < 8; i++) await page.click('#addTeam');
    await page.click('[data-tdel="0"]');
    await page.click('#addTeam');
    await page.click('#toastBtns button');
    assert.equal(await toastText(page), 'אפשר עד 8 קבוצות.');
    ({ data } = await draftPost(page));
    assert.equal(data.teams.length, 8);
    assert.ok(!data.teams.some((t) => t.name === 'א'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('categories: moves follow the selection; deletion asks, selects the one before, and undoes', async () => {
    const page = await editing(quiz({ cats: [category('א', 1), category('ב', 2), category('ג', 3)] }));
    await page.click('#tab1');
    await page.click('[data-cmove="1"]');
    assert.deepEqual([await tabTexts(page), await selectedTab(page)], [['ב2', 'א1', 'ג3'], '0']);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.cmove), '-1', 'the focus leaves a button that became disabled');
    await page.click('[data-cmove="-1"]');
    await page.click('[data-cmove="-1"]');
    assert.deepEqual([await tabTexts(page), await selectedTab(page)], [['א1', 'ג3', 'ב2'], '2']);
    await page.click('#delCat');
    await page.click('#askDlg .foot [data-close]');
    assert.equal((await tabTexts(page)).length, 3, 'cancelling deletes nothing');
    await page.click('#delCat');
    await page.click('#askYes');
    assert.deepEqual([await tabTexts(page), await selectedTab(page)], [['א1', 'ג3'], '1']);
    await page.click('#tab0');
    await page.click('#toastBtns button');
    assert.deepEqual([await tabTexts(page), await selectedTab(page)], [['א1', 'ג3', 'ב2'], '2']);
    await page.close();
  });
});

describe('preview and status', () => {
  it('the board: columns of unequal length, problem cells, one row even with no questions', async () => {
    const page = await editing(quiz({ step: 50, cats: [category('', 0), { name: 'ב', qs: [question('x'), question(''), question('z', '', { pts: 70 })] }] }));
    const board = () => page.evaluate(() => [...document.querySelectorAll('#prev .board > *')].map((c) => c.className + ':' + c.textContent));
    assert.deepEqual(await board(), ['ch:—', 'ch:ב', 'cell none:', 'cell:50', 'cell none:', 'cell pb:100', 'cell none:', 'cell pb:70']);
    await page.click('#tab1');
    await page.click('#q0 [data-qdel]');
    await page.click('#q0 [data-qdel]');
    await page.click('#q0 [data-qdel]');
    assert.deepEqual(await board(), ['ch:—', 'ch:ב', 'cell none:', 'cell none:']);
    await page.close();
  });

  it('the status list: ready, the first 30 problems, and jumps to the exact cell', async () => {
    const ready = await editing(quiz());
    assert.equal(await ready.evaluate(() => document.querySelector('#status .ok').textContent), '✔ הכול מוכן · 1 קטגוריות · 3 שאלות · 2 קבוצות');
    await ready.close();

    const blank = (n) => Array.from({ length: n }, () => question('', ''));
    const page = await editing(quiz({ title: '', cats: [{ name: 'חג', qs: [question(''), question('ב?')] }, { name: 'חגים', qs: [question('')] },
      { name: 'גדולה', qs: blank(10) }, { name: 'עוד', qs: blank(10) }, { name: 'ועוד', qs: blank(10) }] }));
    const lines = await page.evaluate(() => [...document.querySelectorAll('#status .plist button')].map((b) => b.textContent));
    assert.equal(lines.length, 30);
    assert.deepEqual(lines.slice(0, 3), ['לחידון אין שם.', '"' + iso('חג') + '", שאלה 1: חסרה השאלה.', '"' + iso('חגים') + '", שאלה 1: חסרה השאלה.']);
    assert.match(await page.textContent('#status > b'), /^5 קטגוריות · 33 שאלות · 2 קבוצות$/);
    await page.click('#status .plist button >> nth=2');
    assert.equal(await selectedTab(page), '1', 'the line of "חגים" is not taken for "חג"');
    assert.equal(await page.evaluate(() => document.activeElement.closest('.qcard')?.id), 'q0');
    await page.click('#status .plist button >> nth=5');
    assert.deepEqual([await selectedTab(page), await page.evaluate(() => document.activeElement.closest('.qcard')?.id)], ['2', 'q2']);
    await page.click('#status .plist button >> nth=0');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'title');
    assert.equal(await page.getAttribute('#tab0', 'class'), 'tab pb');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('quiz texts with markup show as text and run nothing', async () => {
    const evil = '<img src=x onerror="window.pwned=1">"\'&';
    const page = await editing(quiz({ title: evil, audience: evil, finalMsg: evil, teams: [{ name: evil, color: '#e94f4f' }, { name: 'ב', color: '#2f7fe8' }],
      cats: [{ name: evil, qs: [question(evil, evil, { note: evil }), question('', '', { type: 'choice', opts: [evil, evil, '', ''] })] }] }));
    await page.waitForTimeout(100);
    assert.deepEqual(await page.evaluate(() => [window.pwned, document.querySelectorAll('#layout img, #news img').length]), [undefined, 0]);
    assert.equal(await page.textContent('#prev .ptitle span'), evil);
    assert.equal(await page.textContent('#prev .ch'), evil);
    assert.equal(await page.inputValue('[data-tname="0"]'), evil);
    assert.equal(await page.inputValue('#catName'), evil);
    assert.equal(await page.inputValue('#q0 textarea'), evil);
    assert.equal(await page.inputValue('[data-i="1"][data-f=opt][data-k="0"]'), evil);
    assert.equal(await page.getAttribute('[data-tdel="0"]', 'aria-label'), 'מחיקת ' + iso(evil));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('keyboard', () => {
  it('tabs and tools work with the keyboard, and the focus ring shows', async () => {
    const page = await editing(quiz({ cats: [category('א', 2), category('ב', 1)] }));
    await page.focus('#tab0');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'tab1');
    await page.keyboard.press('Enter');
    assert.deepEqual([await selectedTab(page), await page.evaluate(() => document.activeElement.id)], ['1', 'tab1']);
    const ring = await page.evaluate(() => { const s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineWidth, s.outlineColor]; });
    assert.deepEqual(ring, ['solid', '3px', 'rgb(240, 192, 79)']);
    // The arrows go from tab to tab as they point (the next category is to the left), round from the last to the first.
    for (const [key, tab] of [['ArrowLeft', '0'], ['ArrowRight', '1'], ['ArrowRight', '0'], ['End', '1'], ['Home', '0'], ['ArrowLeft', '1']]) {
      await page.keyboard.press(key);
      assert.deepEqual([await selectedTab(page), await page.evaluate(() => document.activeElement.id)], [tab, 'tab' + tab], key);
    }
    await page.focus('#q0 [data-qcopy]');
    await page.keyboard.press('Space');
    assert.equal(await page.locator('.qcard').count(), 2);
    await page.keyboard.press('Control+s');
    assert.equal(await toastText(page), 'החידון נשמר ב"החידונים שלי".');
    await page.close();
  });
});

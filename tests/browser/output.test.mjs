// The editor's output actions against the running program: the parts picker,
// the checks before anything goes out (no written question, no part ticked,
// the question about what is still missing), playing in a game window, the
// stand-alone game file, printing, the kit as PDF (with the real headless
// browser) and as Word, the busy overlay, the failures, and their look.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from '../process/harness.mjs';
import { FOLDER, GAME_WORD, PDF_FAILED, SAVING_FAILED, TITLE, WORD_FAILED } from '../process/texts.mjs';
import { loadCore } from '../core/load-core.mjs';
import { launch, editorApp, openEditor, toastText, shot, configDir } from './editor-page.mjs';

const Core = loadCore();

const NO_PARTS = 'סמנו לפחות חלק אחד להדפסה.';
const NO_QUESTION = 'כתבו לפחות שאלה אחת.';
const ASK_TITLE = 'עוד חסרים כמה דברים';
const ASK_YES = 'להמשיך';
const ONE_MISSING = 'דבר אחד עוד לא מלא: ';
const MANY_MISSING = ' דברים עוד לא מלאים, למשל: ';
const LEFT_OUT = ' שאלות בלי טקסט לא ייכנסו. ';
const ANYWAY = ' בכל זאת?';
const TO_FOLDER = '📁 לתיקייה';
// A name inside a sentence is set apart, so that its own direction keeps to itself.
const iso = (s) => '\u2068' + s + '\u2069';
const UNTITLED = 'חידון';
const NO_ANSWER = 'התוכנה לא עונה. אולי היא נסגרה? פתחו אותה שוב.';
const BUSY = { exportBtn: 'שומרים את קובץ המשחק...', pdfBtn: 'מכינים את ה-PDF...', docxBtn: 'מכינים את קובץ ה-Word...' };
const DONE = {
  exportBtn: 'קובץ המשחק נשמר בתיקייה' + ' "' + iso(FOLDER) + '"' + '. אפשר לשלוח אותו במייל או בווטסאפ, והוא נפתח בכל מחשב או טלפון.',
  pdfBtn: 'ה-PDF נשמר בתיקייה' + ' "' + iso(FOLDER) + '" ' + 'ונפתח.',
  docxBtn: 'קובץ ה-Word נשמר בתיקייה' + ' "' + iso(FOLDER) + '" ' + 'ונפתח.',
};
// The verb of each action's question.
const VERB = { playBtn: 'לשחק', exportBtn: 'לשמור', printBtn: 'להדפיס', pdfBtn: 'לשמור', docxBtn: 'לשמור' };
const ACTIONS = Object.keys(VERB);
const KIT = ['printBtn', 'pdfBtn', 'docxBtn'];
const ENDPOINT = { playBtn: '/api/play', exportBtn: '/api/export', printBtn: '/api/print', pdfBtn: '/api/pdf', docxBtn: '/api/docx' };
const OUTPUT = new Set([...Object.values(ENDPOINT), '/api/save', '/api/itemfile', '/api/folder']);

// Quizzes: a finished one (no problems), and ones with one, three, or only blank questions.
const question = (q, a) => ({ ...Core.blankQuestion(), q, a });
const finished = () => ({
  ...Core.blank(),
  title: TITLE,
  cats: [
    { name: 'Lights', qs: [question('How many candles?', 'Eight'), question('Which oil?', 'Olive')] },
    { name: 'Food', qs: [question('Fried in oil?', 'Doughnuts'), question('With sour cream?', 'Latkes')] },
  ],
});
const oneProblem = () => ({ ...finished(), title: '' });
const threeProblems = () => {
  const d = finished();
  d.cats[0].qs.splice(1, 0, question('   ', 'No question'));
  d.cats[1].qs[1].a = '';
  d.cats.push({ name: 'Empty', qs: [] });
  return d;
};
const allBlank = () => ({ ...finished(), cats: [{ name: 'Blank', qs: [question('', 'x'), question('  ', 'y')] }, { name: 'None', qs: [] }] });

let browser;
let app;
let dir; // the browser wrapper, its record of windows and its failure switch
const outDir = () => join(app.home, 'Documents', FOLDER);
// The game and kit windows the program was asked to open (not its own editor window).
const windows = () => (existsSync(join(dir, 'windows.log')) ? readFileSync(join(dir, 'windows.log'), 'utf8').split('\n') : [])
  .filter((u) => /\/(play|kit)\?/.test(u));
const opened = () => app.calls('open').map((a) => a[0]);

before(async () => {
  // The program's browser: a headless print goes to Debian's chromium (as
  // root it needs --no-sandbox, which the program never adds) unless the
  // switch file "fail" is there; a window is only written down.
  dir = mkdtempSync(join(tmpdir(), 'zelfira-output-'));
  const wrapper = join(dir, 'browser');
  writeFileSync(wrapper, `#!/bin/sh
case " $* " in *" --headless=new "*)
  [ -e '${dir}/fail' ] && exit 0
  exec /usr/bin/chromium --no-sandbox "$@";;
esac
for a in "$@"; do case "$a" in --app=*) echo "\${a#--app=}" >> '${dir}/windows.log';; esac; done
`);
  chmodSync(wrapper, 0o755);
  mkdirSync('build/screens', { recursive: true });
  browser = await launch();
  app = await editorApp({ env: { ZELFIRA_BROWSER: wrapper } });
});
after(async () => {
  await browser?.close();
  await app?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});
afterEach(async () => { for (const c of browser.contexts()) await c.close(); });

// The editor with `quiz` as its draft; page.sent lists the output requests it
// makes, with their bodies.
async function editor(quiz, opts = {}) {
  const page = await openEditor(browser, app, { ...opts, draft: { id: '', data: quiz } });
  page.sent = [];
  page.on('request', (r) => {
    const path = new URL(r.url()).pathname;
    if (OUTPUT.has(path)) page.sent.push({ path, body: r.postDataJSON() });
  });
  return page;
}

const state = (page) => page.evaluate(() => ({
  toast: document.getElementById('toast').hidden ? null : document.getElementById('toastText').textContent,
  bad: document.getElementById('toast').classList.contains('bad'),
  ask: document.getElementById('askDlg').hidden ? null : document.getElementById('askText').textContent,
  busy: document.getElementById('busy').hidden ? null : document.getElementById('busyText').textContent,
}));

const hideToast = (page) => page.evaluate(() => { document.getElementById('toast').hidden = true; });

const tick = (page, ids) => page.evaluate((list) => {
  for (const box of document.querySelectorAll('#parts input')) box.checked = list.includes(box.value);
}, ids);

// Holds the answers of a route until let go; `held` resolves when the first request is there.
function hold(page, path) {
  let letGo;
  const gate = new Promise((r) => { letGo = r; });
  let arrived;
  const held = new Promise((r) => { arrived = r; });
  page.route('**' + path, async (route) => {
    arrived();
    await gate;
    await route.continue();
  });
  return { held, letGo };
}

describe('the parts picker', () => {
  it('one check box per kit part in order, all ticked, named with the hint in small grey type; each window starts full', async () => {
    const page = await editor(finished());
    const boxes = () => page.evaluate(() => [...document.querySelectorAll('#parts label')].map((l) => {
      const small = l.querySelector('small');
      return {
        id: l.querySelector('input[type=checkbox]').value,
        on: l.querySelector('input').checked,
        text: l.querySelector('span').firstChild.textContent.trim(),
        hint: small.textContent,
        smaller: parseFloat(getComputedStyle(small).fontSize) < parseFloat(getComputedStyle(l).fontSize),
        grey: getComputedStyle(small).color !== getComputedStyle(l).color,
      };
    }));
    const want = Core.PARTS.map((p) => ({ id: p.id, on: true, text: p.name, hint: p.hint, smaller: true, grey: true }));
    assert.deepEqual(await boxes(), want);
    assert.equal(await page.textContent('#parts legend'), 'מה להדפיס בערכה:');
    // Unticked by clicking the labels: what is sent follows the kit's order, whatever the clicks' order.
    await page.click('#parts label:nth-of-type(4)');
    await page.click('#parts label:nth-of-type(1)');
    await page.click('#parts label:nth-of-type(4)');
    await page.click('#parts label:nth-of-type(2)');
    await page.click('#printBtn');
    await waitFor(() => page.sent.length === 1);
    assert.deepEqual(page.sent[0].body.parts, ['cards', 'scores', 'diplomas']);
    await page.reload();
    await page.waitForSelector('#tabs .tab');
    assert.deepEqual(await boxes(), want);
    assert.deepEqual(page.errors, []);
  });
});

describe('the checks before output', () => {
  it('with no written question, every output action stops with its word and sends nothing; saving and the quiz file still work', async () => {
    const page = await editor(allBlank());
    for (const id of ACTIONS) {
      await hideToast(page);
      await page.click('#' + id);
      assert.deepEqual(await state(page), { toast: NO_QUESTION, bad: true, ask: null, busy: null }, id);
    }
    assert.deepEqual(page.sent, []);

    await hideToast(page); // the last check's message goes, so the one read next is the save's
    await page.click('#saveBtn');
    assert.equal(await toastText(page), "החידון נשמר ב\"החידונים שלי\".");
    await page.click('#itemsBtn');
    await hideToast(page);
    await page.click('#fileSave');
    assert.equal(await toastText(page), 'קובץ החידון נשמר בתיקייה' + ' "' + iso(FOLDER) + '"' + '. אפשר לשלוח אותו למארגן אחר.');
    assert.deepEqual(page.sent.map((s) => s.path), ['/api/save', '/api/itemfile']);
    // Both keep the blank questions and the empty category, for work to go on.
    const file = JSON.parse(readFileSync(join(outDir(), TITLE + '.quiz'), 'utf8'));
    const saved = readdirSync(join(configDir(app), 'saved')).map((f) => JSON.parse(readFileSync(join(configDir(app), 'saved', f), 'utf8')));
    for (const kept of [file, saved.find((s) => s.title === TITLE)]) {
      assert.deepEqual(kept.cats.map((c) => c.qs.map((x) => x.q)), [['', '  '], []]);
    }
    assert.deepEqual(page.errors, []);
  });

  it('with no part ticked, the kit actions stop before any other check; play and the game file do not look at the parts', async () => {
    const page = await editor(allBlank());
    await tick(page, []);
    for (const id of KIT) {
      await hideToast(page);
      await page.click('#' + id);
      assert.deepEqual(await state(page), { toast: NO_PARTS, bad: true, ask: null, busy: null }, id);
    }
    for (const id of ['playBtn', 'exportBtn']) {
      await hideToast(page);
      await page.click('#' + id);
      assert.equal((await state(page)).toast, NO_QUESTION, id);
    }
    await tick(page, ['scores']);
    await page.click('#pdfBtn');
    assert.equal((await state(page)).toast, NO_QUESTION, 'one part is enough to go on to the quiz check');
    assert.deepEqual(page.sent, []);
    assert.deepEqual(page.errors, []);
  });

  it('one thing missing: each action asks with its verb; cancelling sends nothing and shows no overlay', async () => {
    const page = await editor(oneProblem());
    const earlier = windows().length;
    const line = Core.problems(Core.normalize(oneProblem())).list[0];
    for (const id of ACTIONS) {
      await page.click('#' + id);
      await page.waitForSelector('#askDlg:not([hidden])');
      assert.deepEqual(await state(page), { toast: null, bad: false, ask: ONE_MISSING + line + LEFT_OUT + VERB[id] + ANYWAY, busy: null }, id);
      assert.deepEqual([await page.textContent('#askTitle'), await page.textContent('#askYes')], [ASK_TITLE, ASK_YES]);
      // Cancelled by its button, by the corner's ×, and by Escape in turn.
      if (id === 'playBtn') await page.click('#askDlg .foot [data-close=askDlg]');
      else if (id === 'exportBtn') await page.click('#askDlg .x');
      else await page.keyboard.press('Escape');
      await page.waitForSelector('#askDlg', { state: 'hidden' });
      assert.deepEqual(await state(page), { toast: null, bad: false, ask: null, busy: null }, id);
    }
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(page.sent, []);
    assert.deepEqual(windows().slice(earlier), []);
    assert.deepEqual(page.errors, []);
  });
});

describe('play and print', () => {
  it('play with three things missing: asked, then the game window shows the cleaned quiz', async () => {
    const page = await editor(threeProblems());
    const earlier = windows().length;
    const list = Core.problems(Core.normalize(threeProblems())).list;
    assert.equal(list.length, 3);
    await page.click('#playBtn');
    await page.waitForSelector('#askDlg:not([hidden])');
    assert.equal(await page.textContent('#askText'), '3' + MANY_MISSING + list[0] + LEFT_OUT + VERB.playBtn + ANYWAY);
    await page.click('#askYes');
    const url = await waitFor(() => windows()[earlier], 8000);
    assert.match(url, new RegExp(`^http://127\\.0\\.0\\.1:${app.port}/play\\?job=[0-9a-f]{20}$`));
    assert.deepEqual(await state(page), { toast: null, bad: false, ask: null, busy: null }, 'no word, no overlay');

    const game = await browser.newPage();
    const errors = [];
    game.on('pageerror', (e) => errors.push(String(e)));
    await game.goto(url);
    await game.waitForSelector('.intro-title');
    assert.equal(await game.textContent('.intro-title'), TITLE);
    const data = await game.evaluate(() => Core.unpack(JSON.parse(document.getElementById('quizData').textContent)));
    assert.deepEqual(data, Core.clean(threeProblems()));
    assert.deepEqual(data.cats.map((c) => c.qs.length), [2, 2], 'the blank question and the empty category are left out');
    assert.deepEqual(errors, []);

    // Play again at once: another window.
    await page.click('#playBtn');
    await page.click('#askYes');
    await waitFor(() => windows().length === earlier + 2, 8000);
    assert.notEqual(windows()[earlier + 1], url);
    assert.deepEqual(page.errors, []);
  });

  it('print opens the kit window that prints itself, with the cleaned quiz and the chosen parts', async () => {
    const page = await editor(finished());
    const before = windows().length;
    await tick(page, ['guide', 'cards', 'diplomas']);
    await page.click('#printBtn');
    const url = await waitFor(() => windows()[before], 8000);
    assert.match(url, new RegExp(`^http://127\\.0\\.0\\.1:${app.port}/kit\\?auto=1&job=[0-9a-f]{20}$`));
    const html = (await app.request(new URL(url).pathname + new URL(url).search)).text;
    const value = (name) => JSON.parse(html.slice(html.indexOf(`var ${name} = `) + `var ${name} = `.length, html.indexOf(';\n', html.indexOf(`var ${name} = `))));
    assert.deepEqual(value('PARTS'), ['guide', 'cards', 'diplomas']);
    assert.deepEqual(value('DATA'), Core.clean(finished()));
    assert.deepEqual(await state(page), { toast: null, bad: false, ask: null, busy: null });
    assert.deepEqual(page.errors, []);
  });

  it('a program that does not answer: play and print say so as an error', async () => {
    const page = await editor(finished());
    await page.route(/\/api\/(play|print)$/, (r) => r.abort());
    for (const id of ['playBtn', 'printBtn']) {
      await hideToast(page);
      await page.click('#' + id);
      await waitFor(async () => (await state(page)).toast);
      assert.deepEqual(await state(page), { toast: NO_ANSWER, bad: true, ask: null, busy: null }, id);
    }
  });
});

describe('the files: game, PDF and Word', () => {
  const file = (ext) => join(outDir(), TITLE + ext);

  it('the game file: under the overlay, written, its message with the way to the folder; a second press meanwhile does nothing', async () => {
    const page = await editor(finished());
    const gate = hold(page, '/api/export');
    await page.focus('#exportBtn');
    await page.keyboard.press('Enter');
    await gate.held;
    assert.deepEqual(await state(page), { toast: null, bad: false, ask: null, busy: BUSY.exportBtn });
    await page.keyboard.press('Enter');
    await page.keyboard.press('Space');
    gate.letGo();
    assert.equal(await toastText(page), DONE.exportBtn);
    assert.deepEqual(await state(page), { toast: DONE.exportBtn, bad: false, ask: null, busy: null });
    assert.equal(page.sent.length, 1, 'one file, not three');
    assert.deepEqual(Object.keys(page.sent[0].body), ['name', 'data']);
    assert.equal(page.sent[0].body.name, TITLE);
    assert.deepEqual(Core.unpack(page.sent[0].body.data), Core.clean(finished()));
    const html = readFileSync(join(outDir(), `${TITLE} - ${GAME_WORD}.html`), 'utf8');
    assert.ok(html.includes(JSON.stringify(page.sent[0].body.data)), 'the file holds the packed quiz');

    const folders = opened().length;
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#toastBtns button')].map((b) => b.textContent)), [TO_FOLDER]);
    await page.click('#toastBtns button');
    await waitFor(() => opened().length > folders);
    assert.equal(opened().at(-1), outDir());
    assert.deepEqual(page.errors, []);
  });

  it('a title of blanks only is the word for a quiz everywhere: the preview, the game file, the quiz file, the Word file', async () => {
    const page = await editor({ ...finished(), title: '   ' });
    assert.equal(await page.textContent('#prev .ptitle span'), UNTITLED);
    await page.click('#exportBtn');
    await page.click('#askYes');
    await page.waitForSelector('#toastBtns button');
    await hideToast(page);
    await page.click('#docxBtn');
    await page.click('#askYes');
    await page.waitForSelector('#toastBtns button');
    await page.click('#itemsBtn');
    await page.click('#fileSave');
    await waitFor(() => page.sent.length === 3);
    assert.deepEqual(page.sent.map((r) => [r.path, r.body.name]), [['/api/export', UNTITLED], ['/api/docx', UNTITLED], ['/api/itemfile', UNTITLED]]);
    assert.equal(page.sent[1].body.doc.title, UNTITLED);
    await waitFor(() => existsSync(join(outDir(), UNTITLED + '.quiz')));
    assert.ok(existsSync(join(outDir(), `${UNTITLED} - ${GAME_WORD}.html`)));
    assert.deepEqual(page.errors, []);
  });

  it('the kit as PDF, made by the real headless browser, of the chosen parts only', async () => {
    const page = await editor(finished());
    await tick(page, ['cards']);
    const gate = hold(page, '/api/pdf');
    await page.click('#pdfBtn');
    await gate.held;
    assert.equal((await state(page)).busy, BUSY.pdfBtn);
    gate.letGo();
    await page.waitForSelector('#busy', { state: 'hidden', timeout: 120_000 });
    assert.deepEqual(await state(page), { toast: DONE.pdfBtn, bad: false, ask: null, busy: null });
    assert.deepEqual(page.sent.map((s) => s.body), [{ name: TITLE, data: Core.clean(finished()), parts: ['cards'] }]);
    assert.equal(readFileSync(file('.pdf')).subarray(0, 5).toString(), '%PDF-');
    const text = execFileSync('pdftotext', [file('.pdf'), '-'], { encoding: 'utf8' });
    const pages = /Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [file('.pdf')], { encoding: 'utf8' }))[1];
    assert.ok(text.includes('How many candles'), 'the questions are on the cards');
    assert.equal(pages, '1', 'one sheet of four cards and nothing else');
    await waitFor(() => opened().at(-1) === file('.pdf'));
    assert.equal(await page.evaluate(() => document.querySelector('#toastBtns button')?.textContent), TO_FOLDER);
    assert.deepEqual(page.errors, []);
  });

  it('the kit as a Word document: the model built in the window, written as a .docx', async () => {
    const page = await editor(threeProblems());
    await tick(page, ['guide', 'cards']);
    await page.click('#docxBtn');
    await page.click('#askYes');
    await page.waitForSelector('#toast:not([hidden])');
    assert.deepEqual(await state(page), { toast: DONE.docxBtn, bad: false, ask: null, busy: null });
    assert.deepEqual(page.sent.map((s) => s.body), [{ name: TITLE, doc: Core.kitDoc(Core.clean(threeProblems()), ['guide', 'cards']) }]);
    assert.equal(readFileSync(file('.docx')).subarray(0, 2).toString(), 'PK');
    const xml = execFileSync('unzip', ['-p', file('.docx'), 'word/document.xml'], { encoding: 'utf8' });
    assert.ok(xml.includes(TITLE), 'the title is in the document');
    assert.ok(!xml.includes('No question'), 'the blank question is left out');
    await waitFor(() => opened().at(-1) === file('.docx'));
    assert.deepEqual(page.errors, []);
  });

  it('failures: the overlay goes, the process\'s text is shown as an error and no success follows', async () => {
    // The output folder's name taken by a plain file, and a headless browser that prints nothing.
    rmSync(outDir(), { recursive: true, force: true });
    writeFileSync(outDir(), 'in the way');
    writeFileSync(join(dir, 'fail'), '');
    try {
      const page = await editor(finished());
      for (const [id, text] of [['exportBtn', SAVING_FAILED], ['pdfBtn', PDF_FAILED], ['docxBtn', WORD_FAILED]]) {
        await hideToast(page);
        const gate = hold(page, ENDPOINT[id]);
        await page.click('#' + id);
        await gate.held;
        assert.equal((await state(page)).busy, BUSY[id], id);
        gate.letGo();
        await page.waitForSelector('#busy', { state: 'hidden', timeout: 30_000 });
        await new Promise((r) => setTimeout(r, 100));
        assert.deepEqual(await state(page), { toast: text, bad: true, ask: null, busy: null }, id);
        assert.equal(await page.evaluate(() => document.querySelectorAll('#toastBtns button').length), 0);
      }
      // The window lets the user try again once the overlay is gone.
      rmSync(outDir());
      await page.unroute('**/api/export');
      await page.click('#exportBtn');
      await waitFor(async () => (await state(page)).toast === DONE.exportBtn);
      assert.deepEqual(page.errors, []);
    } finally {
      rmSync(join(dir, 'fail'), { force: true });
    }
  });
});

describe('the look', () => {
  for (const [width, height] of [[1400, 900], [1000, 800], [600, 900]]) {
    it(`at ${width}×${height}: the picker and the kit row, the question, the overlay`, async () => {
      const page = await editor(threeProblems(), { width, height });
      const name = (what) => `output-${width}-${what}`;
      await page.locator('.actions').scrollIntoViewIfNeeded();
      await page.locator('.actions').screenshot({ path: `build/screens/${name('panel')}.png` });
      const row = await page.evaluate(() => [...document.querySelectorAll('.kitrow .kbtn')].map((b) => {
        const r = b.getBoundingClientRect();
        const icon = b.querySelector('svg').getBoundingClientRect();
        const label = b.querySelector('span').getBoundingClientRect();
        return { id: b.id, top: r.top, left: r.left, bottom: r.bottom, width: Math.round(r.width), height: r.height,
          iconAbove: icon.bottom <= label.top, iconRight: icon.left >= label.right,
          centred: Math.abs((icon.left + icon.right) / 2 - (label.left + label.right) / 2) < 1,
          middle: Math.abs((icon.top + icon.bottom) / 2 - (label.top + label.bottom) / 2) < 2 };
      }));
      assert.deepEqual(row.map((b) => b.id), ['printBtn', 'pdfBtn', 'docxBtn'], 'print first');
      assert.ok(row.every((b) => Math.abs(b.width - row[0].width) <= 1 && Math.abs(b.height - row[0].height) <= 1), `equal buttons: ${JSON.stringify(row)}`);
      const x = (sel) => page.evaluate((s) => { const r = document.querySelector(s).getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; }, sel);
      const picker = await x('#parts');
      if (width >= 640) {
        // Beside the parts, on their left, one above the other, each icon on the right of its label.
        assert.ok(row.every((b, i) => i === 0 || b.top >= row[i - 1].bottom), 'one above the other');
        assert.ok(row.every((b) => b.left + b.width <= picker.left), 'on the left of the parts');
        assert.ok(row[0].top >= picker.top && row[2].bottom <= picker.bottom + 1, 'as high as the parts');
        assert.ok(row.every((b) => b.iconRight && b.middle), 'each icon on the right of its label');
      } else {
        // On a phone: one row under the parts, reading from the right, each icon above its label.
        assert.ok(row[0].top === row[1].top && row[1].top === row[2].top, 'one row');
        assert.ok(row[0].top >= picker.bottom, 'under the parts');
        assert.ok(row.every((b, i) => i === 0 || b.left < row[i - 1].left), 'the kit row reads from the right');
        assert.ok(row.every((b) => b.iconAbove && b.centred), 'each icon above its label');
      }
      const boxes = await page.evaluate(() => {
        const x = (el) => el.getBoundingClientRect();
        return [...document.querySelectorAll('#parts label')].every((l) => x(l.querySelector('input')).left > x(l.querySelector('small')).right);
      });
      assert.ok(boxes, 'each box on the right of its words');
      const wide = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
      assert.ok(wide[0] <= wide[1]);

      await page.click('#playBtn');
      await page.waitForSelector('#askYes');
      await shot(page, name('ask'));
      await page.keyboard.press('Escape');
      // A line of Hebrew with Latin and dots in it still reads from the right:
      // its first letter rightmost, its last character leftmost.
      const readsFromTheRight = (id) => page.evaluate((el) => {
        const t = document.getElementById(el).firstChild;
        const box = (i) => { const r = document.createRange(); r.setStart(t, i); r.setEnd(t, i + 1); return r.getBoundingClientRect(); };
        const all = Array.from({ length: t.length }, (_, i) => box(i));
        return all.every((b) => b.top === all[0].top) && all.every((b) => b.right <= all[0].right) && all.every((b) => b.left >= all.at(-1).left);
      }, id);
      for (const id of ['exportBtn', 'pdfBtn', 'docxBtn']) {
        await page.evaluate((t) => Base.busy(t), BUSY[id]);
        await shot(page, name('busy-' + id.replace('Btn', '')));
        assert.ok(await readsFromTheRight('busyText'), BUSY[id]);
      }
      await page.evaluate(() => Base.busy(''));
      await page.evaluate(([t, label]) => Base.toast(t, [{ label, run() {} }]), [DONE.pdfBtn, TO_FOLDER]);
      await shot(page, name('message'));
      if (width > 600) assert.ok(await readsFromTheRight('toastText'), DONE.pdfBtn);
      assert.deepEqual(page.errors, []);
    });
  }
});

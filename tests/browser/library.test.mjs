// What keeps the user's work: the draft (autosave, the window closing, a
// restart), saving to the library and its dialog, quiz files, new quizzes,
// and quick paste.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, waitFor } from '../process/harness.mjs';
import { chromium } from 'playwright-core';
import { largestQuiz } from '../../bench/largest-quiz.mjs';
import { loadCore } from '../core/load-core.mjs';
import { sample } from '../../web/editor/sample.js';
import { launch, editorApp, openEditor, draftPost, toastText, readDraft, ARGS } from './editor-page.mjs';

const Core = loadCore();
const question = (q, a = 'תשובה', more = {}) => ({ ...Core.blankQuestion(), q, a, ...more });
const category = (name, n) => ({ name, qs: Array.from({ length: n }, (_, i) => question(`${name} ${i + 1}?`)) });
const quiz = (more = {}) => ({ ...Core.blank(), title: 'חידון', cats: [category('ראשונה', 3)], ...more });
const NOT_A_QUIZ = 'הקובץ הזה לא קובץ חידון.';
const BRING_BACK = '↩ להחזיר את החידון הקודם';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });
// A page left open by a failed test would go on posting its draft.
afterEach(async () => { for (const c of browser.contexts()) await c.close(); });

// A name inside a sentence is set apart, so that its own direction keeps to itself.
const iso = (s) => '\u2068' + s + '\u2069';
const tabTexts = (page) => page.evaluate(() => [...document.querySelectorAll('#tabs [role=tab]')].map((t) => t.textContent));
const shown = (page, id) => page.evaluate((i) => !document.getElementById(i).hidden, id);

describe('the draft', () => {
  let app;
  before(async () => { app = await editorApp(); });
  after(async () => { await app?.stop(); });

  it('is posted 700 ms after the last change, and not at all while nothing changed', async () => {
    await app.api('/api/draft', { id: 'a'.repeat(20), data: quiz() });
    const before = readFileSync(join(app.home, '.config', 'VelmoraQuiz', 'draft.json'), 'utf8');
    const page = await openEditor(browser, app, { clock: true });
    const posted = async () => (await page.evaluate(() => window.draftTexts())).map((b) => JSON.parse(b));
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    await page.clock.runFor(3000);
    assert.deepEqual(await posted(), [], 'a window that only showed the draft posts nothing');
    await page.fill('#title', 'א');
    await page.clock.runFor(400);
    await page.fill('#title', 'אב');
    await page.clock.runFor(600);
    assert.deepEqual(await posted(), []);
    await page.clock.runFor(150);
    assert.deepEqual((await posted()).map((p) => [p.id, p.data.title]), [['a'.repeat(20), 'אב']]);
    const file = join(app.home, '.config', 'VelmoraQuiz', 'draft.json');
    await waitFor(() => readDraft(app).data.title === 'אב');
    const written = statSync(file).mtimeMs;
    await page.clock.runFor(3000);
    assert.deepEqual(await posted(), []);
    await page.close({ runBeforeUnload: true });
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(statSync(file).mtimeMs, written, 'nothing left to post at unload');

    // A window closed before the start-up state came, or whose state failed, leaves the draft alone.
    await app.api('/api/draft', JSON.parse(before));
    for (const answer of ['held', 'failed']) {
      const early = await browser.newPage();
      early.errors = [];
      let release;
      await early.route('**/api/state', (r) => (answer === 'held' ? new Promise((res) => { release = () => res(r.abort()); }) : r.abort()));
      await early.goto(app.url('/'));
      if (answer === 'failed') {
        assert.equal(await toastText(early), 'התוכנה לא עונה. אולי היא נסגרה? פתחו אותה שוב.');
        assert.equal(await early.inputValue('#title'), 'החידון הגדול של חנוכה', 'the sample is shown');
        await early.fill('#title', 'לא נשמר');
      }
      await early.close({ runBeforeUnload: true });
      release?.();
    }
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(readFileSync(file, 'utf8'), before);
  });

  it('closing the window right after typing keeps what was typed, for a small and for the largest quiz', async () => {
    const home = mkdtempSync(join(tmpdir(), 'zelfira-home-'));
    try {
      let own = await editorApp({ home });
      const big = Core.normalize(largestQuiz(Core));
      for (const [name, data] of [['small', quiz()], ['largest', big]]) {
        await own.api('/api/draft', { id: '', data });
        const page = await openEditor(browser, own);
        await page.focus('#title');
        await page.keyboard.press('End');
        await page.keyboard.press('Backspace'); // the largest quiz's title is at its limit
        await page.keyboard.type('!');
        await page.close({ runBeforeUnload: true });
        const expected = data.title.slice(0, -1) + '!';
        await waitFor(() => readDraft(own)?.data?.title === expected, 15000).catch(() => assert.fail(`${name}: the draft lost the last change`));
        assert.deepEqual(readDraft(own).data.cats, data.cats, name);
      }
      // A restart shows exactly what was typed.
      await own.stop();
      own = await editorApp({ home });
      const page = await openEditor(browser, own);
      assert.equal(await page.inputValue('#title'), big.title.slice(0, -1) + '!');
      assert.equal(await page.inputValue('#q0 textarea'), big.cats[0].qs[0].q);
      await page.close();
      await own.stop();
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  // The times (on the page's clock) of the draft posts the page makes while
  // `ms` pass in steps of 250 ms, each post answered (and its answer read)
  // before the clock goes on.
  async function postsOver(page, ms) {
    const times = [];
    for (let t = 0; t < ms; t += 250) {
      await page.clock.runFor(250);
      await page.waitForFunction(() => window.draftsOnTheirWay === 0 && window.answersBeingRead === 0);
      times.push(...await page.evaluate(() => window.draftTimes.splice(0)));
    }
    return times;
  }

  for (const [how, answer] of [['the program gone', (r) => r.abort('connectionrefused')],
    ['another copy answering 403', (r) => r.fulfill({ status: 403, contentType: 'text/plain', body: 'Forbidden' })]]) {
    it(`failed posts are tried again after a pause from 1 s doubling to 30 s, at once on a change, and at unload: ${how}`, async () => {
      const page = await openEditor(browser, app, { clock: true, draft: { id: '', data: quiz() } });
      // Only the test moves the clock on, so the pauses measured are the page's own, however slow the machine.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      await page.evaluate(() => {
        window.draftTimes = [];
        window.answersBeingRead = 0;
        const text = Response.prototype.text;
        Response.prototype.text = function () {
          window.answersBeingRead++;
          return text.apply(this).finally(() => { window.answersBeingRead--; });
        };
        const fetch = window.fetch;
        window.fetch = function (path) {
          if (String(path).endsWith('/api/draft')) window.draftTimes.push(Date.now());
          return fetch.apply(this, arguments);
        };
      });
      await page.route('**/api/draft', answer);
      await page.fill('#title', 'לא הגיע');
      const times = await postsOver(page, 95000);
      const gaps = times.slice(1).map((t, k) => t - times[k]);
      assert.equal(gaps.length, 7, 'posts: ' + times.length);
      gaps.forEach((g, k) => assert.ok(Math.abs(g - [1000, 2000, 4000, 8000, 16000, 30000, 30000][k]) <= 250, `pause ${k + 1}: ${g} ms`));
      // A change posts at once; the pause goes on growing while the posts fail.
      await page.fill('#title', 'לא הגיע עדיין');
      await page.waitForFunction(() => window.draftsOnTheirWay === 0 && window.answersBeingRead === 0);
      assert.equal((await page.evaluate(() => window.draftTimes.splice(0))).length, 1);
      const next = await postsOver(page, 29000);
      assert.equal(next.length, 0, 'still 30 s between tries');
      // The program answers again: the next try delivers, and the page goes quiet.
      await page.unroute('**/api/draft');
      assert.equal((await postsOver(page, 1500)).length, 1);
      await waitFor(() => readDraft(app)?.data?.title === 'לא הגיע עדיין');
      assert.deepEqual(await postsOver(page, 5000), []);
      // Failing again, then closed: what was typed goes at unload.
      await page.route('**/api/draft', answer);
      await page.fill('#title', 'נשלח בסגירה');
      await postsOver(page, 1000);
      await page.unroute('**/api/draft');
      // The page going away, as the browser tells it (that a post made then arrives
      // from a closing window is the test of closing right after typing, above).
      await page.evaluate(() => dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })));
      await page.waitForFunction(() => window.draftsOnTheirWay === 0 && window.answersBeingRead === 0);
      assert.equal(await page.evaluate(() => window.draftTimes.length), 1);
      await waitFor(() => readDraft(app)?.data?.title === 'נשלח בסגירה');
      await page.close();
    });
  }
});

// A display of its own for a browser with windows, as the program's are.
async function startDisplay() {
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x900x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let out = '';
    x.stdio[3].on('data', (d) => { out += d; if (out.includes('\n')) resolve(out.trim()); });
    x.on('exit', () => reject(new Error('Xvfb ended')));
  });
  return { display: ':' + number, stop: () => x.kill() };
}

describe('the draft when the program\'s last window closes', () => {
  it('the window the program opened, closed with its keyboard shortcut right after typing, leaves what was typed', async () => {
    const screen = await startDisplay();
    const big = Core.normalize(largestQuiz(Core));
    try {
      for (const data of [quiz(), big]) {
        const home = mkdtempSync(join(tmpdir(), 'zelfira-home-'));
        const config = join(home, '.config', 'VelmoraQuiz');
        mkdirSync(config, { recursive: true });
        writeFileSync(join(config, 'prefs.json'), '{"accepted": true}');
        writeFileSync(join(config, 'draft.json'), JSON.stringify({ id: '', data }));
        // The program starts this in place of its browser: Chromium with windows on the test's display.
        const wrapper = join(home, 'browser');
        writeFileSync(wrapper, `#!/bin/sh\necho "$@" > '${join(home, 'browser.args')}'\n` +
          `DISPLAY='${screen.display}' exec /usr/bin/chromium ${ARGS.join(' ')} --remote-debugging-port=0 "$@"\n`);
        chmodSync(wrapper, 0o755);
        const app = await startApp({ home, browser: wrapper });
        let browser;
        try {
          const profile = await waitFor(() => /--user-data-dir=(\S+)/.exec(readFileSync(join(home, 'browser.args'), 'utf8'))?.[1], 10000);
          const port = await waitFor(() => readFileSync(join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0], 20000, 100);
          browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
          const page = await waitFor(() => browser.contexts()[0]?.pages().find((p) => p.url().startsWith(app.url('/'))), 10000);
          await page.waitForSelector('#tabs .tab', { timeout: 20000 });
          await page.focus('#title');
          await page.keyboard.press('End');
          await page.keyboard.press('Backspace');
          await page.keyboard.type('!');
          const expected = data.title.slice(0, -1) + '!';
          assert.equal(await page.inputValue('#title'), expected);
          const closed = new Promise((r) => browser.on('disconnected', r));
          spawnSync('xdotool', ['key', '--clearmodifiers', 'ctrl+shift+w'], { env: { ...process.env, DISPLAY: screen.display } });
          await closed;
          await waitFor(() => readDraft(app)?.data?.title === expected, 15000).catch(() => assert.fail(`the draft of ${data.cats.length} categories lost the last change`));
        } finally {
          await browser?.close().catch(() => {});
          await app.stop();
          // The browser's helper processes may still be writing to its profile for a moment.
          await waitFor(() => {
            rmSync(home, { recursive: true, force: true });
            return true;
          }, 15000, 200);
        }
      }
    } finally {
      screen.stop();
    }
  });
});

describe('my quizzes and quiz files', () => {
  let app;
  before(async () => { app = await editorApp(); });
  after(async () => { await app?.stop(); });
  const saved = async () => (await app.api('/api/saved')).json();

  it('saving keeps one library entry per quiz, and the draft learns its id', async () => {
    const page = await openEditor(browser, app, { clock: true, draft: { id: '', data: quiz({ title: 'ראשון' }) } });
    await page.click('#saveBtn');
    assert.equal(await toastText(page), 'החידון נשמר ב"החידונים שלי".');
    let list = await saved();
    assert.equal(list.length, 1);
    const id = list[0].id;
    assert.deepEqual([list[0].title, list[0].summary], ['ראשון', '1 קטגוריות · 3 שאלות · 2 קבוצות']);
    await waitFor(() => readDraft(app)?.id === id);
    await page.fill('#title', 'ראשון שוב');
    await page.click('#toastX');
    // Control with the letter on the S key of a Hebrew layout; the browser's own saving is held back.
    assert.equal(await page.evaluate(() => !document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ד', code: 'KeyS', ctrlKey: true, bubbles: true, cancelable: true }))), true);
    assert.equal(await toastText(page), 'החידון נשמר ב"החידונים שלי".');
    await waitFor(async () => (await saved())[0].title === 'ראשון שוב');
    list = await saved();
    assert.deepEqual(list.map((e) => e.id), [id], 'the second save replaced the same entry');
    const stored = (await app.api('/api/load', { id })).json();
    assert.deepEqual(Object.keys(stored).slice(-1), ['_summary']);
    await page.close();
  });

  it('the dialog lists, opens and deletes; a deleted current quiz is saved anew; a failed list says so', async () => {
    await app.api('/api/save', { id: 'b'.repeat(20), data: { ...quiz({ title: '' }), _summary: 'תקציר <b>' } });
    await app.api('/api/save', { id: 'c'.repeat(20), data: { ...quiz({ title: 'שני <i>x</i>', cats: [category('ב', 4)] }), _summary: '1 קטגוריות · 4 שאלות · 2 קבוצות' } });
    const page = await openEditor(browser, app);
    await page.click('#itemsBtn');
    await page.waitForSelector('#itemList .item');
    const rows = await page.evaluate(() => [...document.querySelectorAll('#itemList .item')].map((r) => [r.querySelector('b').textContent,
      r.querySelector('small').textContent, r.querySelector('[data-open]').textContent, r.querySelector('[data-del]').getAttribute('aria-label')]));
    const today = new Date().toLocaleDateString('he-IL');
    assert.match(today, /^\d{1,2}\.\d{1,2}\.\d{4}$/);
    assert.deepEqual(rows.slice(0, 2), [
      ['שני <i>x</i>', '1 קטגוריות · 4 שאלות · 2 קבוצות · ' + today, 'פתיחה', 'מחיקת ' + iso('שני <i>x</i>')],
      ['חידון בלי שם', 'תקציר <b> · ' + today, 'פתיחה', 'מחיקת ' + iso('חידון בלי שם')],
    ]);
    await page.click(`[data-open="${'c'.repeat(20)}"]`);
    assert.equal(await toastText(page), 'החידון נפתח.');
    assert.ok(!(await shown(page, 'itemsDlg')));
    assert.deepEqual(await tabTexts(page), ['ב4']);

    // Deleting the quiz being edited keeps it in the editor; the next save makes a new entry.
    await page.click('#itemsBtn');
    await page.click(`[data-del="${'c'.repeat(20)}"]`);
    assert.equal(await page.textContent('#askText'), '"' + iso('שני <i>x</i>') + '" יימחק מ"החידונים שלי".');
    await page.click('#askYes');
    await page.waitForFunction(() => !document.querySelector('[data-open="cccccccccccccccccccc"]'));
    assert.ok(await page.evaluate(() => document.getElementById('itemsDlg').contains(document.activeElement)), 'the focus stays in the dialog');
    await page.keyboard.press('Escape');
    await page.click('#saveBtn');
    const resaved = await waitFor(async () => (await saved()).find((e) => e.title === 'שני <i>x</i>'));
    assert.ok(!(await saved()).some((e) => e.id === 'c'.repeat(20)));

    // Opening an entry that is gone, and a list that cannot be had. The dialog
    // still shows the list the deletion left until the new one, with the
    // quiz saved anew, comes.
    await page.click('#itemsBtn');
    await page.waitForSelector(`[data-open="${resaved.id}"]`);
    await app.api('/api/delete', { id: 'b'.repeat(20) });
    // The save's message goes first, so the one read next is the opening's.
    await page.waitForSelector('#toast', { state: 'hidden' });
    await page.click(`[data-open="${'b'.repeat(20)}"]`);
    assert.equal(await toastText(page), 'לא נמצא');
    assert.ok(await shown(page, 'itemsDlg'));
    await page.keyboard.press('Escape');
    await page.route('**/api/saved', (r) => r.fulfill({ status: 400, contentType: 'application/json', body: '{"error":"אין גישה לתיקייה"}' }));
    await page.click('#itemsBtn');
    await page.waitForSelector('#itemList .empty.bad');
    assert.equal(await page.textContent('#itemList'), 'אין גישה לתיקייה');
    await page.keyboard.press('Escape');
    await page.unroute('**/api/saved');
    for (const e of await saved()) await app.api('/api/delete', { id: e.id });
    await page.click('#itemsBtn');
    await page.waitForSelector('#itemList .empty:not(.bad)');
    assert.equal(await page.textContent('#itemList'), 'עוד אין חידונים שמורים. לוחצים על "שמירה" והחידון יופיע כאן.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('quiz files: written with their markers, opened normalised, and anything else refused', async () => {
    const page = await openEditor(browser, app, { draft: { id: 'd'.repeat(20), data: quiz({ title: '  קובץ  ', cats: [category('ק', 2)] }) } });
    await page.click('#itemsBtn');
    await page.click('#fileSave');
    assert.equal(await toastText(page), 'קובץ החידון נשמר בתיקייה "' + iso('חידונים') + '". אפשר לשלוח אותו למארגן אחר.');
    assert.ok(await shown(page, 'itemsDlg'), 'the dialog stays open');
    const dir = join(app.home, 'Documents', 'חידונים');
    await waitFor(() => readdirSync(dir).includes('קובץ.quiz'));
    const text = readFileSync(join(dir, 'קובץ.quiz'), 'utf8');
    const written = JSON.parse(text);
    assert.deepEqual(Object.keys(written).slice(-2), ['_summary', '_app']);
    assert.deepEqual([written._summary, written._app], ['1 קטגוריות · 2 שאלות · 2 קבוצות', 'VelmoraQuiz']);

    const choose = async (name, content) => {
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#fileOpen')]);
      await chooser.setFiles({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(content) });
    };
    const refused = [
      ['game.quiz', JSON.stringify(Core.pack(Core.clean(written)))],
      ['notes.quiz', 'שלום, זה לא JSON'],
      ['list.json', JSON.stringify([written])],
      ['nocats.json', JSON.stringify({ title: 'x', cats: 'none' })],
    ];
    // The saved file's message closed, so that each refusal's own message is the one read.
    await page.click('#toastX');
    await page.keyboard.press('Escape');
    await page.fill('#title', 'לא לגעת');
    await page.click('#itemsBtn');
    for (const [name, content] of refused) {
      await choose(name, content);
      assert.equal(await toastText(page), NOT_A_QUIZ, name);
      await page.click('#toastX');
    }
    assert.equal(await page.inputValue('#title'), 'לא לגעת');
    assert.ok(await shown(page, 'itemsDlg'));

    await choose('קובץ.quiz', JSON.stringify({ ...written, seconds: 999, extra: 1, cats: [...written.cats, category('שנייה', 12)] }));
    assert.equal(await toastText(page), 'הקובץ נפתח. כדי שיופיע ב"החידונים שלי", לחצו על "שמירה".');
    assert.ok(!(await shown(page, 'itemsDlg')));
    assert.deepEqual(await tabTexts(page), ['ק2', 'שנייה10']);
    assert.equal(await page.inputValue('#seconds'), '300');
    const before = (await saved()).length;
    await page.click('#saveBtn');
    await waitFor(async () => (await saved()).length === before + 1);
    assert.ok(!(await saved()).some((e) => e.id === 'd'.repeat(20)), 'an opened file is not the library entry of the quiz before it');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('a new quiz: the sample, or an empty one with the focus in its title', async () => {
    const page = await openEditor(browser, app, { clock: true, draft: { id: '', data: quiz() } });
    await page.click('#newBtn');
    await page.waitForFunction(() => document.activeElement.id === 'newSample');
    await page.keyboard.press('Enter');
    assert.equal(await toastText(page), 'נפתח חידון מוכן לחנוכה. אפשר לשנות בו הכול.');
    assert.deepEqual(await tabTexts(page), ['סיפור הנס5', 'הלכות ההדלקה5', 'מנהגים ומאכלים5', 'מספרים בחג5', 'גיבורי החג5']);
    let { data } = await draftPost(page);
    assert.deepEqual(data, sample());
    await page.click('#newBtn');
    await page.click('#newEmpty');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'title');
    ({ data } = await draftPost(page));
    assert.deepEqual(data, Core.blank());
    await page.close();
  });

  it('a double click on save and a held Ctrl+S make one library entry: a save waits for the one on its way and takes its id', async () => {
    for (const e of await saved()) await app.api('/api/delete', { id: e.id });
    const page = await openEditor(browser, app, { draft: { id: '', data: quiz({ title: 'פעם אחת' }) } });
    const ids = [];
    let letGo;
    const gate = new Promise((r) => { letGo = r; });
    await page.route('**/api/save', async (route) => {
      ids.push(route.request().postDataJSON().id);
      if (ids.length === 1) await gate; // the first save is still on its way while the others start
      await route.continue();
    });
    await page.dblclick('#saveBtn');
    await page.keyboard.down('Control');
    for (let i = 0; i < 5; i++) await page.keyboard.down('s'); // a key held down repeats
    await page.keyboard.up('s');
    await page.keyboard.up('Control');
    letGo();
    await waitFor(() => ids.length === 3);
    const list = await saved();
    assert.equal(list.length, 1, 'one entry');
    assert.deepEqual(ids, ['', list[0].id, list[0].id], 'the later saves go with the id the first one got');
    await waitFor(() => readDraft(app)?.id === list[0].id);
    await page.close();
  });

  it('work not saved to My quizzes, replaced by an opened quiz, a quiz file or a new quiz, comes back with its library id', async () => {
    for (const e of await saved()) await app.api('/api/delete', { id: e.id });
    const mine = (await (await app.api('/api/save', { id: '', data: quiz({ title: 'שלי' }) })).json()).id;
    const other = (await (await app.api('/api/save', { id: '', data: quiz({ title: 'אחר', cats: [category('ב', 2)] }) })).json()).id;
    const page = await openEditor(browser, app, { clock: true, draft: { id: mine, data: quiz({ title: 'שלי' }) } });
    const buttons = () => page.evaluate(() => [...document.querySelectorAll('#toastBtns button')].map((b) => b.textContent));
    // Each message is read after the one before it is closed, so that a message
    // still standing is never taken for the next.
    const closeToast = async () => {
      if (await page.isVisible('#toast')) await page.click('#toastX');
      await page.waitForSelector('#toast', { state: 'hidden' });
    };
    const open = async (id) => {
      await closeToast();
      await page.click('#itemsBtn');
      await page.click(`[data-open="${id}"]`);
      return toastText(page);
    };
    await page.fill('#title', 'שלי, בעבודה');
    assert.equal(await open(other), 'החידון נפתח.');
    assert.deepEqual(await buttons(), [BRING_BACK]);
    assert.equal(await page.inputValue('#title'), 'אחר');
    await page.click('#toastBtns button');
    await page.waitForFunction(() => document.getElementById('toastText').textContent === 'החידון הקודם חזר.');
    assert.deepEqual(await buttons(), [], 'the quiz it replaced was as opened: nothing to bring back');
    assert.deepEqual([await page.inputValue('#title'), await tabTexts(page)], ['שלי, בעבודה', ['ראשונה3']]);
    let { id, data } = await draftPost(page);
    assert.deepEqual([id, data.title], [mine, 'שלי, בעבודה'], 'the draft has it back, with its library id');
    // Saved, it is no longer only here: opening another offers nothing.
    await page.click('#saveBtn');
    await toastText(page);
    await waitFor(async () => (await saved()).find((e) => e.id === mine)?.title === 'שלי, בעבודה');
    assert.equal((await saved()).length, 2, 'the same entry was saved');
    await page.click('#toastX');
    assert.equal(await open(other), 'החידון נפתח.');
    assert.deepEqual(await buttons(), []);

    // A quiz file, and a new quiz: the same.
    await page.fill('#title', 'אחר, בעבודה');
    await closeToast();
    await page.click('#itemsBtn');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#fileOpen')]);
    await chooser.setFiles({ name: 'x.quiz', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(quiz({ title: 'מקובץ' }))) });
    assert.equal(await toastText(page), 'הקובץ נפתח. כדי שיופיע ב"החידונים שלי", לחצו על "שמירה".');
    assert.deepEqual(await buttons(), [BRING_BACK]);
    await page.click('#toastBtns button');
    assert.equal(await page.inputValue('#title'), 'אחר, בעבודה');
    ({ id } = await draftPost(page));
    assert.equal(id, other);
    await closeToast();
    await page.click('#newBtn');
    await page.click('#newEmpty');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'title');
    assert.equal(await toastText(page), 'נפתח חידון ריק.');
    await page.click('#toastBtns button');
    assert.equal(await page.inputValue('#title'), 'אחר, בעבודה');
    // An empty quiz untouched is nothing to bring back.
    await closeToast();
    await page.click('#newBtn');
    await page.click('#newEmpty');
    await toastText(page);
    await closeToast();
    await page.click('#newBtn');
    await page.click('#newSample');
    assert.deepEqual([await toastText(page), await buttons()], ['נפתח חידון מוכן לחנוכה. אפשר לשנות בו הכול.', []]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('quick paste', () => {
  let app;
  before(async () => { app = await editorApp(); });
  after(async () => { await app?.stop(); });

  async function paste(page, text, replace) {
    await page.click('#pasteBtn');
    await page.waitForSelector('#pasteDlg:not([hidden])');
    // The dialog puts the focus in its text field 30 ms after it opens; if it
    // does not, the failure says where the focus is.
    await page.waitForFunction(() => document.activeElement.id === 'pasteText', null, { timeout: 10000 }).catch(async (e) => {
      throw new Error(`the focus is on ${await page.evaluate(() => document.activeElement.outerHTML.slice(0, 160))}: ${e.message}`);
    });
    await page.fill('#pasteText', text);
    const count = await page.textContent('#pasteCount');
    await page.click(replace ? '#pasteReplace' : '#pasteAdd');
    return count;
  }

  it('reads tabs, bars and points, and skips what makes no question', async () => {
    const page = await openEditor(browser, app, { clock: true, draft: { id: '', data: quiz({ cats: [{ name: 'ק', qs: [] }] }) } });
    const text = ['ש1\tת1\t200', 'ש2 | ת2', 'ש3|ת3', '  ש4  ', '| ת5', '\tת6\t300', '   ', '', '  ש7  \t  ת7  ',
      'ש8|ת8|0', 'ש9|ת9|-5', 'ש10|ת10|abc', 'ש11 | ת11 | 150 נקודות', 'ש12\t\t300\tעוד', 'ש13\t|ת13'].join('\r\n');
    assert.equal(await paste(page, text, false), '11 שאלות. בקטגוריה אחת נכנסות עד 10 שאלות, והשאר יעברו לקטגוריות חדשות.');
    assert.equal(await toastText(page), 'השאלות נוספו. נפתחו עוד 1 קטגוריות. תנו להן שם.');
    const { data } = await draftPost(page);
    const got = data.cats.flatMap((c) => c.qs.map((x) => [x.q, x.a, x.pts, x.type]));
    assert.deepEqual(got, [['ש1', 'ת1', 200, 'open'], ['ש2', 'ת2', 0, 'open'], ['ש3', 'ת3', 0, 'open'], ['ש4', '', 0, 'open'],
      ['ש7', 'ת7', 0, 'open'], ['ש8', 'ת8', 0, 'open'], ['ש9', 'ת9', 0, 'open'], ['ש10', 'ת10', 0, 'open'], ['ש11', 'ת11', 150, 'open'],
      ['ש12', '', 300, 'open'], ['ש13', 'ת13', 0, 'open']]);
    assert.deepEqual(data.cats.map((c) => [c.name, c.qs.length]), [['ק', 10], ['', 1]]);
    assert.deepEqual(await tabTexts(page), ['ק10', 'קטגוריה 21']);
    assert.equal(await page.getAttribute('#tab1', 'class'), 'tab pb');
    await page.close();
  });

  it('fills the category, opens new ones up to six, and says what happened', async () => {
    const lines = (n) => Array.from({ length: n }, (_, i) => `שאלה ${i + 1} | תשובה ${i + 1}`).join('\n');
    const cases = [
      { name: 'replace in a quiz of two categories', data: quiz({ cats: [category('א', 4), category('ב', 2)] }), replace: true, text: lines(25),
        tabs: ['א10', 'ב2', 'קטגוריה 310', 'קטגוריה 45'], message: 'השאלות נוספו. נפתחו עוד 2 קטגוריות. תנו להן שם.' },
      { name: 'add to three blank questions', data: Core.blank(), replace: false, text: lines(25),
        tabs: ['קטגוריה 110', 'קטגוריה 23', 'קטגוריה 33', 'קטגוריה 410', 'קטגוריה 58'], message: 'השאלות נוספו. נפתחו עוד 2 קטגוריות. תנו להן שם.' },
      { name: 'a full category of a quiz of six', data: quiz({ cats: [category('א', 10), ...['ב', 'ג', 'ד', 'ה', 'ו'].map((n) => category(n, 1))] }),
        replace: false, text: lines(3), tabs: ['א10', 'ב1', 'ג1', 'ד1', 'ה1', 'ו1'], message: 'חלק מהשאלות לא נכנסו: אפשר עד 6 קטגוריות.' },
      { name: 'some fit', data: quiz(), replace: false, text: lines(1), count: '1 שאלות', tabs: ['ראשונה4'], message: 'השאלות נוספו.' },
      { name: 'too many for six', data: quiz({ cats: [category('א', 1)] }), replace: true, text: lines(70),
        tabs: ['א10', 'קטגוריה 210', 'קטגוריה 310', 'קטגוריה 410', 'קטגוריה 510', 'קטגוריה 610'], message: 'חלק מהשאלות לא נכנסו: אפשר עד 6 קטגוריות.' },
    ];
    for (const c of cases) {
      const page = await openEditor(browser, app, { draft: { id: '', data: c.data } });
      const count = await paste(page, c.text, c.replace);
      if (c.count) assert.equal(count, c.count, c.name);
      assert.equal(await toastText(page), c.message, c.name);
      assert.ok(!(await shown(page, 'pasteDlg')), c.name);
      assert.deepEqual(await tabTexts(page), c.tabs, c.name);
      assert.equal(await page.evaluate(() => document.querySelector('#tabs [aria-selected=true]').dataset.cat), '0', c.name);
      await page.close();
    }
  });

  it('a text without questions changes nothing and keeps the dialog; opening it again starts empty', async () => {
    const page = await openEditor(browser, app, { draft: { id: '', data: quiz() } });
    for (const replace of [false, true]) {
      const count = await paste(page, '| רק תשובה\n\n   \n\tעוד תשובה', replace);
      assert.equal(count, '');
      assert.equal(await toastText(page), 'לא נמצאו שאלות בטקסט.');
      assert.ok(await shown(page, 'pasteDlg'));
      assert.deepEqual(await tabTexts(page), ['ראשונה3']);
      await page.keyboard.press('Escape');
    }
    await page.click('#pasteBtn');
    assert.deepEqual([await page.inputValue('#pasteText'), await page.textContent('#pasteCount')], ['', '']);
    await page.close();
  });
});

// Quiz files the program is started with (a double click on a ".quiz" file):
// the window the program opens for each shows the quiz as a file chosen in the
// editor does, normalised and without a library id, and posts no draft before
// the user changes something; a file that is not a quiz, or that cannot be
// read, gets the message the editor gives such a file. The same holds for a
// file handed over to a running copy.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, waitFor, sleep } from '../process/harness.mjs';
import { loadCore } from '../core/load-core.mjs';
import { launch, openEditor, draftPost, toastText, readDraft, configDir, shot } from './editor-page.mjs';

const Core = loadCore();
const NOT_A_QUIZ = 'הקובץ הזה לא קובץ חידון.';
const OPENED = 'הקובץ נפתח. כדי שיופיע ב"החידונים שלי", לחצו על "שמירה".';

const question = (q, a = 'תשובה') => ({ ...Core.blankQuestion(), q, a });
const category = (name, n) => ({ name, qs: Array.from({ length: n }, (_, i) => question(`${name} ${i + 1}?`)) });
// As a colleague's file may come: more than the editor keeps, and a byte order mark before it.
const fileQuiz = { ...Core.blank(), title: 'חידון מהקובץ', seconds: 999, extra: 1, cats: [category('מהקובץ', 12)], _app: 'VelmoraQuiz' };
const draft = { id: 'd'.repeat(20), data: { ...Core.blank(), title: 'הטיוטה שלי', cats: [category('טיוטה', 2)] } };

let browser;
let dir;
const files = {};
before(async () => {
  browser = await launch();
  dir = mkdtempSync(join(tmpdir(), 'zelfira-files-'));
  files.quiz = join(dir, 'חידון.quiz');
  files.game = join(dir, 'game.quiz');
  files.text = join(dir, 'notes.quiz');
  files.missing = join(dir, 'gone.quiz');
  files.folder = join(dir, 'folder.quiz');
  writeFileSync(files.quiz, '\ufeff' + JSON.stringify(fileQuiz));
  writeFileSync(files.game, JSON.stringify(Core.pack(Core.clean(fileQuiz))));
  writeFileSync(files.text, 'שלום, זה לא JSON');
  mkdirSync(files.folder);
});
after(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});
afterEach(async () => { for (const c of browser.contexts()) await c.close(); });

const tabTexts = (page) => page.evaluate(() => [...document.querySelectorAll('#tabs [role=tab]')].map((t) => t.textContent));

// A program whose user accepted the terms long ago and left a draft, started with `args`.
async function programWithDraft(opts = {}) {
  const home = mkdtempSync(join(tmpdir(), 'zelfira-home-'));
  mkdirSync(configDir({ home }), { recursive: true });
  writeFileSync(join(configDir({ home }), 'prefs.json'), '{"accepted": true}');
  writeFileSync(join(configDir({ home }), 'draft.json'), JSON.stringify(draft));
  const app = await startApp({ home, ...opts });
  return { app, done: async () => { await app.stop(); rmSync(home, { recursive: true, force: true }); } };
}

const draftText = (app) => readFileSync(join(configDir(app), 'draft.json'), 'utf8');

// The path of the nth window the program asked its browser for.
async function windowPath(app, n) {
  const call = await waitFor(() => app.calls('browser')[n]);
  const address = new URL(call[0].slice('--app='.length));
  return address.pathname + address.search;
}

describe('a quiz file given at start', () => {
  it('opens in the editor normalised and without a library id; the draft waits for a change; a reload shows the draft', async () => {
    const { app, done } = await programWithDraft({ args: [files.quiz] });
    try {
      const before = draftText(app);
      const path = await windowPath(app, 0);
      assert.match(path, /^\/\?file=[0-9a-f]{20}$/);
      const page = await openEditor(browser, app, { clock: true, path });
      assert.equal(await toastText(page), OPENED);
      assert.deepEqual(await tabTexts(page), ['מהקובץ10']);
      assert.equal(await page.inputValue('#title'), 'חידון מהקובץ');
      assert.equal(await page.inputValue('#seconds'), '300');
      assert.equal(await page.evaluate(() => location.pathname + location.search), '/', 'the address no longer names the file');
      await shot(page, 'editor-opened-file-1400');

      // Nothing is posted while the user only looks.
      await page.clock.runFor(3000);
      assert.deepEqual(await page.evaluate(() => window.draftBodies), []);
      assert.equal(draftText(app), before);

      await page.fill('#title', 'חידון מהקובץ, שלי');
      const posted = await draftPost(page);
      assert.deepEqual(posted, { id: '', data: { ...Core.normalize(fileQuiz), title: 'חידון מהקובץ, שלי' } });
      await waitFor(() => readDraft(app)?.data?.title === 'חידון מהקובץ, שלי');

      await page.reload();
      await page.waitForSelector('#tabs .tab');
      assert.equal(await page.inputValue('#title'), 'חידון מהקובץ, שלי', 'the draft, not the file again');
      assert.deepEqual(page.errors, []);
    } finally {
      await done();
    }
  });

  it('a file that is not a quiz, or cannot be read, gets the editor\'s message and the draft\'s quiz stays', async () => {
    const refused = [files.game, files.text, files.missing, files.folder];
    const { app, done } = await programWithDraft({ args: refused });
    try {
      const before = draftText(app);
      for (let n = 0; n < refused.length; n++) {
        const page = await openEditor(browser, app, { path: await windowPath(app, n) });
        assert.equal(await toastText(page), NOT_A_QUIZ, `window ${n}`);
        assert.equal(await page.inputValue('#title'), 'הטיוטה שלי');
        assert.deepEqual(await tabTexts(page), ['טיוטה2']);
        if (n === 0) await shot(page, 'editor-refused-file-1400');
        assert.deepEqual(page.errors, []);
        await page.close();
      }
      assert.equal(draftText(app), before);
    } finally {
      await done();
    }
  });
});

describe('a quiz file handed over to a running copy', () => {
  it('opens in the window the running copy opens for it', async () => {
    const { app, done } = await programWithDraft();
    let second;
    try {
      await windowPath(app, 0);
      second = await startApp({ port: app.port, home: app.home, wait: false, args: [files.quiz] });
      assert.equal(await Promise.race([second.exited, sleep(8000).then(() => 'still running')]), 0);
      const path = await windowPath(app, 1);
      const page = await openEditor(browser, app, { path });
      assert.equal(await toastText(page), OPENED);
      assert.deepEqual(await tabTexts(page), ['מהקובץ10']);
      assert.deepEqual(page.errors, []);
    } finally {
      await second?.stop();
      await done();
    }
  });
});

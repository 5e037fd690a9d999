// The shared window script and its dialogs in the editor page of a started
// program: calls to the process, the message box and busy overlay, dialogs,
// links, the first-run terms, and the update check with the announcement bar
// against a stand-in site.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { startFakeServer, waitFor } from '../process/harness.mjs';
import { launch, editorApp, openEditor, configDir } from './editor-page.mjs';

const NO_ANSWER = 'התוכנה לא עונה. אולי היא נסגרה? פתחו אותה שוב.';
const FAILED = 'משהו לא הצליח. נסו שוב.';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const focusedId = (page) => page.evaluate(() => document.activeElement && (document.activeElement.id || document.activeElement.textContent));
const shown = (page, id) => page.evaluate((i) => !document.getElementById(i).hidden, id);
const prefs = (app) => {
  const f = join(configDir(app), 'prefs.json');
  return existsSync(f) ? JSON.parse(readFileSync(f, 'utf8')) : null;
};

describe('the window shell', () => {
  let app;
  before(async () => { app = await editorApp(); });
  after(async () => { await app?.stop(); });

  it('api: token and JSON headers on every call, answers decoded, the two failure texts', async () => {
    const page = await openEditor(browser, app);
    const sent = [];
    page.on('request', async (r) => { if (r.url().includes('/api/')) sent.push({ path: new URL(r.url()).pathname, method: r.method(), headers: await r.allHeaders() }); });
    await page.route('**/api/gone', (r) => r.abort());
    await page.route('**/api/plain', (r) => r.fulfill({ status: 200, body: 'not json' }));
    await page.route('**/api/blank-error', (r) => r.fulfill({ status: 400, contentType: 'application/json', body: '{"error":""}' }));
    const got = await page.evaluate(async () => {
      const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ error: e.message }));
      const out = {
        state: await settle(Base.api('/api/state').then((s) => Object.keys(s).sort())),
        list: await settle(Base.api('/api/saved')),
        notFound: await settle(Base.api('/api/load', { id: 'x' })),
        gone: await settle(Base.api('/api/gone')),
        plain: await settle(Base.api('/api/plain')),
        blank: await settle(Base.api('/api/blank-error', {})),
      };
      const token = TOKEN;
      TOKEN = 'wrong';
      out.forbidden = await settle(Base.api('/api/ping'));
      TOKEN = token;
      return out;
    });
    assert.deepEqual(got, {
      state: { ok: ['draft', 'folder', 'prefs', 'saved', 'version'] },
      list: { ok: [] },
      notFound: { error: 'לא נמצא' },
      gone: { error: NO_ANSWER },
      plain: { ok: {} },
      blank: { error: FAILED },
      forbidden: { error: FAILED },
    });
    const token = await page.evaluate(() => TOKEN);
    assert.deepEqual(await page.evaluate(() => Object.keys(Base).sort()), ['$', 'api', 'ask', 'busy', 'close', 'open', 'showAbout', 'start', 'storePicture', 'storedDoc', 'storedQuiz', 'storedQuizNow', 'toast', 'withPictures']);
    const calls = sent.filter((s) => ['/api/state', '/api/load'].includes(s.path));
    assert.deepEqual(calls.map((s) => [s.path, s.method, s.headers['x-token'], s.headers['content-type']]), [
      ['/api/state', 'GET', token, 'application/json'],
      ['/api/load', 'POST', token, 'application/json'],
    ]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('message box: plain text, buttons, error look and its timers; busy overlay', async () => {
    const page = await openEditor(browser, app, { clock: true });
    // Time stands still but for the steps the test takes.
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    await page.evaluate(() => Base.toast('<b>שלום</b>'));
    assert.equal(await page.textContent('#toastText'), '<b>שלום</b>');
    assert.equal(await page.locator('#toastText b').count(), 0);
    await page.clock.runFor(4900);
    assert.ok(await shown(page, 'toast'));
    await page.clock.runFor(200);
    assert.ok(!(await shown(page, 'toast')), 'a plain message hides after 5 s');

    await page.evaluate(() => Base.toast('עם כפתור', [{ label: 'לחצו', run: () => { window.ranHidden = document.getElementById('toast').hidden; } }], true));
    assert.deepEqual(await page.evaluate(() => [document.getElementById('toast').className, [...document.querySelectorAll('#toastBtns button')].map((b) => [b.type, b.className, b.textContent])]),
      ['toast bad', [['button', 'btn', 'לחצו']]]);
    await page.clock.runFor(11900);
    assert.ok(await shown(page, 'toast'), 'a message with a button stays 12 s');
    await page.click('#toastBtns button');
    assert.equal(await page.evaluate(() => window.ranHidden), true, 'the box is hidden before the action runs');

    await page.evaluate(() => Base.toast('ראשונה', []));
    await page.clock.runFor(3000);
    await page.evaluate(() => Base.toast('שנייה'));
    assert.equal(await page.getAttribute('#toast', 'class'), 'toast');
    assert.equal(await page.locator('#toastBtns button').count(), 0);
    await page.clock.runFor(3000);
    assert.ok(await shown(page, 'toast'), 'the second message took over the timer');
    await page.clock.runFor(2100);
    assert.ok(!(await shown(page, 'toast')));
    await page.evaluate(() => Base.toast('x'));
    await page.click('#toastX');
    assert.ok(!(await shown(page, 'toast')));

    const busy = await page.evaluate(() => {
      const out = [];
      const look = () => [document.getElementById('busy').hidden, document.getElementById('busyText').textContent];
      Base.busy('שומרים...');
      out.push(look());
      Base.busy('');
      out.push(look());
      Base.busy('שוב');
      Base.busy();
      out.push(look());
      return out;
    });
    assert.deepEqual(busy, [[false, 'שומרים...'], [true, 'רגע...'], [true, 'רגע...']]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('dialogs: focus goes in and comes back, Escape closes the topmost by document order, backdrops', async () => {
    const page = await openEditor(browser, app);
    const opened = (id) => page.evaluate((i) => Base.open(i), id);
    await page.focus('#saveBtn');
    await opened('newDlg');
    await page.waitForFunction(() => document.activeElement.id === 'newSample');
    await opened('itemsDlg');
    await page.waitForFunction(() => document.getElementById('itemsDlg').contains(document.activeElement));
    await page.evaluate(() => Base.close('pasteDlg')); // hidden already: the focus stack stays
    await page.evaluate(() => Base.close('itemsDlg'));
    assert.equal(await focusedId(page), 'newSample');
    await page.keyboard.press('Escape');
    assert.ok(!(await shown(page, 'newDlg')));
    assert.equal(await focusedId(page), 'saveBtn');

    // Opened in the other order, the later one in the page is still the topmost.
    await opened('pasteDlg');
    await opened('newDlg');
    await page.keyboard.press('Escape');
    assert.deepEqual([await shown(page, 'pasteDlg'), await shown(page, 'newDlg')], [false, true]);
    await page.keyboard.press('Escape');
    assert.ok(!(await shown(page, 'newDlg')));

    // Backdrop clicks close a dialog; clicks inside its box do not; the about dialog never closes so.
    await opened('newDlg');
    await page.click('#newDlg .dlg h2');
    assert.ok(await shown(page, 'newDlg'));
    await page.mouse.click(5, 5);
    assert.ok(!(await shown(page, 'newDlg')));
    await page.click('#aboutBtn');
    await page.mouse.click(5, 5);
    assert.ok(await shown(page, 'about'), 'the about dialog stays on a click outside');
    assert.ok(!(await shown(page, 'firstRun')));
    assert.ok(await shown(page, 'aboutX'));
    await page.keyboard.press('Escape');
    assert.ok(!(await shown(page, 'about')), 'outside first-run mode Escape closes it');

    // The confirmation dialog: its texts as plain text, only the latest action, Yes focused.
    await page.evaluate(() => {
      window.asked = [];
      Base.ask('ראשון', 'x', 'כן, למחוק', () => window.asked.push(1));
      Base.ask('<i>שני</i>', 'טקסט', undefined, () => window.asked.push(2));
    });
    await page.waitForFunction(() => document.activeElement.id === 'askYes');
    assert.deepEqual(await page.evaluate(() => [askTitle.textContent, askTitle.children.length, askYes.textContent]), ['<i>שני</i>', 0, 'כן']);
    await page.keyboard.press('Enter');
    assert.deepEqual(await page.evaluate(() => window.asked), [2]);
    assert.ok(!(await shown(page, 'askDlg')));
    await page.evaluate(() => Base.ask('t', 'x', 'כן', () => window.asked.push(3)));
    await page.click('#askDlg .foot [data-close]');
    await page.evaluate(() => Base.ask('t', 'x', 'כן', () => window.asked.push(4)));
    await page.click('#askDlg .x');
    await page.evaluate(() => Base.ask('t', 'x', 'כן', () => window.asked.push(5)));
    await page.mouse.click(5, 5);
    assert.deepEqual(await page.evaluate(() => window.asked), [2], 'cancel, X and the backdrop run nothing');

    // Every dialog is announced as one, with its heading as its name.
    const roles = await page.evaluate(() => [...document.querySelectorAll('.overlay > *:first-child')].map((d) =>
      [d.parentElement.id, d.getAttribute('role'), d.getAttribute('aria-modal'), !!document.getElementById(d.getAttribute('aria-labelledby'))]));
    assert.deepEqual(roles, [['itemsDlg', 'dialog', 'true', true], ['newDlg', 'dialog', 'true', true], ['pasteDlg', 'dialog', 'true', true],
      ['about', 'dialog', 'true', true], ['askDlg', 'alertdialog', 'true', true]]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('links to secure addresses open through the process; others are left to the browser', async () => {
    const page = await openEditor(browser, app);
    await page.evaluate(() => {
      document.body.insertAdjacentHTML('beforeend', '<p id="links"><a id="secure" href="https://example.org/a?b=1"><span>פרטים</span></a> ' +
        '<a id="plain" href="http://example.org/plain">plain</a></p>');
      window.prevented = [];
      window.addEventListener('click', (e) => {
        if (!e.target.closest('a')) return;
        window.prevented.push(e.defaultPrevented);
        e.preventDefault();
      });
    });
    // Each opener is a program of its own: wait for one to write down its call before the next starts.
    await page.click('#secure span');
    await waitFor(() => app.calls('open').length >= 1);
    await page.click('#plain');
    await page.click('footer.sig a');
    await waitFor(() => app.calls('open').length >= 2);
    await page.click('#aboutBtn');
    await page.click('#siteBtn');
    await waitFor(() => app.calls('open').length >= 3);
    const site = await page.getAttribute('footer.sig a', 'href');
    assert.ok(site.startsWith('https://'));
    assert.deepEqual(app.calls('open'), [['https://example.org/a?b=1'], [site], [site]]);
    assert.deepEqual(await page.evaluate(() => window.prevented), [true, false, true]);
    assert.equal(page.url(), app.url('/'));
    await page.close();
  });
});

describe('the first run', () => {
  it('shows the terms until they are accepted, and the acceptance is kept', async () => {
    const app = await editorApp({ accepted: false });
    try {
      const page = await openEditor(browser, app);
      await page.waitForSelector('#about:not([hidden])');
      assert.deepEqual([await shown(page, 'firstRun'), await shown(page, 'aboutX'), await page.isDisabled('#startBtn')], [true, false, true]);
      await page.evaluate(() => Base.toast('הודעה'));
      await page.keyboard.press('Escape');
      assert.deepEqual([await shown(page, 'about'), await shown(page, 'toast')], [true, false], 'Escape only hides the message');
      await page.mouse.click(5, 5);
      assert.ok(await shown(page, 'about'));
      await page.check('#agree');
      assert.ok(!(await page.isDisabled('#startBtn')));
      await page.uncheck('#agree');
      assert.ok(await page.isDisabled('#startBtn'));
      await page.check('#agree');
      await page.click('#startBtn');
      assert.ok(!(await shown(page, 'about')));
      await waitFor(() => prefs(app)?.accepted === true);
      await page.reload();
      await page.waitForSelector('#tabs .tab');
      await page.waitForTimeout(100);
      assert.ok(!(await shown(page, 'about')), 'a later start skips the terms');
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await app.stop();
    }
  });
});

// A stand-in site with a version file and an announcement file.
async function siteApp(version, ads) {
  const site = await startFakeServer((req, res) => {
    const body = req.url === '/apps/zelfira/version.json' ? version : req.url === '/apps/zelfira/ads.json' ? ads : undefined;
    if (body === undefined) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(body));
  });
  const app = await editorApp({ env: { ZELFIRA_SITE_HOME: `http://127.0.0.1:${site.port}/` } });
  return { app, site, async stop() { await app.stop(); await site.close(); } };
}

const ADS = { ads: [
  { id: 'first', title: 'כותרת <i>א</i>', body: 'גוף ההודעה 2025', link: 'https://example.org/more', linkText: 'עוד פרטים' },
  { id: 'second', text: 'רק טקסט' },
] };

describe('update check and announcements', () => {
  it('a newer version: the quiet check offers the download, the bar shows and dismisses announcements', async () => {
    const s = await siteApp({ version: '1.2.0', url: 'https://dl.example.org/zelfira', notes: 'תיקונים' }, ADS);
    try {
      const page = await openEditor(browser, s.app);
      await page.waitForSelector('#toast:not([hidden])', { timeout: 20000 });
      assert.equal(await page.textContent('#toastText'), 'יש גרסה חדשה של התוכנה (1.2.0). העבודות השמורות יישארו.');
      assert.equal(await page.textContent('#toastBtns button'), '⬇ להורדה');
      await page.click('#toastBtns button');
      await waitFor(() => s.app.calls('open').length === 1);
      assert.deepEqual(s.app.calls('open'), [['https://dl.example.org/zelfira']]);

      const bar = () => page.evaluate(() => {
        const n = document.getElementById('news');
        return n.hidden ? null : [...n.children].map((c) => [c.tagName, c.className, c.textContent, c.querySelector('b')?.textContent ?? null]);
      });
      assert.deepEqual(await bar(), [
        ['SPAN', '', '📣', null],
        ['P', '', 'כותרת <i>א</i> גוף ההודעה 2025', 'כותרת <i>א</i>'],
        ['BUTTON', 'btn btn--gold', 'עוד פרטים', null],
        ['BUTTON', 'x', '×', null],
      ]);
      await page.click('#news .btn');
      await waitFor(() => s.app.calls('open').length === 2);
      assert.deepEqual(s.app.calls('open')[1], ['https://example.org/more']);
      assert.equal((await bar())[1][2], 'כותרת <i>א</i> גוף ההודעה 2025', 'opening the link does not dismiss');
      await page.click('#news .x');
      assert.deepEqual(await bar(), [['SPAN', '', '📣', null], ['P', '', 'רק טקסט', null], ['BUTTON', 'x', '×', null]]);
      await page.click('#news .x');
      assert.equal(await bar(), null, 'after the last one the bar is hidden');
      await waitFor(() => prefs(s.app)?.seen?.second);
      assert.deepEqual(prefs(s.app).seen, { first: true, second: true });

      // The loud check in the about dialog.
      await page.click('#aboutBtn');
      await page.click('#updBtn');
      await page.waitForSelector('#updText button');
      assert.equal(await page.textContent('#updText'), 'יש גרסה חדשה: 1.2.0. תיקונים⬇ להורדת הגרסה החדשה');
      assert.equal(await page.getAttribute('#updText button', 'class'), 'btn btn--gold');
      await page.click('#updBtn');
      await page.waitForFunction(() => document.querySelectorAll('#updText button').length === 1);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await s.stop();
    }
  });

  it('no version file: the loud check says so, the announcements still show; the same version; no answer', async () => {
    const s = await siteApp(undefined, { id: 'only', title: 'שלום' });
    try {
      const page = await openEditor(browser, s.app);
      await page.waitForSelector('#news:not([hidden])', { timeout: 20000 });
      assert.equal(await page.textContent('#news p'), 'שלום ');
      assert.ok(!(await shown(page, 'toast')));
      await page.click('#aboutBtn');
      await page.click('#updBtn');
      await page.waitForFunction(() => document.getElementById('updText').textContent !== 'בודקים...');
      assert.equal(await page.textContent('#updText'), 'לא הצלחנו לבדוק עכשיו. אולי אין חיבור לאינטרנט.');
      await page.route('**/api/news', (r) => r.abort());
      await page.click('#updBtn');
      await page.waitForFunction(() => document.getElementById('updText').textContent === 'לא הצלחנו לבדוק עכשיו.');
      await page.close();
    } finally {
      await s.stop();
    }
    const same = await siteApp({ version: '1.0.0' }, { ads: [] });
    try {
      const page = await openEditor(browser, same.app);
      await page.waitForLoadState('networkidle'); // the quiet check at start has had its answer
      await page.click('#aboutBtn');
      await page.click('#updBtn');
      await page.waitForFunction(() => document.getElementById('updText').textContent === 'יש לכם את הגרסה החדשה ביותר.');
      await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
      assert.deepEqual([await shown(page, 'toast'), await shown(page, 'news')], [false, false]);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await same.stop();
    }
  });
});

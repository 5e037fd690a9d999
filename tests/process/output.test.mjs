// The output routes as the editor reaches them: quiz files, stand-alone game
// pages, the game and kit windows on jobs, the output folder and Word
// documents. What is written (byte for byte), under which name, what is
// opened, and what an undecodable body or a failed write leaves behind.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  readFileSync, writeFileSync, existsSync, mkdirSync, mkdtempSync, chmodSync, rmSync, statSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, basename } from 'node:path';
import { pathToFileURL } from 'node:url';
import { inflateRawSync } from 'node:zlib';
import { startApp, sleep } from './harness.mjs';
import { INVALID_DATA, SAVING_FAILED, WORD_FAILED, WINDOW_GONE, GAME_WORD, FOLDER, TITLE, TITLE2 } from './texts.mjs';
import { loadCore } from '../core/load-core.mjs';
import { makePNG, makeJPEG, pngAddress, jpegAddress } from '../core/pictures.mjs';

const ID = /^[0-9a-f]{20}$/;

const outDir = (app) => join(app.home, 'Documents', FOLDER);

async function ok(responsePromise) {
  const r = await responsePromise;
  assert.equal(r.status, 200, r.text);
  return r.json();
}

// The text between `var NAME = ` and the `;` that ends its line in a page.
function scriptValue(html, name) {
  const start = html.indexOf(`var ${name} = `);
  assert.ok(start >= 0, `no ${name} in the page`);
  const from = start + `var ${name} = `.length;
  const end = html.indexOf(';\n', from);
  return html.slice(from, end);
}

// The text of the game page's data element.
function gameData(html) {
  const open = '<script type="application/json" id="quizData">';
  const start = html.indexOf(open);
  assert.ok(start >= 0, 'no quiz data in the game page');
  return html.slice(start + open.length, html.indexOf('</script>', start));
}

// Window calls of the recording browser stub whose --app address holds `part`.
const windowCalls = (app, part) => app.calls('browser').filter((args) => args.some((a) => a.startsWith('--app=') && a.includes(part)));

// The entries of a ZIP archive, in the order of its central directory.
function readZip(buf) {
  let eocd = buf.length - 22;
  while (eocd >= 0 && buf.readUInt32LE(eocd) !== 0x06054b50) eocd--;
  assert.ok(eocd >= 0, 'no end of central directory');
  const count = buf.readUInt16LE(eocd + 10);
  let at = buf.readUInt32LE(eocd + 16);
  const entries = [];
  for (let i = 0; i < count; i++) {
    assert.equal(buf.readUInt32LE(at), 0x02014b50);
    const method = buf.readUInt16LE(at + 10);
    const size = buf.readUInt32LE(at + 20);
    const nameLen = buf.readUInt16LE(at + 28);
    const skip = nameLen + buf.readUInt16LE(at + 30) + buf.readUInt16LE(at + 32);
    const local = buf.readUInt32LE(at + 42);
    const name = buf.toString('utf8', at + 46, at + 46 + nameLen);
    const dataAt = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const raw = buf.subarray(dataAt, dataAt + size);
    const bytes = () => (method === 8 ? inflateRawSync(raw) : raw);
    entries.push({ name, local, bytes, text: () => bytes().toString('utf8') });
    at += 46 + skip;
  }
  return entries;
}

// A browser stub that waits the seconds written in its file `delay` (none
// when missing) before it records its arguments, as a slow browser start would.
function slowBrowser() {
  const dir = mkdtempSync(join(tmpdir(), 'zelfira-slow-'));
  const log = join(dir, 'calls.log');
  const script = join(dir, 'browser');
  writeFileSync(script, `#!/bin/sh
sleep "$(cat '${join(dir, 'delay')}' 2>/dev/null || echo 0)"
exec '${process.execPath}' -e 'require("fs").appendFileSync(${JSON.stringify(log)}, JSON.stringify(process.argv.slice(1)) + "\\n")' -- "$@"
`);
  chmodSync(script, 0o755);
  return {
    dir,
    script,
    setDelay: (ms) => writeFileSync(join(dir, 'delay'), String(ms / 1000)),
    calls: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) : []),
  };
}

describe('quiz files, game pages and Word documents', () => {
  let app;
  // Kept alive as its windows would keep it: the stand-alone page's test opens a
  // browser of its own and asks the program nothing meanwhile, which on a loaded
  // machine can take longer than the idle shutdown allows.
  before(async () => { app = await startApp({ keepAlive: true }); });
  after(async () => { await app?.stop(); });

  it('refuses undecodable bodies on every route that reads one, and writes, opens and starts nothing', async () => {
    // First in this copy: the output folder does not exist yet.
    const cases = [
      ['/api/itemfile', ''],
      ['/api/itemfile', 'not json'],
      ['/api/itemfile', '[{"name":"x"}]'],
      ['/api/itemfile', '{"name":5,"data":{}}'],
      ['/api/export', '{"name":["x"],"data":{}}'],
      ['/api/export', '{"name":"x","data":'],
      ['/api/play', 'nope'],
      ['/api/play', '"text"'],
      ['/api/print', '{"data":{},"parts":"guide"}'],
      ['/api/print', '{"data":{},"parts":["guide",1]}'],
      ['/api/docx', '{"name":"x","doc":{"blocks":"x"}}'],
      ['/api/docx', '{"name":"x","doc":{"title":7}}'],
      ['/api/docx', '{"name":"x","doc":[]}'],
      ['/api/docx', '{"name":false,"doc":{}}'],
      // Nested far deeper than any real document: refused, and the process serves on.
      ['/api/docx', `{"name":"x","doc":${'['.repeat(300_000)}${']'.repeat(300_000)}}`],
      ['/api/print', `{"data":{},"parts":[${'['.repeat(300_000)}${']'.repeat(300_000)}]}`],
    ];
    for (const [route, body] of cases) {
      const r = await app.api(route, body);
      assert.equal(r.status, 400, `${route} ${body}: ${r.text}`);
      assert.deepEqual(r.json(), { error: INVALID_DATA }, `${route} ${body}`);
    }
    await sleep(500);  // windows open on tasks of their own
    assert.equal(existsSync(outDir(app)), false, 'the output folder was asked for');
    assert.deepEqual(app.calls('open'), []);
    assert.deepEqual([...windowCalls(app, '/play'), ...windowCalls(app, '/kit')], []);
  });

  it('writes the quiz file as the data text came, names it from the title or the display name, and shows its folder', async () => {
    const data = `{ "title" : "${TITLE}",\n  "n": 1.50, "note": "</script>\u2028 __TOKEN__",\n` +
      `  "_summary":"3", "_app":{"id":"VelmoraQuiz","v":"1.0.0"} }`;
    const cases = [
      [TITLE, `${TITLE}.quiz`],
      ['', 'Zelfira.quiz'],
      ['', 'Zelfira (2).quiz'],
      ['  \t ', 'Zelfira (3).quiz'],
      [` ${TITLE2}: a/b?. `, `${TITLE2} a b.quiz`],
      [TITLE, `${TITLE} (2).quiz`],
    ];
    for (const [name, file] of cases) {
      const answer = await ok(app.api('/api/itemfile', `{"name":${JSON.stringify(name)},"data":${data}}`));
      assert.deepEqual(answer, { path: join(outDir(app), file) }, JSON.stringify(name));
      assert.equal(readFileSync(answer.path, 'utf8'), data);
      assert.equal(statSync(answer.path).mode & 0o777, 0o644);
    }
    // Each write shows the folder: xdg-open gets the folder, and only it.
    await app.waitFor(() => app.calls('open').length >= cases.length);
    assert.deepEqual(app.calls('open'), cases.map(() => [outDir(app)]));
  });

  it('exports a stand-alone game page that runs from disk with the data as it came, under numbered names', async () => {
    const Core = loadCore();
    const quiz = { title: TITLE, teams: [{ name: 'a' }, { name: 'b' }], cats: [{ name: 'c', qs: [{ q: 'q?', a: 'a' }] }] };
    const plain = Core.pack(quiz);
    // Extra members that must reach the page script unharmed and unchanged.
    const tricky = { ...plain, note: '</script><script>window.broken=1</script><!-- \u2028\u2029 __TOKEN__ __DATA__' };
    const before = app.calls('open').length;

    const first = await ok(app.api('/api/export', { name: TITLE, data: plain }));
    const second = await ok(app.api('/api/export', { name: TITLE, data: tricky }));
    assert.equal(first.path, join(outDir(app), `${TITLE} - ${GAME_WORD}.html`));
    assert.equal(second.path, join(outDir(app), `${TITLE} - ${GAME_WORD} (2).html`));
    await app.waitFor(() => app.calls('open').length >= before + 2);
    assert.deepEqual(app.calls('open').slice(before), [[outDir(app)], [outDir(app)]]);

    const page = readFileSync(first.path, 'utf8');
    assert.deepEqual(page.match(/__[A-Z]+__/g), null, 'a placeholder was left');
    const scripts = page.match(/<script[ >]/g).length; // the page's own; quiz data must add none
    assert.ok(app.token.length === 48 && !page.includes(app.token), 'the page holds the token');
    assert.equal(gameData(page), JSON.stringify(plain));

    const trickyPage = readFileSync(second.path, 'utf8');
    assert.ok(!trickyPage.includes(app.token));
    assert.ok(!/[\u2028\u2029]/.test(trickyPage), 'a raw line or paragraph separator in the page');
    assert.ok(!gameData(trickyPage).includes('<'), 'a "<" left as it is in the page script');

    const { launch } = await import('../browser/chromium.mjs');
    const browser = await launch();
    try {
      for (const [path, sent] of [[first.path, plain], [second.path, tricky]]) {
        const tab = await browser.newPage();
        const errors = [];
        tab.on('pageerror', (e) => errors.push(String(e)));
        await tab.goto(pathToFileURL(path).href);
        const seen = await tab.evaluate(() => ({
          title: document.title,
          heading: document.getElementById('ttl').textContent,
          data: JSON.parse(document.getElementById('quizData').textContent),
          scripts: document.scripts.length,
          broken: window.broken ?? null,
        }));
        assert.deepEqual(errors, [], basename(path));
        assert.deepEqual(seen, { title: `${TITLE} | Velmora`, heading: TITLE, data: sent, scripts, broken: null }, basename(path));
        await tab.close();
      }
    } finally {
      await browser.close();
    }
  });

  it('writes the Word document, opens the file itself, and numbers a second save', async () => {
    const doc = {
      title: `${TITLE} & co`,
      credit: 'credit line',
      blocks: [{ t: 'h1', runs: [{ text: TITLE2 }] }, { t: 'p', runs: [{ text: 'a < b', b: true }] }],
    };
    const before = app.calls('open').length;
    const first = await ok(app.api('/api/docx', { name: TITLE, doc }));
    const second = await ok(app.api('/api/docx', { name: TITLE, doc }));
    assert.equal(first.path, join(outDir(app), `${TITLE}.docx`));
    assert.equal(second.path, join(outDir(app), `${TITLE} (2).docx`));
    await app.waitFor(() => app.calls('open').length >= before + 2);
    // The stub records its calls in the order they got going, not in the order made.
    assert.deepEqual(app.calls('open').slice(before).sort(), [[first.path], [second.path]].sort());

    const entries = readZip(readFileSync(first.path));
    assert.equal(entries[0].name, '[Content_Types].xml');
    assert.equal(entries[0].local, 0, 'the first entry is not first in the file');
    const part = (name) => entries.find((e) => e.name === name)?.text() ?? '';
    assert.ok(part('word/document.xml').includes(TITLE2));
    assert.ok(part('word/document.xml').includes('a &lt; b'));
    assert.ok(part('docProps/core.xml').includes(`${TITLE} &amp; co`));
    assert.ok(part('word/footer1.xml').includes('credit line'));

    // Pictures named in the picture store come from it; a name it lacks, and bytes that are no picture, are left out.
    const png = makePNG(7, 5);
    const { name } = await ok(app.api('/api/picture', { data: pngAddress(png) }));
    const picDoc = { blocks: [{ t: 'p', runs: [{ img: name, w: 40 }, { img: `pictures/${'1'.repeat(64)}.png` },
      { img: pngAddress(Buffer.from('no picture')) }, { img: jpegAddress(makeJPEG()) }] }] };
    const media = readZip(readFileSync((await ok(app.api('/api/docx', { name: 'pics', doc: picDoc }))).path))
      .filter((e) => e.name.startsWith('word/media/'));
    assert.deepEqual(media.map((e) => e.name), ['word/media/pic1.png', 'word/media/pic2.jpg']);
    assert.deepEqual(media[0].bytes(), png);

    // Text cut by UTF-16 units keeps half an emoji, which JSON.stringify sends as a lone escape.
    const cut = await ok(app.api('/api/docx', { name: 'cut', doc: { title: 'ab😀'.slice(0, 3), blocks: [] } }));
    const core = readZip(readFileSync(cut.path)).find((e) => e.name === 'docProps/core.xml').text();
    assert.ok(core.includes('<dc:title>ab\uFFFD</dc:title>'), core);
  });
});

describe('game and kit windows', () => {
  let app;
  let slow;
  before(async () => {
    slow = slowBrowser();
    app = await startApp({ browser: slow.script });
  });
  after(async () => {
    await app?.stop();
    rmSync(slow.dir, { recursive: true, force: true });
  });

  it('answer at once and open the window on a job of its own, at the window size of each', async () => {
    slow.setDelay(6000);
    const routes = [
      ['/api/play', { data: { title: TITLE } }, '/play?job=', '1280,800'],
      ['/api/print', { data: { title: TITLE }, parts: ['guide'] }, '/kit?auto=1&job=', '1000,800'],
    ];
    for (const [route, body, path, size] of routes) {
      const before = slow.calls().filter((c) => c[0].includes(path)).length;
      const t0 = Date.now();
      const r = await app.api(route, body);
      const took = Date.now() - t0;
      assert.equal(r.status, 200);
      assert.equal(r.text, '{"ok":true}\n');
      assert.ok(took < 4500, `${route} waited ${took} ms for the window`);
      await ok(app.api(route, body));
      const calls = await app.waitFor(() => {
        const c = slow.calls().filter((args) => args[0].includes(path));
        return c.length >= before + 2 && c;
      }, 15000);
      const prefix = `--app=http://127.0.0.1:${app.port}${path}`;
      const ids = calls.slice(before).map((args) => {
        assert.ok(args[0].startsWith(prefix), args[0]);
        assert.ok(args.includes(`--window-size=${size}`), args.join(' '));
        return args[0].slice(prefix.length);
      });
      for (const id of ids) assert.match(id, ID);
      assert.notEqual(ids[0], ids[1], 'two windows share a job');
    }
    slow.setDelay(0);
  });

  // Opens a window through `route` and gives the job identifier it got.
  async function openJob(route, body) {
    const path = route === '/api/play' ? '/play?job=' : '/kit?auto=1&job=';
    const before = slow.calls().filter((args) => args[0].includes(path)).length;
    await ok(app.api(route, body));
    const calls = await app.waitFor(() => {
      const c = slow.calls().filter((args) => args[0].includes(path));
      return c.length > before && c;
    }, 8000);
    return calls[before][0].split('job=')[1];
  }

  it('serve the job\'s data as it came and its parts, on every reload and by any method', async () => {
    const data = `{ "title" : "${TITLE}",\n  "n": 1.50, "list": [ 1 , 2 ] }`;
    const tricky = JSON.stringify({ title: TITLE2, note: '</script><b>\u2028\u2029' });

    const playId = await openJob('/api/play', `{"data":${data}}`);
    const pages = [];
    for (const method of ['GET', 'GET', 'POST', 'PUT']) {
      // Asked as the browser asks: a job's page is made per job and goes out as it is.
      const r = await app.request(`/play?job=${playId}`, { method, token: null, headers: { 'Accept-Encoding': 'gzip, deflate, br, zstd' } });
      assert.equal(r.status, 200, `${method}: ${r.text}`);
      assert.match(r.headers['content-type'], /^text\/html/);
      assert.equal(r.headers['content-encoding'], undefined);
      pages.push(r.text);
    }
    // The first value of `job` counts.
    pages.push((await app.request(`/play?job=${playId}&job=0123456789abcdef0123`, { token: null })).text);
    assert.equal(gameData(pages[0]), data);
    for (const p of pages) assert.equal(p, pages[0], 'a reload got another page');

    const kitId = await openJob('/api/print', `{"data":${tricky},"parts":["guide","cards","</script>"]}`);
    const kit = (await app.request(`/kit?job=${kitId}`, { token: null })).text;
    const shown = scriptValue(kit, 'DATA');
    assert.ok(!shown.includes('<') && !/[\u2028\u2029]/.test(shown), shown);
    assert.deepEqual(JSON.parse(shown), JSON.parse(tricky));
    const parts = scriptValue(kit, 'PARTS');
    assert.ok(!parts.includes('<'), parts);
    assert.deepEqual(JSON.parse(parts), ['guide', 'cards', '</script>']);
    assert.equal((await app.request(`/kit?auto=1&job=${kitId}`, { token: null })).text, kit);

    const noParts = await openJob('/api/print', { data: { title: TITLE } });
    assert.equal(scriptValue((await app.request(`/kit?job=${noParts}`, { token: null })).text, 'PARTS'), 'null');
    // A play job has no parts either, and the kit route serves any job.
    assert.equal(scriptValue((await app.request(`/kit?job=${playId}`, { token: null })).text, 'PARTS'), 'null');
  });

  it('answer 404 with the Hebrew text for a job the table does not hold', async () => {
    const known = await openJob('/api/play', { data: { title: TITLE } });
    for (const path of [
      '/play?job=0123456789abcdef0123',
      `/play?job=${known.toUpperCase()}`,
      `/play?job=${known}0`,
      `/play?job=0123456789abcdef0123&job=${known}`,
      '/play',
      '/play?job=',
      '/kit?job=0123456789abcdef0123',
      '/kit?auto=1',
      `/kit?jobs=${known}`,
    ]) {
      const r = await app.request(path, { token: null });
      assert.equal(r.status, 404, path);
      assert.equal(r.text, `${WINDOW_GONE}\n`, path);
      assert.match(r.headers['content-type'], /^text\/plain; charset=utf-8/, path);
    }
  });
});

describe('game and kit windows without a browser', () => {
  it('open in the default browser through xdg-open, one address each', async () => {
    const app = await startApp({ browser: 'none' });
    try {
      await app.waitFor(() => app.calls('open').length >= 1);  // the editor's own window
      await ok(app.api('/api/play', { data: { title: TITLE } }));
      await ok(app.api('/api/print', { data: { title: TITLE }, parts: ['guide'] }));
      const calls = await app.waitFor(() => app.calls('open').length >= 3 && app.calls('open'));
      const base = `http://127.0.0.1:${app.port}`;
      const rest = calls.slice(1).map(([address]) => address.replace(/job=[0-9a-f]{20}$/, 'job=ID')).sort();
      assert.deepEqual(rest, [`${base}/kit?auto=1&job=ID`, `${base}/play?job=ID`]);
      for (const c of calls) assert.equal(c.length, 1, JSON.stringify(c));
    } finally {
      await app.stop();
    }
  });
});

describe('the output folder', () => {
  it('is created when missing and shown in the file explorer', async () => {
    const app = await startApp();
    try {
      assert.equal(existsSync(outDir(app)), false);
      assert.equal((await app.api('/api/folder', '')).text, '{"ok":true}\n');
      assert.ok(statSync(outDir(app)).isDirectory());
      await app.waitFor(() => app.calls('open').length > 0);
      assert.deepEqual(app.calls('open'), [[outDir(app)]]);
    } finally {
      await app.stop();
    }
  });

  it('follows the Documents folder of user-dirs.dirs, and answers ok when xdg-open is missing', async () => {
    const home = mkdtempSync(join(tmpdir(), 'zelfira-home-'));
    mkdirSync(join(home, '.config'));
    writeFileSync(join(home, '.config', 'user-dirs.dirs'), '# written by a test\nXDG_DOCUMENTS_DIR="$HOME/Old"\nXDG_DOCUMENTS_DIR="$HOME/Papers"\r\n');
    const app = await startApp({ home, env: { PATH: join(home, 'no-programs-here') } });
    try {
      const r = await app.api('/api/folder');  // GET
      assert.equal(r.status, 200);
      assert.equal(r.text, '{"ok":true}\n');
      assert.ok(statSync(join(home, 'Papers', FOLDER)).isDirectory());
      assert.equal(existsSync(join(home, 'Documents')), false);
      assert.equal(existsSync(join(home, 'Old')), false, 'the last setting counts, as in the shell');
    } finally {
      await app.stop();
      rmSync(home, { recursive: true, force: true });
    }
  });
});

describe('failed writes', () => {
  it('answer the saving errors of each route and open nothing', async () => {
    const home = mkdtempSync(join(tmpdir(), 'zelfira-home-'));
    // A file where the output folder belongs: nothing can be written into it.
    mkdirSync(join(home, 'Documents'));
    writeFileSync(join(home, 'Documents', FOLDER), 'in the way');
    const app = await startApp({ home });
    try {
      for (const [route, body, error] of [
        ['/api/itemfile', { name: TITLE, data: { title: TITLE } }, SAVING_FAILED],
        ['/api/export', { name: TITLE, data: { title: TITLE } }, SAVING_FAILED],
        ['/api/docx', { name: TITLE, doc: { title: TITLE, blocks: [] } }, WORD_FAILED],
      ]) {
        const r = await app.api(route, body);
        assert.equal(r.status, 400, `${route}: ${r.text}`);
        assert.deepEqual(r.json(), { error }, route);
      }
      await sleep(300);
      assert.deepEqual(app.calls('open'), []);
      assert.equal(readFileSync(join(home, 'Documents', FOLDER), 'utf8'), 'in the way');
    } finally {
      await app.stop();
      rmSync(home, { recursive: true, force: true });
    }
  });
});

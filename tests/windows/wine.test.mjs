// The Windows program under Wine, in a fresh Wine prefix, reached from Linux
// over the loopback interface: the editor page, the library and the draft
// under the Wine user's AppData, quiz files and Word documents in the Hebrew
// output folder under Documents, PDF files and windows through a stand-in
// put where Edge is looked for, a second start handing over to the first,
// and the end through "/api/quit".
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import net from 'node:net';
import { rawHttp, freePort, waitFor } from '../process/harness.mjs';
import { FOLDER, TITLE, TITLE2, PDF_NO_EDGE, PDF_FAILED_WINDOWS } from '../process/texts.mjs';

const source = process.env.ZELFIRA_SOURCE;
const build = process.env.ZELFIRA_WINDOWS_BUILD;
const wineTest = join(source, 'tools/wine-test');
const prefix = mkdtempSync(join(tmpdir(), 'zelfira-wine-'));
const ID = '[0-9a-f]{20}';

const quiz = {
  title: TITLE,
  teams: [{ name: 'a' }, { name: 'b' }],
  cats: [{ name: TITLE2, qs: [{ q: 'q?', a: 'a' }] }],
};
const data = JSON.stringify(quiz);

// Starts zelfira.exe in the prefix on the port; `exited` gives its exit code.
function startCopy(port) {
  const child = spawn(wineTest, ['run', prefix, join(build, 'zelfira.exe')], {
    env: { ...process.env, ZELFIRA_PORT: String(port), ZELFIRA_SITE_HOME: 'https://127.0.0.1:9/' },
    stdio: 'ignore',
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  return { child, exited };
}

// The Linux path of a path in the prefix's drive C.
function unixPath(windowsPath) {
  assert.match(windowsPath, /^C:\\/i, windowsPath);
  return join(prefix, 'drive_c', ...windowsPath.slice(3).split(/[\\/]/));
}

// Resolves with `promise` or rejects after `ms`.
function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

describe('the Windows program under Wine', () => {
  let port, first, token, user, home, edgeFolder;
  const request = (path, body) =>
    rawHttp(port, path, body === undefined
      ? { headers: { 'X-Token': token } }
      : { method: 'POST', body: typeof body === 'string' ? body : JSON.stringify(body), headers: { 'X-Token': token } });
  const ok = async (path, body) => {
    const r = await request(path, body);
    assert.equal(r.status, 200, `${path}: ${r.text}`);
    return r.json();
  };
  const outputFolder = () => join(home, 'Documents', FOLDER);
  // The stand-in's argument lists so far.
  const calls = () => {
    const log = join(edgeFolder, 'calls.log');
    // Each argument ends with a NUL, each call with a newline after it.
    return existsSync(log) ? readFileSync(log, 'utf8').split('\0\n').filter(Boolean).map((l) => l.split('\0')) : [];
  };
  const nextCall = async (before) => (await waitFor(() => calls().length > before && calls(), 30000))[before];

  // The local folder, as the program gives it to the browser: it joins the
  // names of its own folders with "/", which Windows and the browser read as
  // "\\".
  const local = () => `C:\\users\\${user}\\AppData\\Local/VelmoraQuiz`;
  const windowArgs = (width, height) => [
    `--user-data-dir=${local()}/window`, '--no-first-run', '--no-default-browser-check',
    '--disable-features=Translate', '--autoplay-policy=no-user-gesture-required', `--window-size=${width},${height}`,
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];

  before(async () => {
    execFileSync(wineTest, ['start', prefix], { stdio: 'ignore', timeout: 240000 });
    user = readdirSync(join(prefix, 'drive_c/users')).find((name) => name !== 'Public');
    home = join(prefix, 'drive_c/users', user);
    edgeFolder = join(home, 'AppData/Local/Microsoft/Edge/Application');
    port = await freePort();
  });

  after(() => {
    if (first?.child.exitCode === null) first.child.kill('SIGKILL');
    execFileSync(wineTest, ['stop', prefix], { stdio: 'ignore', timeout: 120000 });
    rmSync(prefix, { recursive: true, force: true });
  });

  it('serves the editor page to Linux over the loopback interface', async () => {
    first = startCopy(port);
    const page = await waitFor(async () => {
      if (first.child.exitCode !== null) throw new Error('zelfira.exe ended before serving');
      const r = await rawHttp(port, '/', { timeout: 5000 });
      return r.status === 200 && r;
    }, 90000, 200);
    assert.match(page.text, /<html[^>]* data-app="VelmoraQuiz" data-version="1\.0\.0"/);
    token = /var TOKEN = "([0-9a-f]{48})"/.exec(page.text)?.[1];
    assert.ok(token, 'the page carries the token');
    const state = await ok('/api/state');
    assert.equal(state.folder, FOLDER);
    assert.equal(state.version, '1.0.0');
    assert.deepEqual(state.saved, []);
  });

  it("keeps the library and the draft under the Wine user's roaming AppData", async () => {
    const { id } = await ok('/api/save', `{"id":"","data":${data}}`);
    assert.match(id, new RegExp(`^${ID}$`));
    const config = join(home, 'AppData/Roaming/VelmoraQuiz');
    assert.equal(readFileSync(join(config, 'saved', `${id}.json`), 'utf8'), data);
    assert.deepEqual(await ok('/api/load', { id }), quiz);
    assert.deepEqual((await ok('/api/saved')).map((item) => [item.id, item.title]), [[id, TITLE]]);
    await ok('/api/draft', data);
    assert.equal(readFileSync(join(config, 'draft.json'), 'utf8'), data);
    assert.deepEqual((await ok('/api/state')).draft, quiz);
    assert.deepEqual(readdirSync(join(config, 'saved')), [`${id}.json`], 'no temporary file is left');
  });

  it('writes quiz files and Word documents into the Hebrew output folder under Documents', async () => {
    const quizFile = await ok('/api/itemfile', `{"name":${JSON.stringify(TITLE)},"data":${data}}`);
    const documents = `C:\\users\\${user}\\Documents`;
    assert.equal(quizFile.path.toLowerCase(), `${documents}/${FOLDER}/${TITLE}.quiz`.toLowerCase());
    assert.equal(readFileSync(unixPath(quizFile.path), 'utf8'), data);

    const doc = { title: TITLE2, credit: 'credit', blocks: [{ t: 'h1', runs: [{ text: TITLE }] }] };
    const word = await ok('/api/docx', { name: TITLE2, doc });
    assert.equal(word.path.toLowerCase(), `${documents}/${FOLDER}/${TITLE2}.docx`.toLowerCase());
    assert.equal(readFileSync(unixPath(word.path)).subarray(0, 4).toString('latin1'), 'PK\x03\x04');
    assert.deepEqual(readdirSync(outputFolder()).sort(), [`${TITLE}.quiz`, `${TITLE2}.docx`].sort());
  });

  it('looks for Edge in its places; with it there, opens windows and prints PDF files through it', async () => {
    const noEdge = await request('/api/pdf', { name: 'no edge', data: quiz, parts: ['guide'] });
    assert.equal(noEdge.status, 400);
    assert.deepEqual(noEdge.json(), { error: PDF_NO_EDGE });

    mkdirSync(edgeFolder, { recursive: true });
    copyFileSync(join(build, 'edge_stand_in.exe'), join(edgeFolder, 'msedge.exe'));
    const address = `http://127.0.0.1:${port}`;
    await ok('/api/play', `{"data":${data}}`);
    const [app, ...rest] = await nextCall(0);
    assert.match(app, new RegExp(`^--app=${address}/play\\?job=${ID}$`));
    assert.deepEqual(rest, windowArgs(1280, 800));
    const { pathname, search } = new URL(app.slice('--app='.length));
    const game = await rawHttp(port, pathname + search);
    assert.equal(game.status, 200);
    assert.ok(game.text.includes(JSON.stringify(TITLE2).slice(1, -1)), 'the game page carries the quiz');

    const pdf = await ok('/api/pdf', { name: TITLE, data: quiz, parts: ['guide', 'cards'] });
    assert.equal(pdf.path.toLowerCase(), `C:\\users\\${user}\\Documents/${FOLDER}/${TITLE}.pdf`.toLowerCase());
    const printed = await nextCall(1);
    assert.deepEqual(printed.slice(0, -1), [
      '--headless=new', '--disable-gpu', '--no-first-run', '--no-pdf-header-footer', `--user-data-dir=${local()}/print`,
      '--run-all-compositor-stages-before-draw', '--virtual-time-budget=8000', `--print-to-pdf=${pdf.path}.part.pdf`,
    ]);
    assert.match(printed.at(-1), new RegExp(`^${address}/kit\\?job=${ID}$`));
    assert.equal(readFileSync(unixPath(pdf.path)).subarray(0, 5).toString('latin1'), '%PDF-');

    // A browser that leaves an empty file: the error names the Windows way
    // around, and nothing is left behind.
    const failed = await request('/api/pdf', { name: 'empty', data: quiz, parts: ['guide'] });
    assert.equal(failed.status, 400);
    assert.deepEqual(failed.json(), { error: PDF_FAILED_WINDOWS });
    assert.deepEqual(readdirSync(outputFolder()).sort(), [`${TITLE}.quiz`, `${TITLE2}.docx`, `${TITLE}.pdf`].sort());
  });

  it('hands a second start over to the first, which gets one more editor window', async () => {
    const before = calls().length;
    const second = startCopy(port);
    assert.equal(await within(second.exited, 90000, 'the second start ending'), 0);
    assert.deepEqual(await nextCall(before), [`--app=http://127.0.0.1:${port}/`, ...windowArgs(1400, 900)]);
    const page = await rawHttp(port, '/');
    assert.ok(page.text.includes(`var TOKEN = "${token}"`), 'the first copy serves on');
  });

  it('ends through "/api/quit" with exit code 0 and lets the port go', async () => {
    assert.deepEqual(await ok('/api/quit', '{}'), { ok: true });
    assert.equal(await within(first.exited, 30000, 'zelfira.exe ending'), 0);
    const refused = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1');
      socket.on('connect', () => { socket.destroy(); resolve(false); });
      socket.on('error', () => resolve(true));
    });
    assert.ok(refused, 'nothing listens on the port any more');
  });
});

// Quiz files given to the program as arguments (a double click on a ".quiz"
// file): a fresh start opens an editor window on each, a second start hands
// them to the running copy, and the windows fetch the bytes the process read.
// The process never judges the bytes: a file that is not a quiz, or that
// cannot be read, reaches the window as it is (or as nothing), and the page
// refuses it (tests/browser/open.test.mjs).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, startFakeServer, waitFor, sleep } from './harness.mjs';

const QUIZ = Buffer.from('\ufeff' + JSON.stringify({ title: 'חידון מקובץ', cats: [{ name: 'א', qs: [{ q: 'שאלה?', a: 'כן' }] }] }));
const NOT_JSON = Buffer.from([0x7b, 0xff, 0xfe, 0x00, 0x0a, 0xd7]); // broken UTF-8 goes through untouched

let dir;
const files = {};
before(() => {
  dir = mkdtempSync(join(tmpdir(), 'zelfira-files-'));
  files.quiz = join(dir, 'חידון ראשון.quiz');
  files.bytes = join(dir, 'notes.quiz');
  files.missing = join(dir, 'gone.quiz');
  files.folder = join(dir, 'folder.quiz');
  writeFileSync(files.quiz, QUIZ);
  writeFileSync(files.bytes, NOT_JSON);
  mkdirSync(files.folder);
});
after(() => rmSync(dir, { recursive: true, force: true }));

// The job of an editor window opened on a file, from the browser's --app= argument.
function fileJob(app, call) {
  const m = new RegExp(`^--app=http://127\\.0\\.0\\.1:${app.port}/\\?file=([0-9a-f]{20})$`).exec(call[0]);
  assert.ok(m, `window address: ${call[0]}`);
  return m[1];
}

// What the windows opened so far get for their files, sorted (the windows
// open side by side, in no fixed order).
async function fetchedFiles(app) {
  const bodies = [];
  for (const call of app.calls('browser')) {
    const r = await app.request('/file?job=' + fileJob(app, call), { token: null });
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-type'], 'application/octet-stream');
    assert.equal(r.headers['cache-control'], 'no-store');
    bodies.push(r.body.toString('hex'));
  }
  return bodies.sort();
}
const hexes = (...buffers) => buffers.map((b) => b.toString('hex')).sort();

describe('quiz files given as arguments', { concurrency: true }, () => {
  it('a fresh start opens an editor window on each file in place of the plain one, and writes nothing', async () => {
    const app = await startApp({ args: [files.quiz, files.bytes, files.missing, files.folder] });
    try {
      await waitFor(() => app.calls('browser').length === 4);
      assert.deepEqual(await fetchedFiles(app), hexes(QUIZ, NOT_JSON, Buffer.alloc(0), Buffer.alloc(0)));
      // Each window may be reloaded or fetch again; the bytes stay.
      assert.deepEqual(await fetchedFiles(app), hexes(QUIZ, NOT_JSON, Buffer.alloc(0), Buffer.alloc(0)));
      for (const path of ['/file', '/file?job=' + '0'.repeat(20), '/file?job=../draft.json']) {
        assert.equal((await app.request(path)).status, 404, path);
      }
      await sleep(300);
      assert.equal(app.calls('browser').length, 4, 'no plain editor window besides');
      assert.ok(!existsSync(join(app.home, '.config', 'VelmoraQuiz', 'draft.json')), 'the draft is left alone');
    } finally {
      await app.stop();
    }
  });

  it('a second start hands its files to the running copy, which opens the windows, and ends at once', async () => {
    const first = await startApp();
    let second;
    try {
      await waitFor(() => first.calls('browser').length === 1);
      const plain = first.calls('browser')[0];
      second = await startApp({ port: first.port, home: first.home, wait: false, args: [files.quiz, files.missing] });
      const code = await Promise.race([second.exited, sleep(8000).then(() => 'still running')]);
      assert.equal(code, 0);
      await waitFor(() => first.calls('browser').length === 3);
      const opened = first.calls('browser').filter((c) => c[0] !== plain[0]);
      assert.equal(opened.length, 2);
      assert.deepEqual(opened[0].slice(1), plain.slice(1), 'an editor window as any other');
      const bodies = [];
      for (const call of opened) bodies.push((await first.request('/file?job=' + fileJob(first, call))).body.toString('hex'));
      assert.deepEqual(bodies.sort(), hexes(QUIZ, Buffer.alloc(0)));
      assert.deepEqual(second.calls('browser'), [], 'the second start opened nothing itself');
    } finally {
      await second?.stop();
      await first.stop();
    }
  });

  it('"/api/open" opens a window on the bytes posted with the token, and on nothing without it', async () => {
    const app = await startApp();
    try {
      await waitFor(() => app.calls('browser').length === 1);
      const refused = await app.request('/api/open', { method: 'POST', body: QUIZ, token: 'f'.repeat(48) });
      assert.equal(refused.status, 403);
      const taken = await app.request('/api/open', { method: 'POST', body: NOT_JSON });
      assert.equal(taken.status, 200);
      assert.equal(taken.text, '{"ok":true}\n');
      await waitFor(() => app.calls('browser').length === 2);
      const r = await app.request('/file?job=' + fileJob(app, app.calls('browser')[1]));
      assert.deepEqual(r.body, NOT_JSON);
    } finally {
      await app.stop();
    }
  });

  it('a copy of the same version that does not take a file still gets its editor window', async () => {
    // A running copy as an earlier build of the same version answers: its page, and no "/api/open".
    const copy = await startFakeServer((req, res) => {
      if (req.url === '/') {
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' })
          .end(`<html data-app="VelmoraQuiz" data-version="1.0.0"><script>var TOKEN = "${'a'.repeat(48)}";</script></html>`);
      } else {
        res.writeHead(404).end('404 page not found\n');
      }
    });
    let second;
    try {
      second = await startApp({ port: copy.port, wait: false, args: [files.quiz] });
      assert.equal(await Promise.race([second.exited, sleep(8000).then(() => 'still running')]), 0);
      const posted = copy.requests.find((r) => r.url === '/api/open');
      assert.ok(posted, 'the file was offered');
      assert.equal(posted.method, 'POST');
      assert.equal(posted.headers['x-token'], 'a'.repeat(48));
      assert.deepEqual(Buffer.from(posted.body), QUIZ);
      await waitFor(() => second.calls('browser').length);
      assert.equal(second.calls('browser')[0][0], `--app=http://127.0.0.1:${copy.port}/`);
    } finally {
      await second?.stop();
      await copy.close();
    }
  });
});

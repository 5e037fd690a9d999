// "/api/pdf": the kit page of a new job printed by the headless browser into
// a temporary file that is checked and renamed into the output folder. A
// stand-in browser that writes what it is told shows the argument list, the
// checks on the file, one print at a time, the busy hold and the time limit;
// the real browser shows that the page's text reaches an A4 PDF.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  readFileSync, writeFileSync, readdirSync, existsSync, mkdtempSync, chmodSync, rmSync, statSync,
} from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, sleep } from './harness.mjs';
import { INVALID_DATA, PDF_NO_BROWSER, PDF_FAILED, FOLDER, TITLE } from './texts.mjs';

const ID = /^[0-9a-f]{20}$/;

const outDir = (app) => join(app.home, 'Documents', FOLDER);
const listOut = (app) => (existsSync(outDir(app)) ? readdirSync(outDir(app)).sort() : []);

// POSTs a body (a text goes as it is) and waits as long as a print may take.
function postPdf(app, body, timeout = 60_000) {
  return app.request('/api/pdf', {
    method: 'POST',
    body: typeof body === 'string' ? body : JSON.stringify(body),
    headers: { 'Content-Type': 'application/json' },
    timeout,
  });
}

// The text between `var NAME = ` and the `;` that ends its line in a page.
function scriptValue(html, name) {
  const from = html.indexOf(`var ${name} = `) + `var ${name} = `.length;
  return html.slice(from, html.indexOf(';\n', from));
}

// A stand-in headless browser. Called without --print-to-pdf= (a window) it
// ends at once. Otherwise it reads the kit page at the address it was given,
// then does what mode.json says, and records each run (arguments, times, the
// page, whether another run was going on) in runs.log:
//   size      bytes to write to the --print-to-pdf= file (default 2000)
//   write     false: write no file
//   sleep     ms to wait before writing
//   squat     first put another file at the final name
//   dirAtTarget  first put a folder with a file in it at the final name
//   hang      start a child that lingers, and end only after 200 s
const STUB = String.raw`
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const dir = __dirname;
const args = process.argv.slice(2);
const out = args.find((a) => a.startsWith('--print-to-pdf='));
if (!out) process.exit(0);
const temp = out.slice('--print-to-pdf='.length);
const target = temp.endsWith('.part.pdf') ? temp.slice(0, -'.part.pdf'.length) : temp + '.target';
let mode = {};
try { mode = JSON.parse(fs.readFileSync(path.join(dir, 'mode.json'), 'utf8')); } catch {}
const run = { args, pid: process.pid, start: Date.now(), overlap: false };
try { fs.mkdirSync(path.join(dir, 'running')); } catch { run.overlap = true; }
const record = () => fs.appendFileSync(path.join(dir, 'runs.log'), JSON.stringify({ ...run, end: Date.now() }) + '\n');
(async () => {
  if (mode.hang) {
    // Both end by themselves well after the limit, should a failed test leave them.
    run.child = spawn('sleep', ['200'], { stdio: 'ignore' }).pid;
    record();
    setTimeout(() => {}, 200000);
    return;
  }
  run.page = await (await fetch(args[args.length - 1])).text();
  if (mode.sleep) await new Promise((r) => setTimeout(r, mode.sleep));
  if (mode.squat) fs.writeFileSync(target, 'squatter');
  if (mode.dirAtTarget) { fs.mkdirSync(target); fs.writeFileSync(path.join(target, 'keep'), ''); }
  if (mode.write !== false) {
    const bytes = Buffer.alloc(mode.size ?? 2000, 0x20);
    bytes.write('%PDF-1.4 printed from ' + args[args.length - 1] + '\n');
    fs.writeFileSync(temp, bytes);
  }
  if (!run.overlap) fs.rmdirSync(path.join(dir, 'running'));
  record();
})();
`;

function pdfStub() {
  const dir = mkdtempSync(join(tmpdir(), 'zelfira-pdfstub-'));
  writeFileSync(join(dir, 'stub.cjs'), STUB);
  const browser = join(dir, 'browser');
  writeFileSync(browser, `#!/bin/sh\nexec '${process.execPath}' '${join(dir, 'stub.cjs')}' "$@"\n`);
  chmodSync(browser, 0o755);
  return {
    browser,
    setMode: (mode) => writeFileSync(join(dir, 'mode.json'), JSON.stringify(mode)),
    runs: () => (existsSync(join(dir, 'runs.log'))
      ? readFileSync(join(dir, 'runs.log'), 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l))
      : []),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

async function withStub(fn) {
  const stub = pdfStub();
  const app = await startApp({ browser: stub.browser });
  try {
    await fn(app, stub);
  } finally {
    await app.stop();
    stub.remove();
  }
}

// Whether a process is there and not a zombie.
function alive(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

const haveChromium = existsSync('/usr/bin/chromium') && existsSync('/usr/bin/pdfinfo') && existsSync('/usr/bin/pdftotext');

// Groups run side by side, so that the two that wait on the clock take no more
// time than the longer of them; within the first group one test at a time.
describe('PDF printing', { concurrency: true }, () => {
  describe('with a stand-in browser', { concurrency: false }, () => {
    it('prints the kit page of a new job through base.pdf.part.pdf into base.pdf, and opens it', () => withStub(async (app, stub) => {
      const data = `{ "title" : "${TITLE}",\n  "n": 1.50 }`;
      const r = await postPdf(app, `{"name":"${TITLE}","data":${data},"parts":["guide","scores"]}`);
      assert.equal(r.status, 200, r.text);
      const target = join(outDir(app), `${TITLE}.pdf`);
      assert.deepEqual(r.json(), { path: target });
      assert.deepEqual(listOut(app), [`${TITLE}.pdf`]);

      const runs = stub.runs();
      assert.equal(runs.length, 1);
      const kitAt = `http://127.0.0.1:${app.port}/kit?job=`;
      const address = runs[0].args.at(-1);
      assert.ok(address.startsWith(kitAt), address);
      assert.match(address.slice(kitAt.length), ID);
      assert.deepEqual(runs[0].args, [
        '--headless=new',
        '--disable-gpu',
        '--no-first-run',
        '--no-pdf-header-footer',
        `--user-data-dir=${join(app.home, '.cache', 'VelmoraQuiz', 'print')}`,
        '--run-all-compositor-stages-before-draw',
        '--virtual-time-budget=8000',
        `--print-to-pdf=${target}.part.pdf`,
        address,
      ]);
      // The page the browser was given holds the job's data as it came and its parts.
      assert.equal(scriptValue(runs[0].page, 'DATA'), data);
      assert.equal(scriptValue(runs[0].page, 'PARTS'), '["guide","scores"]');
      assert.equal(readFileSync(target, 'utf8').split('\n')[0], `%PDF-1.4 printed from ${address}`);
      await app.waitFor(() => app.calls('open').length > 0);
      assert.deepEqual(app.calls('open'), [[target]]);

      // The job stays for a reload; the same name again is numbered.
      assert.equal((await app.request(address.slice(address.indexOf('/kit')), { token: null })).status, 200);
      const again = await postPdf(app, { name: TITLE, data: { title: TITLE } });
      assert.deepEqual(again.json(), { path: join(outDir(app), `${TITLE} (2).pdf`) });
      assert.deepEqual(listOut(app), [`${TITLE} (2).pdf`, `${TITLE}.pdf`]);
    }));

    it('refuses a missing, empty or too small file and removes it; takes 500 bytes', () => withStub(async (app, stub) => {
      for (const mode of [{ write: false }, { size: 0 }, { size: 499 }]) {
        stub.setMode(mode);
        const r = await postPdf(app, { name: '', data: {} });
        assert.equal(r.status, 400, JSON.stringify(mode));
        assert.deepEqual(r.json(), { error: PDF_FAILED }, JSON.stringify(mode));
        assert.deepEqual(listOut(app), [], JSON.stringify(mode));
      }
      const failed = stub.runs();
      assert.equal(failed.length, 3);
      // A failed print leaves its job in the table.
      const address = failed[0].args.at(-1);
      assert.equal((await app.request(address.slice(address.indexOf('/kit')), { token: null })).status, 200);
      stub.setMode({ size: 500 });
      const r = await postPdf(app, { name: '', data: {} });
      assert.equal(r.status, 200, r.text);
      assert.deepEqual(listOut(app), ['Zelfira.pdf']);
      assert.equal(statSync(r.json().path).size, 500);
      await app.waitFor(() => app.calls('open').length > 0);
      assert.deepEqual(app.calls('open'), [[r.json().path]]);
    }));

    it('replaces a file that took the name meanwhile; a failed rename gives the PDF error, the system\'s text on standard error, and keeps the temporary file', () => withStub(async (app, stub) => {
      stub.setMode({ squat: true });
      const taken = await postPdf(app, { name: 'x', data: {} });
      assert.equal(taken.status, 200, taken.text);
      assert.ok(readFileSync(taken.json().path, 'utf8').startsWith('%PDF-1.4 printed from'));

      stub.setMode({ dirAtTarget: true });
      const r = await postPdf(app, { name: 'x', data: {} });
      assert.equal(r.status, 400);
      assert.deepEqual(r.json(), { error: PDF_FAILED });
      await app.waitFor(() => /^zelfira: \/api\/pdf: .*x \(2\)\.pdf: Is a directory$/m.test(app.output));
      assert.deepEqual(listOut(app), ['x (2).pdf', 'x (2).pdf.part.pdf', 'x.pdf']);
      assert.ok(statSync(join(outDir(app), 'x (2).pdf')).isDirectory());
      await app.waitFor(() => app.calls('open').length > 0);
      assert.deepEqual(app.calls('open'), [[taken.json().path]]);
    }));

    it('answers the missing-browser text at once when there is no browser', async () => {
      const app = await startApp({ browser: 'none' });
      try {
        const r = await postPdf(app, { name: TITLE, data: {}, parts: ['guide'] }, 5000);
        assert.equal(r.status, 400);
        assert.deepEqual(r.json(), { error: PDF_NO_BROWSER });
        assert.deepEqual(listOut(app), []);
        await app.waitFor(() => app.calls('open').length > 0);
        // Only the editor window, which falls back to the default browser at start.
        assert.deepEqual(app.calls('open'), [[`http://127.0.0.1:${app.port}/`]]);
      } finally {
        await app.stop();
      }
    });

    it('prints one at a time when two requests come together, each under a name of its own', () => withStub(async (app, stub) => {
      stub.setMode({ sleep: 800 });
      const answers = await Promise.all([1, 2].map(() => postPdf(app, { name: '', data: {} })));
      for (const r of answers) assert.equal(r.status, 200, r.text);
      const paths = answers.map((r) => r.json().path).sort();
      assert.deepEqual(paths, [join(outDir(app), 'Zelfira (2).pdf'), join(outDir(app), 'Zelfira.pdf')]);
      assert.deepEqual(listOut(app), ['Zelfira (2).pdf', 'Zelfira.pdf']);
      assert.notEqual(readFileSync(paths[0], 'utf8'), readFileSync(paths[1], 'utf8'), 'both files from one job');

      const runs = stub.runs().sort((a, b) => a.start - b.start);
      assert.equal(runs.length, 2);
      assert.deepEqual(runs.map((r) => r.overlap), [false, false], 'two browsers on the print profile at once');
      assert.ok(runs[0].end <= runs[1].start, JSON.stringify(runs.map(({ start, end }) => ({ start, end }))));
    }));

  });

  describe('with a stand-in browser, on the clock', { concurrency: true }, () => {
    // About a minute: the idle watcher's own 45 s.
    it('holds the process alive while printing; an undecodable body leaves nothing busy', () => withStub(async (app, stub) => {
      for (const body of ['', 'nope', '[]', '{"name":1}', '{"data":{},"parts":"guide"}', '{"data":{},"parts":[true]}']) {
        const r = await postPdf(app, body);
        assert.equal(r.status, 400, body);
        assert.deepEqual(r.json(), { error: INVALID_DATA }, body);
      }
      assert.equal(existsSync(outDir(app)), false, 'the output folder was asked for');
      assert.deepEqual(stub.runs(), []);

      // No request comes while the browser works for longer than the idle limit.
      stub.setMode({ sleep: 56_000 });
      const t0 = Date.now();
      const r = await postPdf(app, { name: TITLE, data: {} }, 90_000);
      assert.equal(r.status, 200, r.text);
      assert.ok(Date.now() - t0 >= 55_000);
      // Idle for long enough and nothing busy any more (had one of the refused
      // requests left the counter up, it would stay).
      const code = await Promise.race([app.exited, sleep(12_000).then(() => 'still running')]);
      assert.equal(code, 0);
    }));

    // Two minutes: the fixed time limit of a print.
    it('kills the browser and what it started when the time limit passes', () => withStub(async (app, stub) => {
      stub.setMode({ hang: true });
      const t0 = Date.now();
      const r = await postPdf(app, { name: TITLE, data: {} }, 150_000);
      const took = Date.now() - t0;
      assert.equal(r.status, 400, r.text);
      assert.deepEqual(r.json(), { error: PDF_FAILED });
      assert.ok(took >= 119_000 && took < 130_000, `answered after ${took} ms`);
      const [run] = stub.runs();
      await sleep(200);
      try {
        assert.equal(alive(run.pid), false, 'the browser lives on');
        assert.equal(alive(run.child), false, 'a process the browser started lives on');
      } finally {
        for (const pid of [run.pid, run.child]) if (alive(pid)) process.kill(pid, 'SIGKILL');
      }
      assert.deepEqual(listOut(app), []);
    }));
  });

  describe('with the real browser', { skip: !haveChromium && 'chromium or poppler-utils missing' }, () => {
    let app;
    let dir;
    let answer;
    before(async () => {
      // Root needs --no-sandbox, which the program never adds. Window calls
      // (the editor at start) are not passed on: there is no display.
      dir = mkdtempSync(join(tmpdir(), 'zelfira-chromium-'));
      const wrapper = join(dir, 'browser');
      writeFileSync(wrapper, '#!/bin/sh\ncase " $* " in *" --headless=new "*) exec /usr/bin/chromium --no-sandbox "$@";; esac\nexit 0\n');
      chmodSync(wrapper, 0o755);
      app = await startApp({ browser: wrapper });
      answer = await postPdf(app, { name: TITLE, data: { title: TITLE }, parts: ['guide'] }, 130_000);
    });
    after(async () => {
      await app?.stop();
      if (dir) rmSync(dir, { recursive: true, force: true });
    });

    it('writes the kit page with its Hebrew title into the PDF', () => {
      assert.equal(answer.status, 200, answer.text);
      assert.deepEqual(answer.json(), { path: join(outDir(app), `${TITLE}.pdf`) });
      assert.deepEqual(listOut(app), [`${TITLE}.pdf`]);
      const text = execFileSync('pdftotext', ['-enc', 'UTF-8', answer.json().path, '-'], { encoding: 'utf8' })
        .replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');
      assert.ok(text.includes(TITLE), JSON.stringify(text));
    });

    it('prints on A4 paper', () => {
      const info = execFileSync('pdfinfo', [answer.json().path], { encoding: 'utf8' });
      const m = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
      assert.ok(m, info);
      const [w, h] = [Number(m[1]), Number(m[2])];
      assert.ok(Math.abs(w - 594.96) <= 1 && Math.abs(h - 841.92) <= 1, `page of ${w} x ${h} pts`);
    });
  });
});

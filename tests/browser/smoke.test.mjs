// The editor page in Chromium as served by a started program, and the promise
// behind the window switches: a hidden window keeps requesting "/alive" every
// 5 s, so the process does not take it for closed.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { CHROMIUM, ARGS as QUIET, launch } from './chromium.mjs';
import { startApp, waitFor, sleep } from '../process/harness.mjs';


// The switches of the program's windows that keep a hidden window's timers
// running. Playwright adds the same three by default, so tests that are about
// them launch Chromium without Playwright.
const KEEP_TIMERS = ['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows'];

// The command lines of the Chromium browsers Playwright started for this
// process (its children, on Playwright's pipe), as lists of arguments.
function playwrightBrowsers() {
  const out = [];
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const ppid = Number(readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      const argv = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      if (ppid === process.pid && /chromium/.test(argv[0]) && argv.includes('--remote-debugging-pipe')) out.push(argv);
    } catch { /* gone meanwhile */ }
  }
  return out;
}

describe('browser', { concurrency: true }, () => {
  it('launches Chromium with the features Playwright turns off still off beside the suites\' own', async () => {
    const browser = await launch();
    try {
      const found = playwrightBrowsers();
      assert.ok(found.length > 0, 'the browser process is found');
      for (const argv of found) {
        // Chromium reads the last --disable-features alone.
        const lists = argv.filter((a) => a.startsWith('--disable-features=')).map((a) => a.split('=')[1].split(','));
        assert.ok(lists.length > 0);
        const read = lists.at(-1);
        assert.deepEqual(lists.flat().filter((f) => !read.includes(f)), [], 'features an earlier switch turned off');
        assert.ok(read.includes('WebUIOmniboxPopup'));
      }
    } finally {
      await browser.close();
    }
  });

  it('loads the editor without page or console errors, with the core script and its pictures', async () => {
    const app = await startApp();
    const browser = await launch();
    try {
      const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
      const errors = [];
      page.on('pageerror', (e) => errors.push('page: ' + e));
      page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
      const res = await page.goto(app.url('/'), { waitUntil: 'load' });
      assert.equal(res.status(), 200);
      const shown = await page.evaluate(() => {
        const holder = document.createElement('div');
        holder.id = 'smokeArt';
        holder.style.cssText = 'position:fixed;left:45%;bottom:20px;line-height:0';
        holder.innerHTML = Core.art('chanukah', 150);
        document.body.appendChild(holder);
        const svg = holder.querySelector('svg');
        return {
          core: typeof Core, base: typeof Base, token: typeof TOKEN === 'string' && /^[0-9a-f]{48}$/.test(TOKEN),
          dir: document.documentElement.dir, app: document.documentElement.dataset.app,
          svgWidth: svg ? svg.getBoundingClientRect().width : null,
          shapes: svg ? svg.querySelectorAll('path,line,circle,rect,polygon,ellipse').length : 0,
        };
      });
      assert.equal(shown.core, 'object');
      assert.equal(shown.base, 'object');
      assert.ok(shown.token, 'the page carries a token of 48 hex digits');
      assert.equal(shown.dir, 'rtl');
      assert.equal(shown.app, 'VelmoraQuiz');
      assert.equal(shown.svgWidth, 150);
      assert.ok(shown.shapes > 0, 'the picture draws something');
      await sleep(300); // late errors of scripts started on load
      assert.deepEqual(errors, []);
      mkdirSync('build/screens', { recursive: true });
      await page.screenshot({ path: 'build/screens/editor.png' });

      // The browser asks for gzip: once the program has made its copy, a
      // reload comes compressed and runs as the page did.
      const token = await page.evaluate(() => TOKEN);
      const zipped = await waitFor(async () => {
        const r = await page.reload({ waitUntil: 'load' });
        return r.headers()['content-encoding'] === 'gzip' && r;
      }, 30_000);
      assert.equal(zipped.status(), 200);
      assert.deepEqual(await page.evaluate(() => [typeof Core, typeof Base, TOKEN, document.documentElement.dir]),
        ['object', 'object', token, 'rtl']);
      await sleep(300);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
      await app.stop();
    }
  });

  // Runs the app's editor page in a background tab of a Chromium started with
  // the program's own window arguments (taken from its start-up call) and
  // records, through a forwarding proxy, every request the page makes and the
  // visibility it reports. The proxy puts one listener into the page that
  // reports visibility changes; the page's own "/alive" timer is untouched.
  // Intensive wake-up throttling of hidden pages normally starts after 5
  // minutes; its grace period is cut to 10 s so that a minute shows it.
  async function hiddenEditor({ keepTimerSwitches, seconds }) {
    const app = await startApp();
    const dir = mkdtempSync(join(tmpdir(), 'zelfira-hidden-'));
    const log = [];
    const t0 = Date.now();
    const reporter = '<script>(function(){function r(){fetch("/__visibility?"+document.visibilityState)}' +
      'r();document.addEventListener("visibilitychange",r)})()</script>';
    const proxy = http.createServer((req, res) => {
      const at = (Date.now() - t0) / 1000;
      if (req.url.startsWith('/__visibility?')) {
        log.push({ at, visibility: req.url.slice(14) });
        res.writeHead(204).end();
        return;
      }
      log.push({ at, path: req.url });
      const up = http.request({ host: '127.0.0.1', port: app.port, path: req.url, method: req.method,
        headers: { ...req.headers, host: `127.0.0.1:${app.port}` } }, (answer) => {
        const chunks = [];
        answer.on('data', (c) => chunks.push(c));
        answer.on('end', () => {
          let body = Buffer.concat(chunks);
          const headers = { ...answer.headers };
          if (req.url === '/' && /text\/html/.test(headers['content-type'] ?? '')) {
            body = Buffer.from(body.toString('utf8').replace('<head>', '<head>' + reporter));
          }
          headers['content-length'] = body.length;
          res.writeHead(answer.statusCode, headers).end(body);
        });
      });
      up.on('error', () => res.destroy());
      req.pipe(up);
    });
    await new Promise((r) => proxy.listen(0, '127.0.0.1', r));
    const address = `http://127.0.0.1:${proxy.address().port}/`;

    await waitFor(() => app.calls('browser').length, 3000);
    const programArgs = app.calls('browser')[0];
    assert.ok(programArgs[0].startsWith('--app='));
    for (const s of KEEP_TIMERS) assert.ok(programArgs.includes(s), `the program gives windows ${s}`);
    const profile = join(dir, 'profile');
    const args = programArgs.slice(1)
      .filter((a) => keepTimerSwitches || !KEEP_TIMERS.includes(a))
      .map((a) => (a.startsWith('--user-data-dir=') ? `--user-data-dir=${profile}` : a));
    // A normal window (not --app) so that a second tab can come in front of the editor.
    const chrome = spawn(CHROMIUM, ['--headless', '--remote-debugging-port=0', ...QUIET,
      '--enable-features=IntensiveWakeUpThrottling:grace_period_seconds/10', ...args, address], { stdio: 'ignore', detached: true });
    try {
      // Two browsers start side by side, on a machine that may be busy.
      await waitFor(() => log.some((e) => e.visibility === 'visible'), 60_000, 50);
      const devtools = await waitFor(() => readFileSync(join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0], 30_000);
      const hiddenAt = (Date.now() - t0) / 1000;
      const opened = await fetch(`http://127.0.0.1:${devtools}/json/new?about:blank`, { method: 'PUT' });
      assert.equal(opened.status, 200);
      await waitFor(() => log.some((e) => e.visibility === 'hidden'), 30_000, 50);
      await sleep(seconds * 1000);
      const until = (Date.now() - t0) / 1000;
      const alive = log.filter((e) => e.path === '/alive' && e.at >= hiddenAt).map((e) => e.at);
      const gaps = alive.slice(1).map((at, i) => at - alive[i]);
      return {
        app, alive, gaps, hiddenAt, until,
        visibility: log.filter((e) => e.visibility).map((e) => e.visibility),
        appRunning: app.running,
      };
    } finally {
      // The browser and its helper processes, which write to the profile too.
      const exited = chrome.exitCode === null && chrome.signalCode === null ? new Promise((r) => chrome.once('exit', r)) : null;
      try { process.kill(-chrome.pid, 'SIGKILL'); } catch { /* already gone */ }
      await exited;
      proxy.close();
      await app.stop();
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  }

  it('a hidden window keeps requesting /alive every 5 s, so the process stays', async (t) => {
    const seconds = 70;
    const [withSwitches, without] = await Promise.all([
      hiddenEditor({ keepTimerSwitches: true, seconds }),
      hiddenEditor({ keepTimerSwitches: false, seconds }),
    ]);
    for (const [name, run] of [['with the switches', withSwitches], ['without', without]]) {
      t.diagnostic(`${name}: hidden at ${run.hiddenAt.toFixed(1)} s, /alive at ${run.alive.map((a) => a.toFixed(1)).join(' ')}` +
        ` (until ${run.until.toFixed(1)} s), process ${run.appRunning ? 'running' : 'ended'}`);
    }
    for (const run of [withSwitches, without]) {
      assert.deepEqual(run.visibility, ['visible', 'hidden'], 'the editor was shown, then hidden behind another tab');
    }
    // With the program's switches: a request about every 5 s for the whole time
    // (a busy machine may hold a timer back a few seconds; a throttled page
    // waits a minute).
    const w = withSwitches;
    assert.ok(w.alive.length >= Math.floor(seconds / 5) - 2, `only ${w.alive.length} requests: ${w.alive.join(', ')}`);
    assert.ok(Math.max(...w.gaps) <= 9, `gaps: ${w.gaps.map((g) => g.toFixed(1)).join(', ')}`);
    assert.ok(w.until - w.alive.at(-1) <= 9, 'the requests went on to the end');
    assert.ok(w.appRunning, 'the process stayed while its hidden window lived');
    // Without them the same page is throttled: the check can tell the two apart.
    const lastOrEnd = [...without.alive, without.until];
    const longest = Math.max(...lastOrEnd.slice(1).map((at, i) => at - lastOrEnd[i]));
    assert.ok(longest > 10, `without the switches the longest pause was only ${longest.toFixed(1)} s`);
  });
});

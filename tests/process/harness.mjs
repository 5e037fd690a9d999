// Starts the program as a process of its own for a test: a fresh HOME (the
// XDG folders inside it), a port of its own, and stub programs in place of the
// browser and xdg-open that record every call. Each start is independent, so
// tests may run side by side.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, existsSync, rmSync, chmodSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import http from 'node:http';
import net from 'node:net';

// The program under test: ctest names it; by hand, the checkout's own Release build.
export const BIN = process.env.ZELFIRA_BIN || join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build', 'zelfira');

// Copies not stopped by their test (a failed assertion, a crash) are killed,
// and their folders removed, when the test process ends.
const live = new Set();
const leftovers = new Set();
process.on('exit', () => {
  for (const child of live) {
    try { child.kill('SIGKILL'); } catch {}
  }
  for (const dir of leftovers) rmSync(dir, { recursive: true, force: true });
});

// A port that nothing listens on at the moment of asking.
export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls fn (sync or async) until it gives a truthy value, which it returns.
export async function waitFor(fn, ms = 5000, every = 20) {
  const deadline = Date.now() + ms;
  let last;
  for (;;) {
    try {
      const v = await fn();
      if (v) return v;
      last = v;
    } catch (e) {
      last = e;
    }
    if (Date.now() >= deadline) throw new Error(`waitFor: not met within ${ms} ms (last: ${last})`);
    await sleep(every);
  }
}

// One HTTP exchange on a connection of its own. `host: null` sends no Host
// header. Resolves {status, headers, text, body (Buffer), json()}.
export function rawHttp(port, path, { method = 'GET', body, headers = {}, host, timeout = 30000 } = {}) {
  return new Promise((resolve, reject) => {
    const h = { ...headers };
    if (host !== null) h.Host = host ?? `127.0.0.1:${port}`;
    const chunked = Object.keys(h).some((k) => k.toLowerCase() === 'transfer-encoding');
    if (body !== undefined && !chunked && h['Content-Length'] === undefined) h['Content-Length'] = Buffer.byteLength(body);
    const req = http.request({ host: '127.0.0.1', port, path, method, headers: h, setHost: false, agent: false });
    req.setTimeout(timeout, () => req.destroy(new Error(`timeout after ${timeout} ms: ${method} ${path}`)));
    req.on('error', reject);
    req.on('response', (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('error', reject);
      res.on('end', () => {
        const buf = Buffer.concat(chunks);
        const text = buf.toString('utf8');
        resolve({ status: res.statusCode, headers: res.headers, body: buf, text, json: () => JSON.parse(text) });
      });
    });
    req.end(body);
  });
}

// A stub program that appends its arguments as one JSON array per line to
// <dir>/<kind>.log (and its start time, ms since the epoch, to <kind>.times),
// then exits 0. The time is taken by the shell before node starts.
function writeStub(path, dir, kind) {
  const script = join(dir, kind + '.js');
  writeFileSync(script, `const fs = require('fs');
fs.appendFileSync(${JSON.stringify(join(dir, kind + '.log'))}, JSON.stringify(process.argv.slice(2)) + '\\n');
`);
  writeFileSync(path, `#!/bin/sh
date +%s%3N >> '${join(dir, kind + '.times')}'
exec '${process.execPath}' '${script}' "$@"
`);
  chmodSync(path, 0o755);
}

// Removes a folder that a stub the program started may still be writing its
// record into: on a busy machine the stub's node can take seconds to start.
// Each try removes whatever is there by then, and the tries wait without
// holding up the other tests (rmSync's own retries only retry the last step,
// which a file written after the first sweep makes fail every time, and they
// sleep synchronously).
async function removeFolder(path) {
  for (let tries = 1; ; tries++) {
    try {
      rmSync(path, { recursive: true, force: true });
      return;
    } catch (e) {
      if (tries >= 300) throw e;
      await sleep(100);
    }
  }
}

function readLines(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8').split('\n').filter(Boolean);
}

/**
 * Starts the program.
 * opts.port     fixed port (default: a free one), given as ZELFIRA_PORT
 * opts.browser  'stub' (default) | 'none' (a path that does not exist) | a path
 * opts.env      extra environment
 * opts.home     a HOME to reuse (kept on stop)
 * opts.wait     false: do not wait for "/" to answer (default true)
 * opts.token    false: requests send no X-Token by default
 * opts.args     the program's arguments (default none)
 * opts.keepAlive true: asks "/alive" every 5 s from the start until stop, as
 *                the program's windows do, for a test whose work elsewhere (a
 *                browser of its own on a loaded machine) may outlast the
 *                program's 45 s idle shutdown
 */
export async function startApp(opts = {}) {
  const work = mkdtempSync(join(tmpdir(), 'zelfira-stubs-'));
  const ownHome = !opts.home;
  const home = opts.home ?? mkdtempSync(join(tmpdir(), 'zelfira-home-'));
  leftovers.add(work);
  if (ownHome) leftovers.add(home);
  const binDir = join(work, 'bin');
  mkdirSync(binDir);
  writeStub(join(binDir, 'xdg-open'), work, 'open');
  let browser;
  if (!opts.browser || opts.browser === 'stub') {
    browser = join(work, 'browser');
    writeStub(browser, work, 'browser');
  } else if (opts.browser === 'none') {
    browser = join(work, 'no-such-browser');
  } else {
    browser = opts.browser;
  }
  const port = opts.port ?? (await freePort());

  const env = {};
  for (const [k, v] of Object.entries(process.env)) if (!k.startsWith('ZELFIRA_') && !k.startsWith('XDG_')) env[k] = v;
  Object.assign(env, {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    PATH: `${binDir}:${process.env.PATH ?? '/usr/bin:/bin'}`,
    ZELFIRA_PORT: String(port),
    ZELFIRA_BROWSER: browser,
    ...(opts.env ?? {}),
  });

  const startedAt = Date.now();
  const child = spawn(BIN, opts.args ?? [], { env, cwd: home, stdio: ['ignore', 'pipe', 'pipe'] });
  live.add(child);
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      live.delete(child);
      resolve(code ?? signal);
    });
    child.on('error', (e) => {
      live.delete(child);
      resolve(String(e));
    });
  });
  let running = true;
  exited.then(() => (running = false));

  const app = {
    port,
    home,
    work,
    pid: child.pid,
    child,
    startedAt,
    exited,
    token: '',
    get running() { return running; },
    get output() { return output; },
    url(path = '/') { return `http://127.0.0.1:${app.port}${path}`; },
    request(path, o = {}) {
      const headers = { ...(o.headers ?? {}) };
      // `token` in o (also null or undefined) overrides the default token.
      const token = 'token' in o ? o.token : opts.token === false ? undefined : app.token;
      if (token !== undefined && token !== null && headers['X-Token'] === undefined) headers['X-Token'] = token;
      return rawHttp(app.port, path, { ...o, headers });
    },
    api(path, body) {
      if (body === undefined) return app.request(path, { token: app.token });
      const text = typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body);
      return app.request(path, {
        method: 'POST', body: text, token: app.token, headers: { 'Content-Type': 'application/json' },
      });
    },
    // Every call of the stub 'browser' or 'open' (xdg-open) so far: its argument lists.
    calls(kind) { return readLines(join(work, kind + '.log')).map((l) => JSON.parse(l)); },
    // The start time (ms since the epoch) of each call of the stub.
    callTimes(kind) { return readLines(join(work, kind + '.times')).map(Number); },
    waitFor,
    // Waits until "/" answers 200 on app.port and reads the token from it. A
    // sanitized program on a busy machine may take seconds to serve.
    async ready(ms = 30_000) {
      const page = await waitFor(async () => {
        if (!running) throw new Error(`exited before serving: ${output}`);
        const r = await rawHttp(app.port, '/', { timeout: 2000 });
        return r.status === 200 && r;
      }, ms, 5);
      const m = /var TOKEN = "([0-9a-f]+)"/.exec(page.text);
      app.token = m ? m[1] : '';
      return page;
    },
    async stop() {
      clearInterval(alive);
      if (running) {
        child.kill('SIGKILL');
        await exited;
      }
      await removeFolder(work);
      leftovers.delete(work);
      if (ownHome) {
        await removeFolder(home);
        leftovers.delete(home);
      }
    },
  };
  const alive = opts.keepAlive ? setInterval(() => { if (running) rawHttp(port, '/alive', { timeout: 4000 }).catch(() => {}); }, 5000).unref() : null;
  if (opts.wait !== false) {
    try {
      await app.ready();
    } catch (e) {
      await app.stop();
      throw e;
    }
  }
  return app;
}

/**
 * Opens a raw TCP connection to the port, runs send(socket) (which may write
 * slowly), and collects what comes back until the server closes the
 * connection, `until(data so far)` holds, or maxMs passes. Resolves {data (Buffer), closed, closedAfter
 * (ms from asking to connect, or null)}.
 */
export function exchange(port, send, { maxMs = 5000, until = null } = {}) {
  return new Promise((resolve) => {
    const t0 = Date.now();
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    let done = false;
    const finish = (closed) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      socket.destroy();
      resolve({ data: Buffer.concat(chunks), closed, closedAfter: closed ? Date.now() - t0 : null });
    };
    const timer = setTimeout(() => finish(false), maxMs);
    socket.on('data', (c) => {
      chunks.push(c);
      if (until && until(Buffer.concat(chunks))) finish(false);
    });
    socket.on('error', () => finish(true));
    socket.on('close', () => finish(true));
    socket.on('connect', () => {
      Promise.resolve(send(socket, () => done)).catch(() => {});
    });
  });
}

/**
 * A stand-in web server for tests that need something else on a port.
 * handler(req, res, body) answers; every request is recorded in `requests`
 * as {method, url, headers, body}. opts.port: a fixed port (default free).
 */
export async function startFakeServer(handler, opts = {}) {
  const requests = [];
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8');
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      handler(req, res, body, fake);
    });
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(opts.port ?? 0, '127.0.0.1', resolve);
  });
  const fake = {
    server,
    port: server.address().port,
    requests,
    listening: true,
    // Stops listening (open connections may still finish).
    stopListening() {
      if (!fake.listening) return Promise.resolve();
      fake.listening = false;
      return new Promise((r) => server.close(() => r()));
    },
    async close() {
      const done = fake.stopListening();
      for (const s of sockets) s.destroy();
      await done;
    },
  };
  return fake;
}

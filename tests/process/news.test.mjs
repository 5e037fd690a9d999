// The site channel against a stand-in site (ZELFIRA_SITE_HOME points the
// program at it): what is asked of the site and how often, what is answered
// when the site fails in its various ways, the dismissed announcements, and
// the HTTPS road with a certificate of the test's own.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync, spawnSync } from 'node:child_process';
import https from 'node:https';
import { mkdtempSync, readFileSync, writeFileSync, rmSync, existsSync, chmodSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, startFakeServer, freePort, rawHttp, waitFor, BIN } from './harness.mjs';
import { INVALID_DATA } from './texts.mjs';

const MIB = 1024 * 1024;
const VERSION = '/apps/zelfira/version.json';
const ADS = '/apps/zelfira/ads.json';

// An answer of the stand-in site.
const serve = (body, { status = 200, delay = 0, headers = {} } = {}) => (req, res) => {
  const send = () => {
    if (res.destroyed) return;
    res.writeHead(status, { 'Content-Type': 'application/json', ...headers });
    res.end(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
  };
  if (delay) setTimeout(send, delay).unref();
  else send();
};
// An error answer whose body keeps coming, a byte every 200 ms, for 20 s.
// How long each trickled answer stayed open after its head, as the site saw it.
const trickled = [];
const trickle = (status) => (req, res) => {
  const sent = Date.now();
  res.on('close', () => trickled.push(Date.now() - sent));
  res.writeHead(status, { 'Content-Type': 'application/json' });
  let left = 100;
  const timer = setInterval(() => {
    if (res.destroyed || left-- === 0) {
      clearInterval(timer);
      res.end();
    } else {
      res.write(' ');
    }
  }, 200);
  timer.unref();
};
const redirect = (status, to) => (req, res) => {
  res.writeHead(status, { Location: to });
  res.end();
};

// A stand-in site whose paths answer as `routes` says (404 elsewhere); the
// routes may be changed while it runs.
async function site(routes) {
  const fake = await startFakeServer((req, res) => (fake.routes[req.url] ?? serve('', { status: 404 }))(req, res));
  fake.routes = routes;
  fake.home = `http://127.0.0.1:${fake.port}/`;
  return fake;
}

// Runs fn(app, site) with a copy of the program reading the stand-in site.
async function withSite(routes, fn) {
  const fake = await site(routes);
  let app;
  try {
    app = await startApp({ env: { ZELFIRA_SITE_HOME: fake.home } });
    await fn(app, fake);
  } finally {
    await app?.stop();
    await fake.close();
  }
}

async function news(app) {
  const r = await app.api('/api/news');
  assert.equal(r.status, 200, r.text);
  return r;
}

// Local dates as year-month-day, as the program takes today's date.
function localDate(offsetDays) {
  const d = new Date();
  d.setDate(d.getDate() + offsetDays);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

const oneAd = { ads: [{ id: 'a', title: 'כותרת', body: 'גוף', text: 'not shown', link: 'https://x.example/more', linkText: 'עוד', until: '2999-12-31' }] };
const oneAdAnswer = '[{"id":"a","title":"כותרת","text":"גוף","link":"https://x.example/more","label":"עוד","until":"2999-12-31"}]';

describe('the site channel', { concurrency: true }, () => {
  it('asks for both files with plain GETs once, and answers from the cache for 30 minutes', async () => {
    const version = { version: '1.2.0', url: 'https://dl.example/zelfira', notes: 'חדש <ב>', other: [1] };
    await withSite({ [VERSION]: serve(version), [ADS]: serve(oneAd) }, async (app, fake) => {
      const expected = '{"latest":"1.2.0","url":"https://dl.example/zelfira","notes":"חדש \\u003cב\\u003e","newer":true,' +
        `"ads":${oneAdAnswer}}\n`;
      assert.equal((await news(app)).text, expected);
      assert.deepEqual(fake.requests.map((r) => [r.method, r.url, r.headers['cache-control'], r.body]),
        [['GET', VERSION, 'no-cache', ''], ['GET', ADS, 'no-cache', '']]);
      for (const header of ['cookie', 'authorization', 'x-token']) assert.ok(!(header in fake.requests[0].headers));

      // The site changes; the answer does not, and the site is not asked.
      fake.routes = { [VERSION]: serve({ version: '9.9.9' }), [ADS]: serve({ ads: [] }) };
      assert.equal((await news(app)).text, expected);
      assert.equal(fake.requests.length, 2);
    });
  });

  it('makes one fetch for requests that arrive while it runs', async () => {
    const slow = { delay: 400 };
    await withSite({ [VERSION]: serve({ version: '1.0.0' }, slow), [ADS]: serve(oneAd, slow) }, async (app, fake) => {
      const answers = await Promise.all(Array.from({ length: 5 }, () => news(app)));
      assert.equal(new Set(answers.map((r) => r.text)).size, 1);
      assert.equal(answers[0].json().newer, false);
      assert.equal(fake.requests.length, 2);
    });
  });

  it('filters dismissed announcements out of the cached record and shows those in force', async () => {
    const ads = {
      ads: [
        { id: 'today', title: 'עד היום', until: localDate(0) },
        { id: 'past', title: 'עבר', until: localDate(-1) },
        { id: 7, text: 'מספר' },
        { title: 'X', text: 'Y', link: 'http://plain.example/' },
        { id: 'always', title: 'תמיד' },
      ],
    };
    await withSite({ [VERSION]: serve({ version: '1.0.0' }), [ADS]: serve(ads) }, async (app, fake) => {
      const ids = async () => (await news(app)).json().ads.map((a) => a.id);
      assert.deepEqual(await ids(), ['today', '7', 'X|Y', 'always']);
      assert.equal((await app.api('/api/adseen', { id: 'X|Y' })).text, '{"ok":true}\n');
      assert.equal((await app.api('/api/adseen', { id: '7' })).status, 200);
      assert.deepEqual(await ids(), ['today', 'always']);
      assert.equal(fake.requests.length, 2);

      // Ids of 80 bytes or more and empty ones are not kept, silently.
      const long79 = 'א'.repeat(39) + 'b';
      for (const id of [long79, long79 + 'c', '']) assert.equal((await app.api('/api/adseen', { id })).status, 200);
      const prefs = JSON.parse(readFileSync(join(app.home, '.config', 'VelmoraQuiz', 'prefs.json'), 'utf8'));
      assert.deepEqual(prefs, { accepted: false, seen: { 7: true, 'X|Y': true, [long79]: true } });
      for (const body of [{ id: 5 }, { id: ['a'] }, 'not json']) {
        const r = await app.api('/api/adseen', body);
        assert.equal(r.status, 400);
        assert.deepEqual(r.json(), { error: INVALID_DATA });
      }
    });
  });

  it('follows redirects, reads one announcement object, and ignores what follows the first value', async () => {
    const version = '{"version":"0.9.5","url":"http://plain.example/"}' + ' garbage'.repeat(MIB / 4);
    await withSite({
      [VERSION]: redirect(302, '/moved/version.json'),
      '/moved/version.json': serve(version),
      [ADS]: redirect(301, '/elsewhere/ads.json'),
      '/elsewhere/ads.json': serve({ id: ' one ', title: 'לבד' }),
    }, async (app, fake) => {
      // A url that is not https gives the site's home address.
      assert.equal((await news(app)).text,
        `{"latest":"0.9.5","url":"${fake.home}","newer":false,"ads":[{"id":"one","title":"לבד","text":""}]}\n`);
      assert.equal(fake.requests.length, 4);
    });
  });

  it('keeps the announcements when the version file fails, and reports the failure', async () => {
    const cases = [
      ['status 500', serve({ version: '2.0.0' }, { status: 500 })],
      ['status 404', serve({ version: '2.0.0' }, { status: 404 })],
      ['status 500 whose body keeps coming', trickle(500)],
      ['not JSON', serve('<html>down</html>')],
      ['empty', serve('')],
      ['a number as version', serve({ version: 2 })],
      ['a list', serve([{ version: '2.0.0' }])],
      ['a value not ending within 1 MiB', serve(`{"version":"2.0.0","notes":"${'x'.repeat(MIB)}"}`)],
      ['more than 1 MiB of garbage', serve(Buffer.alloc(MIB + 4096, 'z'))],
      ['too many redirects', redirect(302, VERSION)],
      ['no answer within 8 s', serve({ version: '2.0.0' }, { delay: 15000 })],
    ];
    await Promise.all(cases.map(([name, answer]) =>
      withSite({ [VERSION]: answer, [ADS]: serve(oneAd) }, async (app) => {
        const t0 = Date.now();
        const r = await news(app);
        assert.equal(r.text, `{"latest":"","url":"","newer":false,"ads":${oneAdAnswer},"error":true}\n`, name);
        if (name.startsWith('no answer')) assert.ok(Date.now() - t0 >= 7900 && Date.now() - t0 < 11000, `${Date.now() - t0} ms`);
        // The body of an error answer is not read: the program lets go of the
        // connection after the head, not at the end of the 8 s limit (the site's
        // own clock, so a slow start of the program does not count).
        if (name.endsWith('keeps coming')) {
          await waitFor(() => trickled.length > 0, 20_000);
          const open = trickled[0];
          assert.ok(open < 4000, `the answer stayed open ${open} ms`);
        }
        // The failed check is cached too.
        assert.equal((await news(app)).text, r.text);
      })));
  });

  it('answers without announcements, and without an error, when only the announcement file fails', async () => {
    const cases = [
      serve(oneAd, { status: 503 }),
      serve(Buffer.alloc(MIB + 10, ' ')),
      serve({ ads: [{ title: 'good' }, { title: 5 }] }),
      serve({ ads: [] }),
    ];
    await Promise.all(cases.map((answer) =>
      withSite({ [VERSION]: serve({ version: '1.0.0', notes: '' }), [ADS]: answer }, async (app, fake) => {
        assert.equal((await news(app)).text, `{"latest":"1.0.0","url":"${fake.home}","newer":false,"ads":[]}\n`);
      })));
  });

  it('reports an error and no announcements when the site cannot be reached', async () => {
    const port = await freePort();
    const app = await startApp({ env: { ZELFIRA_SITE_HOME: `http://127.0.0.1:${port}/` } });
    try {
      assert.equal((await news(app)).text, '{"latest":"","url":"","newer":false,"ads":[],"error":true}\n');
    } finally {
      await app.stop();
    }
  });
});

// ---- HTTPS with a certificate authority of the test's own ---------------------
//
// The program trusts the system's certificate bundle. In a mount namespace of
// its own the bundle's path shows the test's authority instead, so the real
// HTTPS road (handshake, verification, host name) is taken without touching
// the machine's files. Needs root (or unprivileged namespaces) and openssl.

const BUNDLE = '/etc/ssl/certs/ca-certificates.crt';

function canIsolate() {
  if (!existsSync(BUNDLE)) return false;
  if (spawnSync('openssl', ['version']).status !== 0) return false;
  const probe = spawnSync('unshare', ['--mount', '--propagation', 'private', 'sh', '-c',
    `mount --bind /dev/null ${BUNDLE}`]);
  return probe.status === 0;
}

function makeCertificates(dir) {
  const run = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: 'pipe' });
  run('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2',
    '-subj', '/CN=Test Authority', '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign');
  run('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'site.key', '-out', 'site.csr', '-subj', '/CN=127.0.0.1');
  writeFileSync(join(dir, 'ext.cnf'), 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  run('x509', '-req', '-in', 'site.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'site.pem',
    '-days', '2', '-extfile', 'ext.cnf');
  return { key: readFileSync(join(dir, 'site.key')), cert: readFileSync(join(dir, 'site.pem')), ca: join(dir, 'ca.pem') };
}

// Starts the program seeing `bundle` as the system's certificates (or the real
// ones when null); gives {api(path), stop()}.
async function startWithBundle(dir, bundle, siteHome) {
  const home = mkdtempSync(join(dir, 'home-'));
  const bin = mkdtempSync(join(dir, 'bin-'));
  for (const name of ['browser', 'xdg-open']) {
    writeFileSync(join(bin, name), '#!/bin/sh\nexit 0\n');
    chmodSync(join(bin, name), 0o755);
  }
  const port = await freePort();
  const env = {};
  for (const [k, v] of Object.entries(process.env)) if (!k.startsWith('ZELFIRA_') && !k.startsWith('XDG_')) env[k] = v;
  Object.assign(env, {
    HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_CACHE_HOME: join(home, '.cache'),
    PATH: `${bin}:${process.env.PATH}`, ZELFIRA_PORT: String(port), ZELFIRA_BROWSER: join(bin, 'browser'),
    ZELFIRA_SITE_HOME: siteHome,
  });
  const argv = bundle
    ? ['unshare', ['--mount', '--propagation', 'private', 'sh', '-c', 'mount --bind "$0" "$1" && exec "$2"', bundle, BUNDLE, BIN]]
    : [BIN, []];
  const child = spawn(argv[0], argv[1], { env, stdio: 'ignore' });
  const exited = new Promise((r) => child.on('exit', r));
  const stop = async () => {
    child.kill('SIGKILL');
    await exited;
  };
  try {
    const page = await waitFor(() => rawHttp(port, '/', { timeout: 2000 }).then((r) => r.status === 200 && r), 5000);
    const token = /var TOKEN = "([0-9a-f]+)"/.exec(page.text)[1];
    return { api: (path) => rawHttp(port, path, { headers: { 'X-Token': token } }), stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

describe('the site channel over HTTPS', { skip: !canIsolate() && 'needs mount namespaces and openssl' }, () => {
  it('fetches from a site whose certificate the system trusts, and from no other', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'zelfira-tls-'));
    const { key, cert, ca } = makeCertificates(dir);
    const requests = [];
    const server = https.createServer({ key, cert }, (req, res) => {
      requests.push(req.url);
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(req.url === VERSION ? { version: '3.0.0', url: 'https://dl.example/z' } : oneAd));
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const siteHome = `https://127.0.0.1:${server.address().port}/`;
    try {
      const trusting = await startWithBundle(dir, ca, siteHome);
      try {
        const r = await trusting.api('/api/news');
        assert.equal(r.text, `{"latest":"3.0.0","url":"https://dl.example/z","newer":true,"ads":${oneAdAnswer}}\n`);
        assert.deepEqual(requests, [VERSION, ADS]);
      } finally {
        await trusting.stop();
      }
      // With the system's own bundle the test's authority is unknown: no request gets through.
      const plain = await startWithBundle(dir, null, siteHome);
      try {
        const r = await plain.api('/api/news');
        assert.equal(r.text, '{"latest":"","url":"","newer":false,"ads":[],"error":true}\n');
        assert.equal(requests.length, 2);
      } finally {
        await plain.stop();
      }
    } finally {
      server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

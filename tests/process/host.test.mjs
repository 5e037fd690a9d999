// The program as one process: host guard, API envelope, body limit, pages,
// robustness of the server, the launchers, start-up with the single-copy
// rule, and the idle shutdown. Every test starts its own copy (own HOME and
// port), so the groups run side by side.
import { execFileSync } from 'node:child_process';
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { randomBytes } from 'node:crypto';
import { gunzipSync } from 'node:zlib';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { startApp, startFakeServer, freePort, waitFor, sleep, rawHttp, exchange } from './harness.mjs';
import { INVALID_DATA, INVALID_LINK } from './texts.mjs';

const MIB = 1024 * 1024;
const LIMIT = 40 * MIB;

// The arguments of every application window, after the address: the profile
// folder and the switches, then three that keep a hidden window's timers
// (its "/alive" requests) running.
function windowArgs(address, profileRoot, size = '1400,900') {
  return [
    `--app=${address}`,
    `--user-data-dir=${profileRoot}/VelmoraQuiz/window`,
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-features=Translate',
    '--autoplay-policy=no-user-gesture-required',
    `--window-size=${size}`,
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
}

// The port an application window was opened on, from the stub's --app= argument.
function windowPort(call) {
  const m = /^--app=http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(call[0]);
  assert.ok(m, `window address: ${call[0]}`);
  return Number(m[1]);
}

const plainHeaders = (r) => {
  assert.equal(r.headers['content-type'], 'text/plain; charset=utf-8');
  assert.equal(r.headers['x-content-type-options'], 'nosniff');
};

// Two lanes: the idle shutdown tests take a minute of waiting on one; the
// rest run one group after another on the other, so that the dozens of
// copies they start do not all start at once on a small machine.
describe('the program as a process', { concurrency: 2 }, () => {
  describe('idle shutdown', { concurrency: true }, () => {
    it('ends with 0 between 45 and 50 s after the last request; refused requests do not count', async () => {
      const app = await startApp();
      try {
        await app.request('/alive', { token: null });
        const last = Date.now();
        // Requests with a wrong Host header are refused before they count as activity.
        const refused = setInterval(() => {
          app.request('/alive', { host: `localhost:${app.port}` }).then((r) => assert.equal(r.status, 403), () => {});
        }, 5000);
        const code = await Promise.race([app.exited, sleep(60_000).then(() => 'still running')]).finally(() => clearInterval(refused));
        const idle = Date.now() - last;
        assert.equal(code, 0);
        // The watcher looks every 5 s; the rest is room for a loaded machine.
        assert.ok(idle >= 45_000 && idle <= 51_500, `ended after ${idle} ms without requests`);
      } finally {
        await app.stop();
      }
    });

    it('stays alive past 60 s while a window requests /alive every 5 s', async () => {
      const app = await startApp();
      try {
        // Every request's answer is awaited, however late a loaded machine gives it.
        const sent = [];
        const alive = setInterval(() => {
          sent.push(app.request('/alive', { token: null }).then((r) => r.status + ' ' + r.text, (e) => String(e)));
        }, 5000);
        await Promise.race([app.exited, sleep(62_000)]).finally(() => clearInterval(alive));
        assert.ok(app.running, `ended with ${await Promise.race([app.exited, 'nothing'])}`);
        const answers = await Promise.all(sent);
        assert.ok(answers.length >= 11, `${answers.length} requests in 62 s`);
        assert.ok(answers.every((a) => a === '204 '), answers.join(', '));
      } finally {
        await app.stop();
      }
    });
  });

  describe('requests to a running copy', { concurrency: true }, () => {
    let app;
    before(async () => { app = await startApp(); });
    after(async () => { await app?.stop(); });

    it('refuses every Host header but the listening address, for pages, plain routes and the API', async () => {
      const hosts = [`localhost:${app.port}`, '127.0.0.1', `127.0.0.1:${app.port + 1}`, `127.0.0.1:${app.port}.`,
        `[::1]:${app.port}`, `127.0.0.1:0${app.port}`, null];
      const paths = ['/', '/?x=1', '/alive', '/gosite', '/api/ping', '/play?job=x', '/nowhere'];
      for (const host of hosts) {
        for (const path of paths) {
          const r = await app.request(path, { host });
          assert.equal(r.status, 403, `${path} with Host ${host}`);
          assert.equal(r.text, 'forbidden\n');
          plainHeaders(r);
        }
      }
    });

    it('tests the token before the method, and takes only GET and POST', async () => {
      const wrong = 'f'.repeat(48);
      const cases = [
        // [method, token, status, text]
        ['GET', undefined, 403, 'forbidden\n'],
        ['GET', '', 403, 'forbidden\n'],
        ['GET', wrong, 403, 'forbidden\n'],
        ['GET', () => app.token.slice(0, 47), 403, 'forbidden\n'],
        ['GET', () => app.token + '0', 403, 'forbidden\n'],
        ['GET', () => app.token.toUpperCase(), 403, 'forbidden\n'],
        ['PUT', wrong, 403, 'forbidden\n'],
        ['DELETE', undefined, 403, 'forbidden\n'],
        ['PUT', () => app.token, 405, 'method\n'],
        ['DELETE', () => app.token, 405, 'method\n'],
        ['PATCH', () => app.token, 405, 'method\n'],
        ['OPTIONS', () => app.token, 405, 'method\n'],
        ['HEAD', () => app.token, 405, ''],
        ['GET', () => app.token, 200, '{"ok":true}\n'],
        ['POST', () => app.token, 200, '{"ok":true}\n'],
      ];
      for (const [method, tok, status, text] of cases) {
        const token = typeof tok === 'function' ? tok() : tok;
        const r = await app.request('/api/ping', { method, token, ...(method === 'POST' ? { body: '{}' } : {}) });
        assert.equal(r.status, status, `${method} token=${token}`);
        assert.equal(r.text, text, `${method} token=${token}`);
        if (status !== 200) plainHeaders(r);
      }
    });

    it('routes methods the protocol library does not know like any other, even sent in pieces', async () => {
      const line = (method, path, { host = `127.0.0.1:${app.port}`, token = app.token, close = true } = {}) =>
        `${method} ${path} HTTP/1.1\r\nHost: ${host}\r\nX-Token: ${token}\r\n${close ? 'Connection: close\r\n' : ''}\r\n`;
      const cases = [
        // [what is sent, in pieces, and the status lines and texts expected in turn]
        [[line('FOO', '/api/ping')], [['405', 'method\n']]],
        [[line('get', '/api/ping')], [['405', 'method\n']]],
        [[line('X', '/api/ping')], [['405', 'method\n']]],
        [[line('M-SEARCH', '/api/ping')], [['405', 'method\n']]],
        [[line('FOO', '/alive', { host: 'evil.example' })], [['403', 'forbidden\n']]],
        [['F', 'OO /api/p', line('FOO', '/api/ping').slice(10)], [['405', 'method\n']]],
        // The next request on the connection has its own method again.
        [[line('FOO', '/api/ping', { close: false }) + line('GET', '/api/ping')], [['405', 'method\n'], ['200', '{"ok":true}\n']]],
      ];
      for (const [pieces, expected] of cases) {
        const r = await exchange(app.port, async (s) => {
          for (const piece of pieces) {
            s.write(piece);
            await sleep(50);
          }
        }, { maxMs: 8000 });
        const answers = r.data.toString().split(/(?=HTTP\/1\.1 )/).filter(Boolean);
        assert.deepEqual(answers.map((a) => [a.slice(9, 12), a.split('\r\n\r\n')[1]]), expected, JSON.stringify(pieces));
      }
      // Pages take any method: the editor.
      const page = await exchange(app.port, (s) => s.write(line('FOO', '/', { token: '' })), { maxMs: 8000 });
      assert.match(page.data.toString(), /^HTTP\/1\.1 200 [\s\S]*data-app="VelmoraQuiz"/);
    });

    it('answers /api/ping with exactly {"ok":true} and a line feed, as uncached JSON', async () => {
      const r = await app.api('/api/ping');
      assert.equal(r.status, 200);
      assert.equal(r.text, '{"ok":true}\n');
      assert.equal(r.headers['content-type'], 'application/json; charset=utf-8');
      assert.equal(r.headers['cache-control'], 'no-store');
    });

    it('matches paths exactly: anything but a known route is not found, "/" with a query is the editor', async () => {
      for (const path of ['/api/ping/', '/index.html', '/api', '/api/', '/API/ping', '/alive/', '//', '/gosite/x', '/api/nothing']) {
        const r = await app.request(path);
        assert.equal(r.status, 404, path);
        assert.equal(r.text, '404 page not found\n', path);
        plainHeaders(r);
      }
      const plain = await app.request('/');
      for (const [path, method] of [['/?x=1', 'GET'], ['/?job=abc&auto=1', 'GET'], ['/', 'POST']]) {
        const r = await app.request(path, { method, ...(method === 'POST' ? { body: 'ignored' } : {}) });
        assert.equal(r.status, 200, `${method} ${path}`);
        assert.equal(r.text, plain.text, `${method} ${path}`);
      }
    });

    it('serves the editor page filled in: identity, this run\'s token, no placeholder left', async () => {
      const r = await app.request('/', { token: null });
      assert.equal(r.status, 200);
      assert.equal(r.headers['content-type'], 'text/html; charset=utf-8');
      assert.equal(r.headers['cache-control'], 'no-store');
      assert.equal(r.headers['x-frame-options'], 'DENY');
      assert.equal(Number(r.headers['content-length']), r.body.length);
      const left = r.text.match(/__[A-Z][A-Z0-9]*__/g);
      assert.equal(left, null, `placeholders left: ${left}`);
      assert.match(r.text, /<html[^>]* data-app="VelmoraQuiz"/);
      assert.match(r.text, /<html[^>]* data-version="1\.0\.0"/);
      const token = /var TOKEN = "([0-9a-f]+)"/.exec(r.text)?.[1];
      assert.match(token ?? '', /^[0-9a-f]{48}$/);
      const ping = await app.request('/api/ping', { token });
      assert.equal(ping.status, 200);
    });

    it('sends the editor page gzip-compressed to clients that take gzip, the same bytes, the same head for HEAD', async () => {
      const BROWSER = 'gzip, deflate, br, zstd';
      const plain = await app.request('/', { token: null });
      assert.equal(plain.status, 200);
      assert.equal(plain.headers['content-encoding'], undefined);
      assert.equal(plain.headers.vary, 'Accept-Encoding');
      // The copy is made once "/" is asked for gzip a second time; until it is there the page goes out as it is.
      const early = [];
      const zipped = await waitFor(async () => {
        const r = await app.request('/', { token: null, headers: { 'Accept-Encoding': BROWSER } });
        if (r.headers['content-encoding'] === 'gzip') return r;
        early.push(r);
        return false;
      }, 30_000);
      assert.ok(early.length >= 1, 'the first answer that takes gzip waited for the copy');
      for (const r of early) {
        assert.equal(r.status, 200);
        assert.equal(r.headers['content-encoding'], undefined);
        assert.ok(r.body.equals(plain.body), 'not the page while the copy is made');
      }
      for (const r of [plain, zipped]) {
        assert.equal(r.headers['content-type'], 'text/html; charset=utf-8');
        assert.equal(r.headers['cache-control'], 'no-store');
        assert.equal(r.headers['x-frame-options'], 'DENY');
        assert.equal(r.headers.vary, 'Accept-Encoding');
        assert.equal(Number(r.headers['content-length']), r.body.length);
      }
      assert.ok(gunzipSync(zipped.body).equals(plain.body), 'the gunzipped page differs');
      assert.ok(zipped.body.length < plain.body.length * 0.7, `${zipped.body.length} of ${plain.body.length} bytes`);

      // The header as clients write it reaches the choice ("/" with a query is the editor too).
      const cases = [
        // [Accept-Encoding, gzip]
        [undefined, false],
        ['', false],
        ['identity', false],
        ['br, zstd', false],
        ['gzip;q=0, *', false],
        ['GZIP', true],
        ['*', true],
        ['deflate, gzip;q=0.5', true],
      ];
      for (const [accept, gzip] of cases) {
        for (const [method, path] of [['GET', '/'], ['GET', '/?x=1'], ['POST', '/'], ['HEAD', '/']]) {
          const what = `${method} ${path} with Accept-Encoding ${accept}`;
          const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
          const r = await app.request(path, { method, token: null, headers, ...(method === 'POST' ? { body: 'ignored' } : {}) });
          const like = gzip ? zipped : plain;
          assert.equal(r.status, 200, what);
          assert.equal(r.headers['content-encoding'], like.headers['content-encoding'], what);
          assert.equal(r.headers['content-length'], like.headers['content-length'], what);
          assert.equal(r.headers.vary, 'Accept-Encoding', what);
          assert.ok(r.body.equals(method === 'HEAD' ? Buffer.alloc(0) : like.body), what);
        }
      }
      // Other answers are as they were.
      const missing = await app.request('/nowhere', { headers: { 'Accept-Encoding': BROWSER } });
      assert.equal(missing.status, 404);
      assert.equal(missing.headers['content-encoding'], undefined);
      assert.equal(missing.text, '404 page not found\n');
    });

    it('keeps answering on connections that send nothing more after one request', async () => {
      const sockets = [];
      try {
        // Many windows connecting at once must not overflow the listen queue
        // (overflowing SYNs wait for a retry a second later). The queue the
        // kernel reports for the port is the figure that decides it; timings
        // in this busy test process would not be.
        const listening = execFileSync('ss', ['-Hltn', `sport = :${app.port}`], { encoding: 'utf8' }).trim().split(/\s+/);
        assert.ok(Number(listening[2]) >= 128, `listen queue of ${listening[2]}`);
        for (let i = 0; i < 50; i++) {
          const s = net.connect(app.port, '127.0.0.1');
          s.on('error', () => {});
          sockets.push(s);
        }
        const answered = (s) => new Promise((resolve) => {
          let got = '';
          const onData = (c) => {
            got += c;
            if (got.includes('\r\n\r\n')) { s.off('data', onData); resolve(got.split('\r\n')[0]); }
          };
          s.on('data', onData);
        });
        const ask = (s) => {
          const a = answered(s);
          s.write(`GET /alive HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\n\r\n`);
          return a;
        };
        const started = Date.now();
        const first = await Promise.all(sockets.map((s) => ask(s).then((line) => [line, Date.now() - started])));
        assert.ok(first.every(([line]) => line === 'HTTP/1.1 204 No Content'), first[0][0]);

        const t0 = Date.now();
        const r = await app.api('/api/ping');
        assert.equal(r.status, 200);
        assert.ok(Date.now() - t0 < 3000, `new request took ${Date.now() - t0} ms`);  // starving would be for good

        // Idle keep-alive connections have no time limit, unlike a header being read.
        await sleep(11_000);
        const later = await Promise.all(sockets.map(ask));
        assert.ok(later.every((line) => line === 'HTTP/1.1 204 No Content'), later[0]);
      } finally {
        for (const s of sockets) s.destroy();
      }
    });

    it('survives malformed requests and still answers afterwards', async () => {
      const host = `Host: 127.0.0.1:${app.port}\r\n`;
      const manyLines = 'GET / HTTP/1.1\r\n' + host + ('X-Fill: ' + 'a'.repeat(8000) + '\r\n').repeat(600) + '\r\n';
      const cases = [
        // [name, bytes, end the connection after writing]
        ['garbage', Buffer.concat([randomBytes(4096), Buffer.from('\r\n\r\n')]), true],
        ['no protocol version', 'GET /\r\n\r\n', true],
        ['bad chunks', `POST /api/link HTTP/1.1\r\n${host}X-Token: ${app.token}\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nxx\r\n`, true],
        ['body cut short', `POST /api/link HTTP/1.1\r\n${host}X-Token: ${app.token}\r\nContent-Length: 1000\r\n\r\n{"url"`, true],
        ['header cut short', `GET /api/ping HTTP/1.1\r\n${host}X-Tok`, true],
        ['header of several MiB in many lines', manyLines, false],
        ['one header line of several MiB', 'GET / HTTP/1.1\r\n' + host + 'X-Big: ' + 'b'.repeat(5 * MIB) + '\r\n\r\n', false],
        ['request line of several MiB', 'GET /' + 'c'.repeat(3 * MIB) + ' HTTP/1.1\r\n' + host + '\r\n', false],
      ];
      const results = await Promise.all(cases.map(([, bytes, end]) =>
        exchange(app.port, (s) => (end ? s.end(bytes) : s.write(bytes)), { maxMs: 12_000 })));
      cases.forEach(([name], i) => {
        const answer = results[i].data.toString('latin1');
        assert.ok(results[i].closed || /^HTTP\/1\.1 4\d\d /.test(answer), `${name}: neither refused nor closed`);
        assert.ok(!answer.startsWith('HTTP/1.1 2'), `${name}: answered as a success`);
      });
      assert.ok(app.running);
      const r = await app.api('/api/ping');
      assert.equal(r.status, 200);
    });

    it('keeps requests on one connection apart: a body is never read as the next request', async () => {
      const head = `Host: 127.0.0.1:${app.port}\r\nX-Token: ${app.token}\r\n`;
      const ping = `GET /api/ping HTTP/1.1\r\n${head}\r\n`;
      const link = '{"url":"https://example.org/get"}';
      const cases = [
        // [name, bytes, check of the status lines answered]
        ['a GET with a body, then a ping', `GET /api/link HTTP/1.1\r\n${head}Content-Length: ${link.length}\r\n\r\n${link}${ping}`,
          (st) => st.length >= 1 && st.length <= 2 && (st.length < 2 || st[1] === '200')],
        ['an OPTIONS with a body, then a ping', `OPTIONS /api/ping HTTP/1.1\r\n${head}Content-Length: ${link.length}\r\n\r\n${link}${ping}`,
          (st) => st.length >= 1 && st.length <= 2 && (st.length < 2 || st[1] === '200')],
        ['a Content-Length that is no number', `POST /api/ping HTTP/1.1\r\n${head}Content-Length: abc\r\n\r\n${ping}`,
          (st) => st[0] === '400'],
        ['a Content-Length with trailing letters', `POST /api/ping HTTP/1.1\r\n${head}Content-Length: 1x\r\n\r\n${ping}`,
          (st) => st[0] === '400'],
        ['a POST with a body, then a ping', `POST /api/link HTTP/1.1\r\n${head}Content-Length: ${link.length}\r\n\r\n${link}${ping}`,
          (st) => st.join() === '200,200'],
      ];
      // Done when both answers are in or the connection is closed; the cap is
      // only for a program that answers one and then waits.
      const both = (data) => (data.toString('latin1').match(/HTTP\/1\.1 \d{3} /g) || []).length >= 2;
      const results = await Promise.all(cases.map(([, bytes]) => exchange(app.port, (s) => s.write(bytes), { maxMs: 30000, until: both })));
      cases.forEach(([name, , check], i) => {
        const statuses = [...results[i].data.toString('latin1').matchAll(/HTTP\/1\.1 (\d{3}) /g)].map((m) => m[1]);
        assert.ok(check(statuses), `${name}: answered ${statuses.join(', ')}`);
      });
    });

  });

  describe('slow clients', { concurrency: true }, () => {
    // A copy of its own: the timing must not depend on the other tests' connections.
    let app;
    before(async () => { app = await startApp(); });
    after(async () => { await app?.stop(); });

    it('cuts off a header sent one byte a second after 10 s while serving others meanwhile', async () => {
      const slow = Buffer.from(`GET /alive HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nX-Slow: ${'s'.repeat(40)}`);
      const dripping = exchange(app.port, async (s, stopped) => {
        for (const byte of slow) {
          if (stopped()) return;
          s.write(Buffer.from([byte]));
          await sleep(1000);
        }
      }, { maxMs: 20_000 });
      const silent = exchange(app.port, () => {}, { maxMs: 20_000 });
      await sleep(4000);
      const t0 = Date.now();
      const r = await app.api('/api/ping');
      assert.equal(r.status, 200);
      assert.ok(Date.now() - t0 < 3000);  // well before the slow clients are cut off
      for (const [name, result] of [['byte by byte', await dripping], ['silent', await silent]]) {
        assert.ok(result.closed, `${name}: still open after 20 s`);
        assert.ok(result.closedAfter >= 9500 && result.closedAfter <= 12_500, `${name}: closed after ${result.closedAfter} ms`);
        assert.ok(!result.data.toString().includes('204'), `${name}: the unfinished request was served`);
      }
    });
  });

  describe('launchers and the API body', { concurrency: true }, () => {
    it('/api/link opens https addresses as one unchanged argument and refuses the rest', async () => {
      const app = await startApp();
      try {
        const weird = 'https://example.org/a b/ש"ל?q=1&r=<2> \'x\' $HOME `id`';
        const cases = [
          // [body, method, status, answer, opened]
          [JSON.stringify({ url: 'https://example.org/plain' }), 'POST', 200, '{"ok":true}\n', 'https://example.org/plain'],
          [JSON.stringify({ URL: weird }), 'POST', 200, '{"ok":true}\n', weird],
          [JSON.stringify({ Url: 'https://example.org/mixed', other: [1, 2] }), 'POST', 200, '{"ok":true}\n', 'https://example.org/mixed'],
          ['{"url":"https://example.org/first"} {"url":"https://example.org/second"', 'POST', 200, '{"ok":true}\n', 'https://example.org/first'],
          [JSON.stringify({ url: 'http://example.org/' }), 'POST', 400, { error: INVALID_LINK }],
          [JSON.stringify({ url: 'HTTPS://example.org/' }), 'POST', 400, { error: INVALID_LINK }],
          [JSON.stringify({ url: ' https://example.org/' }), 'POST', 400, { error: INVALID_LINK }],
          [JSON.stringify({ url: 'file:///etc/passwd' }), 'POST', 400, { error: INVALID_LINK }],
          ['{}', 'POST', 400, { error: INVALID_LINK }],
          [JSON.stringify({ url: 5 }), 'POST', 400, { error: INVALID_DATA }],
          [JSON.stringify({ url: ['https://example.org/'] }), 'POST', 400, { error: INVALID_DATA }],
          ['[]', 'POST', 400, { error: INVALID_DATA }],
          ['"https://example.org/"', 'POST', 400, { error: INVALID_DATA }],
          ['not json', 'POST', 400, { error: INVALID_DATA }],
          ['{"url":"https://example.org/cut', 'POST', 400, { error: INVALID_DATA }],
          ['', 'POST', 400, { error: INVALID_DATA }],
        ];
        const opened = [];
        for (const [body, method, status, answer, open] of cases) {
          const r = await app.request('/api/link', { method, body, headers: { 'Content-Type': 'application/json' } });
          assert.equal(r.status, status, body);
          assert.equal(r.headers['content-type'], 'application/json; charset=utf-8');
          assert.equal(r.headers['cache-control'], 'no-store');
          if (typeof answer === 'string') assert.equal(r.text, answer, body);
          else assert.equal(r.text, JSON.stringify(answer) + '\n', body);
          if (open) opened.push(open);
        }
        await waitFor(() => app.calls('open').length >= opened.length);
        await sleep(300);
        assert.deepEqual(app.calls('open').sort(), opened.map((u) => [u]).sort());
      } finally {
        await app.stop();
      }
    });

    it('takes a body of exactly 40 MiB and refuses one byte more, sized or chunked', async () => {
      const app = await startApp();
      try {
        // An ignored key pads the body; the address opened tells which bodies passed.
        const body = (size, url) => {
          const head = `{"url":"${url}","pad":"`;
          return Buffer.from(head + 'p'.repeat(size - head.length - 2) + '"}');
        };
        const cases = [
          [LIMIT, false, 'https://example.org/exact'],
          [LIMIT + 1, false, 'https://example.org/over'],
          [LIMIT, true, 'https://example.org/exact-chunked'],
          [LIMIT + 1, true, 'https://example.org/over-chunked'],
        ];
        for (const [size, chunked, url] of cases) {
          const b = body(size, url);
          assert.equal(b.length, size);
          const headers = { 'Content-Type': 'application/json' };
          if (chunked) headers['Transfer-Encoding'] = 'chunked';
          const r = await app.request('/api/link', { method: 'POST', body: b, headers });
          const pass = size <= LIMIT;
          assert.equal(r.status, pass ? 200 : 400, `${size} chunked=${chunked}`);
          assert.equal(r.text, pass ? '{"ok":true}\n' : JSON.stringify({ error: INVALID_DATA }) + '\n');
        }
        await waitFor(() => app.calls('open').length >= 2);
        await sleep(300);
        assert.deepEqual(app.calls('open').sort(), [['https://example.org/exact'], ['https://example.org/exact-chunked']]);
        assert.equal((await app.api('/api/ping')).status, 200);
      } finally {
        await app.stop();
      }
    });

    it('/gosite opens the site home without the token and answers 204 with no body', async () => {
      const site = 'https://site.example.test/zelfira home/';
      const app = await startApp({ env: { ZELFIRA_SITE_HOME: site } });
      try {
        const r = await app.request('/gosite', { token: null });
        assert.equal(r.status, 204);
        assert.equal(r.text, '');
        await waitFor(() => app.calls('open').length);
        await sleep(200);
        assert.deepEqual(app.calls('open'), [[site]]);
      } finally {
        await app.stop();
      }
    });

    it('/api/quit needs the token, answers {"ok":true} and ends the process with 0 about 300 ms later', async () => {
      const app = await startApp();
      try {
        const refused = await app.request('/api/quit', { method: 'POST', body: '{}', token: 'f'.repeat(48) });
        assert.equal(refused.status, 403);
        await sleep(600);
        assert.ok(app.running);
        const t0 = Date.now();
        const r = await app.api('/api/quit', {});
        assert.equal(r.status, 200);
        assert.equal(r.text, '{"ok":true}\n');
        const code = await Promise.race([app.exited, sleep(5000).then(() => 'still running')]);
        const took = Date.now() - t0;
        assert.equal(code, 0);
        assert.ok(took >= 250 && took <= 5000, `ended ${took} ms after the request`);
      } finally {
        await app.stop();
      }
    });
  });

  describe('start-up window', { concurrency: true }, () => {
    const cases = [
      { name: 'the stub browser', opts: {}, profile: (h) => `${h}/.cache` },
      { name: 'a cache folder of its own', opts: (h) => ({ env: { XDG_CACHE_HOME: `${h}/elsewhere` } }), profile: (h) => `${h}/elsewhere` },
      { name: 'an empty cache variable', opts: { env: { XDG_CACHE_HOME: '' } }, profile: (h) => `${h}/.cache` },
      { name: 'a relative cache variable', opts: { env: { XDG_CACHE_HOME: 'rel/cache' } }, profile: (h) => `${h}/.cache` },
      { name: 'no browser', opts: { browser: 'none' }, fallback: true },
      { name: 'a browser that cannot start', opts: { browser: '/etc/hostname' }, fallback: true },
    ];
    for (const c of cases) {
      it(`opens the editor 150 ms after start with ${c.name}`, async () => {
        const home = mkdtempSync(tmpdir() + '/zelfira-home-');
        const opts = typeof c.opts === 'function' ? c.opts(home) : c.opts;
        const app = await startApp({ ...opts, home });
        try {
          const kind = c.fallback ? 'open' : 'browser';
          await waitFor(() => app.calls(kind).length, 3000);
          await sleep(500);
          const address = `http://127.0.0.1:${app.port}/`;
          if (c.fallback) {
            assert.deepEqual(app.calls('open'), [[address]]);
            assert.deepEqual(app.calls('browser'), []);
          } else {
            assert.deepEqual(app.calls('browser'), [windowArgs(address, c.profile(home))]);
            assert.deepEqual(app.calls('open'), []);
          }
          const after = app.callTimes(kind)[0] - app.startedAt;
          assert.ok(after >= 150 && after < 5000, `window asked for ${after} ms after start`);
        } finally {
          await app.stop();
          rmSync(home, { recursive: true, force: true });
        }
      });
    }
  });

  describe('one running copy', { concurrency: true }, () => {
    it('a second start of the same version opens a window on the first copy and ends at once', async () => {
      const first = await startApp();
      let second;
      try {
        await waitFor(() => first.calls('browser').length === 1);
        second = await startApp({ port: first.port, home: first.home, wait: false });
        // At once: not after the ten seconds of a take-over, with room for a busy machine.
        const code = await Promise.race([second.exited, sleep(8000).then(() => 'still running')]);
        assert.equal(code, 0);
        await waitFor(() => second.calls('browser').length);
        await sleep(200);
        assert.deepEqual(second.calls('browser'), [windowArgs(`http://127.0.0.1:${first.port}/`, `${first.home}/.cache`)]);
        assert.deepEqual(second.calls('open'), []);
        // The first copy serves on, alone, with its own token; it opened no window of its own for this.
        const page = await first.request('/');
        assert.equal(/var TOKEN = "([0-9a-f]+)"/.exec(page.text)[1], first.token);
        assert.equal((await first.api('/api/ping')).status, 200);
        assert.equal(first.calls('browser').length, 1);
      } finally {
        await second?.stop();
        await first.stop();
      }
    });

    const copyPage = ({ app = 'VelmoraQuiz', version, token }) =>
      `<!doctype html><html lang="he" dir="rtl" data-app="${app}"${version ? ` data-version="${version}"` : ''}>` +
      `<head><meta charset="utf-8"></head><body><script>${token ? `var TOKEN = "${token}";` : ''}</script></body></html>`;

    // A stand-in for a running copy: serves `page` at "/", and on POST /api/quit
    // with its token answers and (when it lets go) stops listening 300 ms later.
    async function fakeCopy(port, page, token, letsGo = true) {
      return startFakeServer((req, res, body, fake) => {
        if (req.url === '/api/quit' && req.method === 'POST') {
          if (req.headers['x-token'] !== token) {
            res.writeHead(403).end('forbidden\n');
            return;
          }
          res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' }).end('{"ok":true}\n');
          if (letsGo) setTimeout(() => fake.close(), 300);
          return;
        }
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page);
      }, { port });
    }

    const hex = () => randomBytes(24).toString('hex');
    const takeover = [
      { name: 'an older copy', version: '0.9' },
      { name: 'a copy of version "1.0" (compared as text)', version: '1.0' },
      { name: 'a newer copy', version: '1.0.1' },
    ];
    for (const c of takeover) {
      it(`takes the port over from ${c.name}`, async () => {
        const port = await freePort();
        const token = 'abc123' + hex().slice(6);
        const fake = await fakeCopy(port, copyPage({ version: c.version, token }), token);
        const app = await startApp({ port, wait: false });
        try {
          await waitFor(() => app.calls('browser').length, 12_000);
          assert.equal(windowPort(app.calls('browser')[0]), port);
          const page = await app.ready();
          assert.match(page.text, /data-version="1\.0\.0"/);
          assert.notEqual(app.token, token);
          const asked = fake.requests.filter((r) => r.url === '/api/quit');
          assert.equal(asked.length, 1);
          assert.equal(asked[0].method, 'POST');
          assert.equal(asked[0].headers['x-token'], token);
          assert.equal(asked[0].body, '{}');
          // The probe addressed the copy by its listening address, which its host guard demands.
          assert.equal(fake.requests[0].url, '/');
          assert.equal(fake.requests[0].headers.host, `127.0.0.1:${port}`);
        } finally {
          await app.stop();
          await fake.close();
        }
      });
    }

    const elsewhere = [
      { name: 'a page whose data-app differs in letter case', page: () => copyPage({ app: 'velmoraQuiz', version: '0.9', token: hex() }) },
      { name: 'a page whose first data-app is another program', page: () => `<div data-app="Other"></div>` + copyPage({ version: '0.9', token: hex() }) },
      { name: 'a copy that gives no token', page: () => copyPage({ version: '0.9' }) },
      {
        name: 'a copy that gives no token after long unclosed runs of its marks',
        page: () => `data-app="${'a'.repeat(300_000)} var TOKEN = "${'f'.repeat(300_000)}` + copyPage({ version: '0.9' }),
      },
      { name: 'a foreign web server', page: () => '<!doctype html><title>router</title><p>hello' },
    ];
    for (const c of elsewhere) {
      it(`listens on another port when the port holds ${c.name}`, async () => {
        const port = await freePort();
        const page = c.page();
        const token = /var TOKEN = "([0-9a-f]+)"/.exec(page)?.[1];
        const fake = await fakeCopy(port, page, token);
        const app = await startApp({ port, wait: false });
        try {
          await waitFor(() => app.calls('browser').length, 9000);
          // Well before the ten seconds a take-over may wait, with room for a busy machine.
          const took = app.callTimes('browser')[0] - app.startedAt;
          assert.ok(took < 8000, `window after ${took} ms`);
          app.port = windowPort(app.calls('browser')[0]);
          assert.notEqual(app.port, port);
          assert.deepEqual(app.calls('browser')[0], windowArgs(`http://127.0.0.1:${app.port}/`, `${app.home}/.cache`));
          await app.ready();
          assert.equal((await app.api('/api/ping')).status, 200);
          // The host guard takes the chosen port as its address.
          assert.equal((await app.request('/alive', { host: `127.0.0.1:${port}` })).status, 403);
          assert.deepEqual(fake.requests.filter((r) => r.url !== '/'), [], 'nothing but the probe reached the other server');
          assert.ok(fake.listening);
        } finally {
          await app.stop();
          await fake.close();
        }
      });
    }

    it('gives up after about 10 s on a copy that answers the quit request but keeps the port', async () => {
      const port = await freePort();
      const token = hex();
      const fake = await fakeCopy(port, copyPage({ version: '0.9', token }), token, false);
      const app = await startApp({ port, wait: false });
      try {
        await waitFor(() => app.calls('browser').length, 20_000, 50);
        const took = app.callTimes('browser')[0] - app.startedAt;
        assert.ok(took >= 9500 && took <= 16_000, `window after ${took} ms`);
        app.port = windowPort(app.calls('browser')[0]);
        assert.notEqual(app.port, port);
        await app.ready();
        assert.equal(fake.requests.filter((r) => r.url === '/api/quit').length, 1);
      } finally {
        await app.stop();
        await fake.close();
      }
    });

    it('does not wait past the probe\'s 3 s limit for a server that never answers', async () => {
      const port = await freePort();
      const held = new Set();
      const silent = net.createServer((s) => { held.add(s); s.on('error', () => {}); });
      await new Promise((r) => silent.listen(port, '127.0.0.1', r));
      const app = await startApp({ port, wait: false });
      try {
        await waitFor(() => app.calls('browser').length, 8000, 50);
        const took = app.callTimes('browser')[0] - app.startedAt;
        assert.ok(took >= 2900 && took <= 8000, `window after ${took} ms`);
        app.port = windowPort(app.calls('browser')[0]);
        assert.notEqual(app.port, port);
        await app.ready();
      } finally {
        await app.stop();
        for (const s of held) s.destroy();
        silent.close();
      }
    });
  });
});

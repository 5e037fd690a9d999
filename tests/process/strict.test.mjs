// Strict request input, as raw bytes over a socket: a malformed request is
// answered 400 and its connection closed before any route runs, an oversized
// one 400, 414 or 431 and closed the same way, and every answer carries each
// header once. No bytes end the process.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, exchange, sleep } from './harness.mjs';
import { INVALID_DATA } from './texts.mjs';

// The answers in a connection's bytes: [{status, head (lines), body}].
function answers(bytes) {
  const text = bytes.toString('latin1');
  const out = [];
  let at = 0;
  while (at < text.length) {
    const end = text.indexOf('\r\n\r\n', at);
    if (end < 0) break;
    const lines = text.slice(at, end).split('\r\n');
    const length = Number(/^content-length: *(\d+)$/im.exec(lines.join('\n'))?.[1] ?? 0);
    out.push({ status: Number(lines[0].slice(9, 12)), head: lines, body: text.slice(end + 4, end + 4 + length),
      whole: text.length >= end + 4 + length });
    at = end + 4 + length;
  }
  return out;
}

// An exchange is done once one whole answer is in (or the connection closed):
// a busy machine may take seconds to answer, and nothing needs waiting longer.
const oneAnswer = { maxMs: 30_000, until: (data) => answers(data).some((a) => a.whole) };

function eachHeaderOnce(answer, what) {
  const names = answer.head.slice(1).map((l) => l.slice(0, l.indexOf(':')).toLowerCase());
  assert.equal(new Set(names).size, names.length, `${what}: headers ${names.join(', ')}`);
}

describe('strict request input', { concurrency: true }, () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { await app?.stop(); });

  it('answers a malformed request 400 and closes, before any route runs', async () => {
    const host = `Host: 127.0.0.1:${app.port}\r\n`;
    const token = `X-Token: ${app.token}\r\n`;
    // "/gosite" opens the site through the xdg-open stub, and "/api/save" writes
    // into the library: either would show a route that ran.
    const go = (fields, line = 'GET /gosite HTTP/1.1') => `${line}\r\n${fields}\r\n`;
    const save = (fields) => {
      const body = JSON.stringify({ id: '', data: { title: 'x' } });
      return `POST /api/save HTTP/1.1\r\n${fields}Content-Type: application/json\r\nContent-Length: ${body.length}\r\n\r\n${body}`;
    };
    const cases = [
      // [name, bytes]
      ['NUL after the Host value', go(`Host: 127.0.0.1:${app.port}\0x\r\n`)],
      ['NUL after the Host value, saving', save(`Host: 127.0.0.1:${app.port}\0\r\n${token}`)],
      ['NUL after the token', save(`${host}X-Token: ${app.token}\0more\r\n`)],
      ['NUL in the request target', go(host, 'GET /gosite\0 HTTP/1.1')],
      ['NUL in a field name', go(`${host}X-\0A: 1\r\n`)],
      ['bare CR inside a value', go(`${host}X-A: a\rb\r\n`)],
      ['bare CR ending a line', go(`${host}X-A: a\rX-B: b\r\n`)],
      ['bare LF ending a line', go(`${host}X-A: a\nX-B: b\r\n`)],
      ['bare LF ending the request line', `GET /gosite HTTP/1.1\n${host}\r\n`],
      ['control character in a value', go(`${host}X-A: a\x01b\r\n`)],
      ['DEL in a value', go(`${host}X-A: a\x7fb\r\n`)],
      ['escape in a field name', go(`${host}X\x1bA: 1\r\n`)],
      ['tab in the request line', go(host, 'GET\t/gosite HTTP/1.1')],
      ['continuation line with a space', go(`${host}X-A: a\r\n b\r\n`)],
      ['continuation line with a tab', go(`${host}X-A: a\r\n\tb\r\n`)],
      ['first field line indented', go(` X-A: a\r\n${host}`)],
      ['space before the colon', go(`${host}X-A : a\r\n`)],
      ['two different Content-Length', go(`${host}Content-Length: 1\r\nContent-Length: 2\r\n`) + 'ab'],
      ['two equal Content-Length', go(`${host}Content-Length: 1\r\nContent-Length: 1\r\n`) + 'a'],
      ['Content-Length as a list', go(`${host}Content-Length: 1, 1\r\n`) + 'a'],
      ['Content-Length with a sign', go(`${host}Content-Length: +1\r\n`) + 'a'],
      ['negative Content-Length', go(`${host}Content-Length: -1\r\n`)],
      ['empty Content-Length', go(`${host}Content-Length: \r\n`)],
      ['Content-Length in hexadecimal', go(`${host}Content-Length: 0x1\r\n`) + 'a'],
      ['Content-Length past 64 bits', go(`${host}Content-Length: 99999999999999999999999\r\n`)],
      ['Transfer-Encoding, then Content-Length', go(`${host}Transfer-Encoding: chunked\r\nContent-Length: 5\r\n`) + '0\r\n\r\n'],
      ['Content-Length, then Transfer-Encoding', go(`${host}Content-Length: 5\r\nTransfer-Encoding: chunked\r\n`) + '0\r\n\r\n'],
      ['unknown coding alone', go(`${host}Transfer-Encoding: gzip\r\n`)],
      ['unknown coding before chunked', go(`${host}Transfer-Encoding: gzip, chunked\r\n`) + '0\r\n\r\n'],
      ['unknown coding, then Content-Length', go(`${host}Transfer-Encoding: identity\r\nContent-Length: 1\r\n`) + 'a'],
      ['two Transfer-Encoding fields', go(`${host}Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n`) + '0\r\n\r\n'],
      ['two Host fields', go(`${host}${host}`)],
    ];
    const before = (await app.api('/api/saved')).text;
    // After the bad request, a good one on the same connection: it must not be answered.
    const next = `GET /alive HTTP/1.1\r\n${host}\r\n`;
    const results = await Promise.all(cases.map(([, bytes]) =>
      exchange(app.port, (s) => s.write(Buffer.concat([Buffer.from(bytes, 'latin1'), Buffer.from(next)])), { maxMs: 30_000 })));
    cases.forEach(([name], i) => {
      const got = answers(results[i].data);
      assert.deepEqual(got.map((a) => a.status), [400], `${name}: ${results[i].data.toString('latin1').slice(0, 200)}`);
      assert.ok(results[i].closed, `${name}: connection left open`);
      assert.ok(got[0].head.includes('Connection: close'), `${name}: ${got[0].head}`);
      eachHeaderOnce(got[0], name);
    });
    await sleep(300);  // a started stub writes its record a moment later
    assert.deepEqual(app.calls('open'), []);
    assert.equal((await app.api('/api/saved')).text, before);
  });

  it('answers oversized and cut-short requests, closes them, and serves on', async () => {
    const host = `Host: 127.0.0.1:${app.port}\r\n`;
    const token = `X-Token: ${app.token}\r\n`;
    const MiB = 1 << 20;
    const go = (fields, line = 'GET /gosite HTTP/1.1') => `${line}\r\n${host}${fields}\r\n`;
    const quiz = JSON.stringify({ id: '', data: { title: 'x' } });
    const save = (framing, body) =>
      `POST /api/save HTTP/1.1\r\n${host}${token}Content-Type: application/json\r\n${framing}\r\n${body}`;
    const fields = Array.from({ length: 10_000 }, (_, i) => `X-${i}: 1\r\n`).join('');
    const cases = [
      // [name, bytes, status, the client ends its side after them]
      ['field name of 100 KB', go(`${'X'.repeat(100_000)}: 1\r\n`), 431],
      ['field name of 1 MiB', go(`${'X'.repeat(MiB)}: 1\r\n`), 431],
      ['field value of 1 MiB', go(`X-A: ${'v'.repeat(MiB)}\r\n`), 431],
      ['10,000 header fields', go(fields), 431],
      ['request line of 1 MiB', go('', `GET /gosite HTTP/1.1${'1'.repeat(MiB)}`), 400],
      ['target of 1 MiB', go('', `GET /gosite?${'q'.repeat(MiB)} HTTP/1.1`), 414],
      ['method of 100 KB', go('', `${'M'.repeat(100_000)} /gosite HTTP/1.1`), 400],
      // A body is read by its route, which answers as for any unreadable body.
      ['chunk-size line of 1 MiB', save('Transfer-Encoding: chunked\r\n', `${'1'.repeat(MiB)}\r\n`), 400],
      ['chunk extension of 1 MiB',
        save('Transfer-Encoding: chunked\r\n', `${quiz.length.toString(16)};${'e'.repeat(MiB)}\r\n${quiz}\r\n0\r\n\r\n`), 400],
      ['body that ends early', save(`Content-Length: ${quiz.length + 100}\r\n`, quiz), 400, true],
    ];
    const before = (await app.api('/api/saved')).text;
    for (const [name, bytes, status, end] of cases) {
      const r = await exchange(app.port, (s) => {
        s.write(Buffer.from(bytes, 'latin1'));
        if (end) s.end();
      }, { maxMs: 15000 });
      const got = answers(r.data);
      assert.deepEqual(got.map((a) => a.status), [status], `${name}: ${r.data.toString('latin1').slice(0, 200)}`);
      assert.ok(r.closed, `${name}: connection left open`);
      assert.ok(got[0].head.includes('Connection: close'), `${name}: ${got[0].head}`);
      eachHeaderOnce(got[0], name);
      if (bytes.startsWith('POST')) assert.deepEqual(JSON.parse(Buffer.from(got[0].body, 'latin1').toString('utf8')), { error: INVALID_DATA }, name);
      // The next connection is served.
      const next = await exchange(app.port, (s) => s.write(`GET /alive HTTP/1.1\r\n${host}Connection: close\r\n\r\n`));
      assert.deepEqual(answers(next.data).map((a) => a.status), [204], `after ${name}`);
    }
    assert.ok(app.running, 'the program is alive');
    assert.equal((await app.request('/')).status, 200);
    assert.equal((await app.api('/api/saved')).text, before, 'nothing was saved');
    await sleep(300);  // a started stub writes its record a moment later
    assert.deepEqual(app.calls('open'), []);
  });

  it('serves well-formed requests that lie close to the refused ones', async () => {
    const host = `Host: 127.0.0.1:${app.port}\r\n`;
    const token = `X-Token: ${app.token}\r\n`;
    const chunked = (body) => `${body.length.toString(16)}\r\n${body}\r\n0\r\n\r\n`;
    const cases = [
      // [name, bytes, status, body]
      ['tab inside a value', `GET /alive HTTP/1.1\r\n${host}X-A: a\tb\r\n\r\n`, 204, ''],
      ['spaces and tabs around values', `GET /api/ping HTTP/1.1\r\nHost: \t127.0.0.1:${app.port} \t\r\nX-Token:  ${app.token}\t\r\n\r\n`, 200, '{"ok":true}\n'],
      ['Content-Length of zero', `GET /alive HTTP/1.1\r\n${host}Content-Length: 0\r\n\r\n`, 204, ''],
      ['Content-Length with leading zeros', `POST /api/ping HTTP/1.1\r\n${host}${token}Content-Length: 002\r\n\r\n{}`, 200, '{"ok":true}\n'],
      ['a chunked body', `POST /api/link HTTP/1.1\r\n${host}${token}transfer-encoding: Chunked\r\n\r\n${chunked('{"url":"ftp://x"}')}`, 400, null],
      ['any method token', `M-SEARCH /alive HTTP/1.1\r\n${host}\r\n`, 204, ''],
      ['HTTP/1.0', `GET /alive HTTP/1.0\r\n${host}\r\n`, 204, ''],
      ['bytes above 127 in a value', `GET /alive HTTP/1.1\r\n${host}X-A: \xd7\xa9\r\n\r\n`, 204, ''],
    ];
    for (const [name, bytes, status, body] of cases) {
      const r = await exchange(app.port, (s) => s.write(Buffer.from(bytes, 'latin1')), oneAnswer);
      const got = answers(r.data);
      assert.equal(got.length, 1, `${name}: ${r.data.toString('latin1')}`);
      assert.equal(got[0].status, status, name);
      if (body !== null) assert.equal(got[0].body, body, name);
      eachHeaderOnce(got[0], name);
    }
  });

  it('writes each header once, also when it closes the connection after the answer', async () => {
    const host = `Host: 127.0.0.1:${app.port}\r\n`;
    const token = `X-Token: ${app.token}\r\n`;
    const cases = [
      ['the editor page', `GET / HTTP/1.1\r\n${host}\r\n`],
      ['closed on request', `GET /alive HTTP/1.1\r\n${host}Connection: close\r\n\r\n`],
      ['closed on request, 403', `GET /api/ping HTTP/1.1\r\n${host}Connection: close\r\n\r\n`],
      ['a body left unread', `GET /api/ping HTTP/1.1\r\n${host}${token}Connection: close\r\nContent-Length: 2\r\n\r\n{}`],
      ['a body left unread, 404', `POST /nowhere HTTP/1.1\r\n${host}Content-Length: 2\r\n\r\n{}`],
      ['an API error', `POST /api/link HTTP/1.1\r\n${host}${token}Content-Length: 2\r\n\r\n[]`],
      ['HTTP/1.0', `GET /api/ping HTTP/1.0\r\n${host}${token}\r\n`],
    ];
    for (const [name, bytes] of cases) {
      const r = await exchange(app.port, (s) => s.write(bytes), oneAnswer);
      const got = answers(r.data);
      assert.equal(got.length, 1, name);
      eachHeaderOnce(got[0], name);
    }
  });
});

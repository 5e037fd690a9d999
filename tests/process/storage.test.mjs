// The library of saved quizzes, the working draft and the preferences, as the
// editor reaches them through the API: what is stored (byte for byte), what is
// answered, the errors, and that nothing is lost or torn when requests run side
// by side or the process is killed in the middle of writing.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  readFileSync, writeFileSync, readdirSync, mkdirSync, existsSync, rmSync, mkdtempSync, statSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import net from 'node:net';
import { startApp, sleep } from './harness.mjs';
import { INVALID_DATA, SAVING_FAILED, NOT_FOUND, BAD_PICTURE } from './texts.mjs';
import { makePNG, makeJPEG, pngAddress, jpegAddress } from '../core/pictures.mjs';
import { createHash } from 'node:crypto';

const ID = /^[0-9a-f]{20}$/;
// RFC 3339 with a fraction of up to nine digits (no trailing zero) and an offset.
const RFC3339 = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{0,8}[1-9])?(Z|[+-]\d\d:\d\d)$/;

const configDir = (app) => join(app.home, '.config', 'VelmoraQuiz');
const savedDir = (app) => join(configDir(app), 'saved');
const post = (app, path, text) => app.api(path, text);  // a string body goes as it is

async function ok(responsePromise) {
  const r = await responsePromise;
  assert.equal(r.status, 200, r.text);
  return r.json();
}

// Runs the calls with at most `width` under way at a time; their answers in order.
async function inParallel(width, calls) {
  const answers = [];
  let next = 0;
  const worker = async () => {
    while (next < calls.length) {
      const i = next++;
      answers[i] = await calls[i]();
    }
  };
  await Promise.all(Array.from({ length: width }, worker));
  return answers;
}

async function failsWith(responsePromise, text) {
  const r = await responsePromise;
  assert.equal(r.status, 400, r.text);
  assert.deepEqual(r.json(), { error: text });
}

describe('library and draft', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { await app?.stop(); });

  it('reports nothing stored at the first start', async () => {
    // Before anything else runs in this copy.
    const r = await app.api('/api/state');
    assert.equal(r.status, 200);
    assert.equal(r.text, '{"draft":null,"folder":"חידונים","prefs":{"accepted":false},"saved":[],"version":"1.0.0"}\n');
    assert.equal((await app.api('/api/saved')).text, '[]\n');
  });

  it('stores the data text byte for byte under the given or a new identifier, newest first', async () => {
    const data = '{ "title" : "שם <b> & \\"x\\"", "_summary":"6 שאלות",\n "n": 1.50, "deep": [ {}, [] ] }';
    const given = 'aaaaaaaaaaaaaaaaaaaa';
    const first = await ok(post(app, '/api/save', `{"id":"${given}","data":${data}}  trailing`));
    assert.deepEqual(first, { id: given });
    assert.equal(readFileSync(join(savedDir(app), `${given}.json`), 'utf8'), data);

    // Anything but a well-formed identifier gets a new one, which heads the list.
    for (const id of ['""', '"AAAAAAAAAAAAAAAAAAAA"', '"aaaaaaaaaaaaaaaaaaa"', '"aaaaaaaaaaaaaaaaaaaa0"', 'null']) {
      await sleep(5);
      const { id: made } = await ok(post(app, '/api/save', `{"ID":${id},"data":{"title":${JSON.stringify(`t ${id}`)}}}`));
      assert.match(made, ID, id);
      assert.notEqual(made, given);
      const list = await ok(app.api('/api/saved'));
      assert.equal(list[0].id, made, id);
      assert.equal(list[0].title, `t ${id}`);
    }
    const list = await ok(app.api('/api/saved'));
    assert.ok(list.length >= 6);
    const entry = list.find((e) => e.id === given);
    assert.deepEqual(Object.keys(entry), ['id', 'title', 'summary', 'updated']);
    assert.equal(entry.title, 'שם <b> & "x"');
    assert.equal(entry.summary, '6 שאלות');
    assert.match(entry.updated, RFC3339);
    const times = list.map((e) => Date.parse(e.updated));
    assert.deepEqual(times, [...times].sort((a, b) => b - a), 'newest first');

    // Saving again moves the entry to the top.
    await sleep(5);
    await ok(post(app, '/api/save', `{"id":"${given}","data":${data}}`));
    assert.equal((await ok(app.api('/api/saved')))[0].id, given);

    // Loading answers the same value in compact form, with "<", ">" and "&" escaped.
    const loaded = await app.api('/api/load', { id: given });
    assert.equal(loaded.status, 200);
    assert.equal(loaded.text,
      '{"title":"שם \\u003cb\\u003e \\u0026 \\"x\\"","_summary":"6 שאלות","n":1.50,"deep":[{},[]]}\n');
    assert.deepEqual(loaded.json(), JSON.parse(data));

    // A title cut inside an emoji, as the browser sends it: kept as it came,
    // listed with U+FFFD, loaded back unchanged.
    const cut = JSON.stringify({ title: 'ab😀'.slice(0, 3) });
    const { id: cutId } = await ok(post(app, '/api/save', `{"data":${cut}}`));
    assert.equal(readFileSync(join(savedDir(app), `${cutId}.json`), 'utf8'), cut);
    assert.equal((await ok(app.api('/api/saved'))).find((e) => e.id === cutId).title, 'ab\uFFFD');
    assert.equal((await app.api('/api/load', { id: cutId })).text, cut + '\n');
  });

  it('saves a quiz sent after "Expect: 100-continue", whether the client waits for the go-ahead or not', async () => {
    // One raw connection: the header first, the body when `waitFor100` has
    // come (or at once). Resolves the bytes the server wrote.
    const exchange = (path, body, waitFor100) => new Promise((resolve, reject) => {
      const s = net.connect(app.port, '127.0.0.1');
      let got = Buffer.alloc(0);
      let sent = !waitFor100;
      s.on('error', reject);
      s.on('data', (c) => {
        got = Buffer.concat([got, c]);
        if (!sent && got.toString('latin1').startsWith('HTTP/1.1 100 Continue\r\n\r\n')) {
          sent = true;
          s.write(body);
        }
      });
      s.on('end', () => resolve(got.toString('utf8')));
      s.write(`POST ${path} HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nX-Token: ${app.token}\r\n` +
        `Content-Type: application/json\r\nExpect: 100-continue\r\nConnection: close\r\n` +
        `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n`);
      if (!waitFor100) s.write(body);
    });
    const final = (text) => {
      const at = text.startsWith('HTTP/1.1 100 Continue\r\n\r\n') ? 25 : 0;
      const head = text.slice(at, text.indexOf('\r\n\r\n', at));
      return { status: Number(head.slice(9, 12)), body: text.slice(text.indexOf('\r\n\r\n', at) + 4) };
    };
    for (const waitFor100 of [true, false]) {
      const data = JSON.stringify({ title: `continued ${waitFor100}` });
      const text = await exchange('/api/save', `{"id":"","data":${data}}`, waitFor100);
      assert.ok(text.startsWith('HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n'), text);
      const { status, body } = final(text);
      assert.equal(status, 200, text);
      const { id } = JSON.parse(body);
      assert.match(id, ID);
      assert.equal(readFileSync(join(savedDir(app), `${id}.json`), 'utf8'), data);
    }
    // A route that reads no body gives no go-ahead: its answer comes at once.
    const text = await exchange('/api/ping', '{}', false);
    assert.equal(final(text).status, 200, text);
    assert.ok(!text.includes('100 Continue'), text);
  });

  it('refuses save bodies it cannot read', async () => {
    for (const body of ['', 'not json', '{"id": 5, "data": {}}', '[1]', '{"id":"x"}']) {
      await failsWith(post(app, '/api/save', body), INVALID_DATA);
    }
  });

  it('answers "not found" for every bad load or delete', async () => {
    const bodies = ['', 'not json', '{"id": 7}', '{"id":""}', '{"id":"ABCDEFABCDEFABCDEFAB"}',
      '{"id":"../../etc/passwd"}', '{"id":"0123456789abcdef012"}', '{"id":"ffffffffffffffffffff"}'];
    for (const body of bodies) await failsWith(post(app, '/api/load', body), NOT_FOUND);
    for (const body of bodies.slice(0, 6)) await failsWith(post(app, '/api/delete', body), NOT_FOUND);
  });

  it('lists damaged files with empty texts, skips other names, and will not load them', async () => {
    mkdirSync(savedDir(app), { recursive: true });
    const damaged = 'dddddddddddddddddddd';
    writeFileSync(join(savedDir(app), `${damaged}.json`), '{"title":"half a file", "_summary": "s"');
    const wrongKinds = 'eeeeeeeeeeeeeeeeeeee';
    writeFileSync(join(savedDir(app), `${wrongKinds}.json`), '{"title": 5, "_summary": "kept"}');
    const trailing = 'cccccccccccccccccccc';
    writeFileSync(join(savedDir(app), `${trailing}.json`), '{"title":"x"} {"title":"y"}');
    writeFileSync(join(savedDir(app), 'notes.txt'), '{"title":"not listed"}');
    writeFileSync(join(savedDir(app), `${damaged}.json.123.tmp`), '{"title":"not listed"}');
    mkdirSync(join(savedDir(app), 'folder.json'), { recursive: true });

    const list = await ok(app.api('/api/saved'));
    const byId = Object.fromEntries(list.map((e) => [e.id, e]));
    assert.equal(byId[damaged].title, '');
    assert.equal(byId[damaged].summary, '');
    assert.equal(byId[trailing].title, '');
    assert.equal(byId[wrongKinds].title, '');
    assert.equal(byId[wrongKinds].summary, 'kept');
    assert.ok(!list.some((e) => e.title === 'not listed' || e.id === 'folder' || e.id === 'notes'));
    for (const id of [damaged, trailing]) await failsWith(app.api('/api/load', { id }), NOT_FOUND);
  });

  it('deletes an entry, and takes a missing one for done', async () => {
    const { id } = await ok(app.api('/api/save', { id: '', data: { title: 'to delete' } }));
    const after = await ok(app.api('/api/delete', { id }));
    assert.ok(!after.some((e) => e.id === id));
    assert.ok(!existsSync(join(savedDir(app), `${id}.json`)));
    assert.deepEqual(await ok(app.api('/api/delete', { id })), await ok(app.api('/api/saved')));
  });

  it('keeps the draft as it came and gives it back at start', async () => {
    const draft = '{ "id" : "", "data" : {"title":"<טיוטה>", "n": 1e2} }';
    assert.equal((await post(app, '/api/draft', `  ${draft}  {"ignored": true}`)).text, '{"ok":true}\n');
    assert.equal(readFileSync(join(configDir(app), 'draft.json'), 'utf8'), draft);
    const state = await app.api('/api/state');
    assert.ok(state.text.startsWith('{"draft":{"id":"","data":{"title":"\\u003cטיוטה\\u003e","n":1e2}},"folder"'),
      state.text);
    // Any JSON value will do as a draft.
    await ok(post(app, '/api/draft', '"just text"'));
    assert.equal((await ok(app.api('/api/state'))).draft, 'just text');
    await failsWith(post(app, '/api/draft', '{"open": '), INVALID_DATA);
    assert.equal(readFileSync(join(configDir(app), 'draft.json'), 'utf8'), '"just text"');
  });
});

describe('the picture store', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { await app?.stop(); });
  const png = makePNG(5, 3);
  const jpeg = makeJPEG();
  const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

  it('keeps each picture once under the hash of its bytes, and gives it back by that name', async () => {
    const a = await ok(app.api('/api/picture', { data: pngAddress(png) }));
    const b = await ok(app.api('/api/picture', { data: jpegAddress(jpeg) }));
    assert.deepEqual([a, b], [{ name: `pictures/${sha(png)}.png` }, { name: `pictures/${sha(jpeg)}.jpg` }]);
    assert.deepEqual(await ok(app.api('/api/picture', { data: pngAddress(png) })), a, 'the same picture, the same name');
    // The bytes posted as they are, as the editor sends a picture it has just made.
    const raw = (bytes, type) => app.request('/api/picture', { method: 'POST', body: Buffer.from(bytes), headers: { 'Content-Type': type } });
    assert.deepEqual(await ok(raw(jpeg, 'image/jpeg')), b);
    const bad = await raw(Buffer.concat([Buffer.from(png).subarray(0, 8), Buffer.alloc(64)]), 'image/png');
    assert.equal(bad.status, 400);
    assert.deepEqual(readdirSync(join(configDir(app), 'pictures')).sort(), [`${sha(png)}.png`, `${sha(jpeg)}.jpg`].sort());
    assert.deepEqual(readFileSync(join(configDir(app), a.name)), png);
    const missing = `pictures/${'0'.repeat(64)}.png`;
    const got = await ok(app.api('/api/pictures', { names: [b.name, missing, a.name, '../draft.json', a.name] }));
    assert.deepEqual(got, { [a.name]: pngAddress(png), [b.name]: jpegAddress(jpeg) });
    // A library entry and the draft that name their pictures are kept as they came.
    const quiz = { title: 'x', cats: [{ name: 'c', qs: [{ q: 'q', img: a.name, aimg: b.name }] }] };
    const { id } = await ok(app.api('/api/save', { id: '', data: quiz }));
    assert.deepEqual(await ok(app.api('/api/load', { id })), quiz);
  });

  it('refuses what is no PNG or JPEG picture, and writes nothing', async () => {
    for (const data of [jpegAddress(png), pngAddress(jpeg), 'data:image/svg+xml;base64,PHN2Zy8+', 'https://example.com/a.png',
      pngAddress(Buffer.from('not a picture at all')), 'data:image/png;base64,' + '#'.repeat(40)]) {
      await failsWith(app.api('/api/picture', { data }), BAD_PICTURE);
    }
    await failsWith(app.api('/api/picture', '[1]'), INVALID_DATA);
    await failsWith(app.api('/api/pictures', '{"names":7}'), INVALID_DATA);
    assert.equal(readdirSync(join(configDir(app), 'pictures')).length, 2);
  });
});

describe('damaged and unwritable files', { concurrency: true }, () => {
  it('gives a null draft and default preferences for files that are not JSON', async () => {
    const app = await startApp();
    try {
      mkdirSync(configDir(app), { recursive: true });
      writeFileSync(join(configDir(app), 'draft.json'), '{"id":"", "data": {');
      writeFileSync(join(configDir(app), 'prefs.json'), '{"accepted": true');
      const state = await ok(app.api('/api/state'));
      assert.equal(state.draft, null);
      assert.deepEqual(state.prefs, { accepted: false });
    } finally {
      await app.stop();
    }
  });

  it('answers its own text for a draft, a save or an acceptance that cannot be written, the system\'s account on standard error', async () => {
    const app = await startApp();
    try {
      const { id } = await ok(app.api('/api/save', { id: '', data: { title: 'old' } }));
      mkdirSync(join(configDir(app), 'draft.json', 'in-the-way'), { recursive: true });
      await failsWith(app.api('/api/draft', { id: '', data: {} }), SAVING_FAILED);

      // The file of the entry is a folder now: its save fails and the list is unharmed.
      const other = 'abababababababababab';
      mkdirSync(join(savedDir(app), `${other}.json`, 'in-the-way'), { recursive: true });
      await failsWith(app.api('/api/save', { id: other, data: { title: 'new' } }), SAVING_FAILED);
      assert.equal(JSON.parse(readFileSync(join(savedDir(app), `${id}.json`), 'utf8')).title, 'old');

      mkdirSync(join(configDir(app), 'prefs.json', 'in-the-way'), { recursive: true });
      await failsWith(app.api('/api/accept'), SAVING_FAILED);

      // One line each: the route, the path and the system's text.
      await app.waitFor(() => app.output.split('\n').filter((l) => l.includes('Is a directory')).length >= 3);
      const lines = app.output.split('\n').filter((l) => l.includes('Is a directory'));
      assert.match(lines[0], /^zelfira: \/api\/draft: .*draft\.json\b.*: Is a directory$/);
      assert.match(lines[1], new RegExp(`^zelfira: /api/save: .*${other}\\.json: Is a directory$`));
      assert.match(lines[2], /^zelfira: \/api\/accept: .*prefs\.json: Is a directory$/);
    } finally {
      await app.stop();
    }
  });

  it('never reaches a file outside the library folder through an identifier', async () => {
    const app = await startApp();
    try {
      const victim = join(configDir(app), 'victim.json');
      mkdirSync(savedDir(app), { recursive: true });
      writeFileSync(victim, '{"title":"outside"}');
      for (const id of ['../victim', '..\\victim', '%2e%2e/victim', '/etc/hostname', 'saved/../../victim']) {
        const { id: made } = await ok(app.api('/api/save', { id, data: { title: 'inside' } }));
        assert.match(made, ID);
        await failsWith(app.api('/api/load', { id }), NOT_FOUND);
        await failsWith(app.api('/api/delete', { id }), NOT_FOUND);
      }
      assert.equal(readFileSync(victim, 'utf8'), '{"title":"outside"}');
      assert.ok(readdirSync(configDir(app)).every((n) => ['saved', 'victim.json', 'prefs.json'].includes(n)));
      assert.ok(readdirSync(savedDir(app)).every((n) => ID.test(n.replace(/\.json$/, ''))));
    } finally {
      await app.stop();
    }
  });
});

describe('terms', () => {
  it('accepting writes the file once and keeps dismissals', async () => {
    const app = await startApp();
    try {
      await ok(app.api('/api/adseen', { id: 'spring' }));
      assert.equal((await app.api('/api/accept', '{"ignored": [')).text, '{"ok":true}\n');
      const file = join(configDir(app), 'prefs.json');
      const once = readFileSync(file, 'utf8');
      assert.equal(once, '{\n "accepted": true,\n "seen": {\n  "spring": true\n }\n}');
      const modified = statSync(file).mtimeMs;
      await sleep(20);
      await ok(app.api('/api/accept'));
      assert.equal(readFileSync(file, 'utf8'), once);
      assert.ok(statSync(file).mtimeMs > modified, 'written again');
      assert.deepEqual((await ok(app.api('/api/state'))).prefs, { accepted: true, seen: { spring: true } });
    } finally {
      await app.stop();
    }
  });
});

describe('side by side', { concurrency: true }, () => {
  it('loses nothing when saves, drafts, dismissals and acceptances run at once', async () => {
    const app = await startApp();
    try {
      const saves = Array.from({ length: 60 }, (_, i) => ({ id: '', data: { title: `quiz ${i}`, _summary: `s${i}`, pad: 'x'.repeat(i * 500) } }));
      const drafts = Array.from({ length: 30 }, (_, i) => ({ id: '', data: { title: `draft ${i}`, pad: 'y'.repeat(i * 700) } }));
      const seen = Array.from({ length: 40 }, (_, i) => `ad-${i}`);
      const calls = [
        ...saves.map((b) => () => app.api('/api/save', b)),
        ...drafts.map((b) => () => app.api('/api/draft', b)),
        ...seen.map((id) => () => app.api('/api/adseen', { id })),
        ...Array.from({ length: 5 }, () => () => app.api('/api/accept')),
        ...Array.from({ length: 10 }, () => () => app.api('/api/state')),
      ];
      // Mixed, so that every kind meets every other kind.
      const order = calls.map((_, i) => i).sort((a, b) => ((a * 7919) % 97) - ((b * 7919) % 97));
      const shuffled = await inParallel(12, order.map((i) => calls[i]));
      const answers = [];
      order.forEach((i, k) => { answers[i] = shuffled[k]; });
      for (const r of answers) assert.equal(r.status, 200, r.text);
      const ids = answers.slice(0, saves.length).map((r) => r.json().id);
      assert.equal(new Set(ids).size, saves.length);

      const state = await ok(app.api('/api/state'));
      assert.equal(state.prefs.accepted, true);
      assert.deepEqual(Object.keys(state.prefs.seen).sort(), [...seen].sort());
      assert.ok(drafts.some((d) => JSON.stringify(d) === JSON.stringify(state.draft)), 'one whole draft');
      const titles = new Map(state.saved.map((e) => [e.id, e.title]));
      ids.forEach((id, i) => assert.equal(titles.get(id), `quiz ${i}`));
      for (const [i, id] of ids.entries()) {
        assert.equal(readFileSync(join(savedDir(app), `${id}.json`), 'utf8'), JSON.stringify(saves[i].data));
      }
    } finally {
      await app.stop();
    }
  });

  it('leaves only whole files when killed in the middle of writing', async () => {
    const home = mkdtempSync(join(tmpdir(), 'zelfira-crash-'));
    try {
      const app = await startApp({ home });
      const ids = Array.from({ length: 8 }, (_, i) => String(i).repeat(20));
      // Versions of different sizes, so that a torn file cannot pass for a whole one.
      const version = (k, n) => JSON.stringify({ title: `v${k}-${n}`, pad: 'ש'.repeat(((k * 7919 + n * 104729) % 60000) + 1) });
      const sent = new Map(ids.map((id) => [id, new Set()]));
      const draftsSent = new Set();
      let stop = false;
      const writer = async (k) => {
        for (let n = 0; !stop; n++) {
          const id = ids[k % ids.length];
          const data = version(k, n);
          sent.get(id).add(data);
          const draft = JSON.stringify({ id, data: JSON.parse(data) });
          draftsSent.add(draft);
          await Promise.all([
            post(app, '/api/save', `{"id":"${id}","data":${data}}`).catch(() => {}),
            post(app, '/api/draft', draft).catch(() => {}),
          ]);
        }
      };
      const writers = Array.from({ length: 8 }, (_, k) => writer(k));
      await sleep(1500);
      app.child.kill('SIGKILL');
      await app.exited;
      stop = true;
      await Promise.all(writers);
      await app.stop();

      const saved = join(home, '.config', 'VelmoraQuiz', 'saved');
      const files = readdirSync(saved).filter((n) => n.endsWith('.json'));
      assert.ok(files.length > 0, 'some saves reached the disk');
      for (const name of files) {
        const text = readFileSync(join(saved, name), 'utf8');
        assert.ok(sent.get(name.slice(0, -5)).has(text), `${name} holds one whole version`);
      }
      const draft = readFileSync(join(home, '.config', 'VelmoraQuiz', 'draft.json'), 'utf8');
      assert.ok(draftsSent.has(draft), 'the draft holds one whole version');

      // A new start lists every entry with its title.
      const again = await startApp({ home });
      try {
        const list = await ok(again.api('/api/saved'));
        assert.equal(list.length, files.length);
        for (const e of list) assert.match(e.title, /^v\d+-\d+$/);
      } finally {
        await again.stop();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

// The link between the audience's window and the host's: the host window's
// address, the shared moment, which messages are taken (whole, of this pair,
// from another window) and each only once, and the link on a stand-in window
// with and without a broadcast channel.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import * as L from '../../web/game/link.js';

const CUR = { ci: 1, qi: 0, k: '1-0', pts: 200, dbl: true, lost: [2] };
const VIEW = { screen: 'q', cur: CUR, revealed: false, left: 12, paused: true };
const PAIR = { link: 'abc123', key: 'velmora-quiz:T:6:a|b', self: 'me' };
const from = (kind, body, over = {}) => ({ ...L.message(kind, { link: PAIR.link, from: 'other', seq: 1, key: PAIR.key }, body), ...over });

describe('the host window\'s address', () => {
  it('carries the link in its fragment, in place of any fragment before', () => {
    for (const [href, want] of [
      ['http://127.0.0.1:5000/play?job=x', 'http://127.0.0.1:5000/play?job=x#host=abc123'],
      ['file:///home/t/%D7%97.html#host=old', 'file:///home/t/%D7%97.html#host=abc123'],
    ]) {
      const address = L.hostAddress(href, 'abc123');
      assert.equal(address, want);
      assert.equal(L.hostLink(new URL(address).hash), 'abc123');
    }
  });
  it('names a host window only by a well-formed link', () => {
    for (const hash of ['', '#', '#host=', '#host=a b', '#hosts=abc', '#host=abc#x', '#host=' + 'a'.repeat(65), null]) {
      assert.equal(L.hostLink(hash), null, String(hash));
    }
    assert.equal(L.hostLink('#host=' + L.newId()).length, 12);
  });
});

describe('the shared moment', () => {
  it('holds the screen, the question, the answer shown, the seconds and the pause, as plain data', () => {
    const cur = { ...CUR, extra: 'not shared' };
    const m = L.moment({ screen: 'q', cur, revealed: true, left: 7, paused: false, tileAt: '0-0', shown: 4 });
    assert.deepEqual(m, { screen: 'q', cur: CUR, revealed: true, left: 7, paused: false });
    cur.lost.push(0);
    assert.deepEqual(m.cur.lost, [2], 'a copy, not the window\'s own');
    assert.deepEqual(L.moment({ screen: 'board', cur: null, revealed: true, left: NaN }),
      { screen: 'board', cur: null, revealed: false, left: 0, paused: false });
    assert.deepEqual(JSON.parse(JSON.stringify(m)), m);
  });
});

describe('messages', () => {
  it('takes a whole message of this pair from another window', () => {
    for (const msg of [
      from('hello'),
      from('bye'),
      from('state', { S: '{}', view: VIEW }),
      from('act', { name: 'win', arg: 1, S: '{}', view: { ...VIEW, screen: 'board', cur: null } }),
      from('act', { name: 'correct', arg: [0, -1], S: '{}', view: VIEW }),
    ]) assert.equal(L.readMessage(msg, PAIR), msg, msg.kind);
  });
  it('leaves anything else', () => {
    const cases = {
      'not an object': 'hello',
      'another application': from('hello', {}, { app: 'other' }),
      'an unknown kind': from('shout'),
      'another pair': from('hello', {}, { link: 'zzz' }),
      'another game': from('hello', {}, { key: 'velmora-quiz:U:6:a|b' }),
      'this window\'s own': from('hello', {}, { from: 'me' }),
      'no number': from('hello', {}, { seq: '1' }),
      'a state without its game': from('state', { view: VIEW }),
      'a state on an unknown screen': from('state', { S: '{}', view: { ...VIEW, screen: 'menu' } }),
      'a question without its cell': from('state', { S: '{}', view: { ...VIEW, cur: { ...CUR, k: 3 } } }),
      'lost teams that are not numbers': from('state', { S: '{}', view: { ...VIEW, cur: { ...CUR, lost: ['1'] } } }),
      'an act without a name': from('act', { S: '{}', view: VIEW }),
      'an act without its moment': from('act', { name: 'reveal', S: '{}' }),
    };
    for (const [name, msg] of Object.entries(cases)) assert.equal(L.readMessage(msg, PAIR), null, name);
  });
  it('takes each message once, though it came both ways', () => {
    const seen = new Map();
    const got = [['a', 1], ['a', 1], ['b', 1], ['a', 2], ['b', 1], ['a', 2], ['a', 3]].filter(([f, seq]) => !L.seenBefore(seen, { from: f, seq }));
    assert.deepEqual(got, [['a', 1], ['b', 1], ['a', 2], ['a', 3]]);
  });
});

// A window for the link: its listeners, an opener, and maybe a broadcast channel shared by all such windows.
function fakeWindow({ channels, opener = null }) {
  const listeners = {};
  const win = {
    opener,
    closed: false,
    addEventListener: (type, fn) => { (listeners[type] ||= []).push(fn); },
    fire: (type, event) => (listeners[type] || []).forEach((fn) => fn(event)),
    postMessage: (data) => queueMicrotask(() => win.fire('message', { data: structuredClone(data), source: win.self })),
  };
  if (channels) {
    win.BroadcastChannel = class {
      constructor(name) {
        this.name = name;
        channels.push(this);
      }
      postMessage(data) {
        for (const c of channels) if (c !== this && c.name === this.name) queueMicrotask(() => c.onmessage({ data: structuredClone(data) }));
      }
    };
  }
  return win;
}

describe('the link', () => {
  for (const way of ['channel and opener', 'opener alone']) {
    it(`carries each message once to the other window of the pair, through the ${way}`, async () => {
      const channels = way === 'opener alone' ? null : [];
      const audience = fakeWindow({ channels });
      const host = fakeWindow({ channels, opener: audience });
      const stranger = fakeWindow({ channels }); // a window of the same game, not of the pair
      const got = { audience: [], host: [], stranger: [] };
      const key = 'velmora-quiz:T';
      const a = L.openLink({ key, link: 'p1', win: audience, onMessage: (m) => got.audience.push(m.kind + ':' + (m.name || '')) });
      const h = L.openLink({ key, link: 'p1', win: host, onMessage: (m) => got.host.push(m.kind + ':' + (m.name || '')) });
      L.openLink({ key, link: 'p2', win: stranger, onMessage: (m) => got.stranger.push(m.kind) });
      // The audience reaches the host window it opened, the host its opener; each postMessage names its source.
      audience.self = host;
      host.self = audience;
      a.reach(host);
      assert.equal(h.peer(), false);
      h.send('hello');
      await new Promise((r) => setTimeout(r, 0));
      a.send('state', { S: '{}', view: VIEW });
      a.send('act', { name: 'reveal', arg: null, S: '{}', view: VIEW });
      await new Promise((r) => setTimeout(r, 0));
      assert.deepEqual(got, { audience: ['hello:'], host: ['state:', 'act:reveal'], stranger: [] });
      assert.equal(h.peer(), true);
      host.fire('pagehide');
      await new Promise((r) => setTimeout(r, 0));
      assert.deepEqual(got.audience, ['hello:', 'bye:']);
      assert.equal(a.peer(), false);
    });
  }
  it('goes on through the opener where the channel cannot be made', async () => {
    const audience = fakeWindow({});
    audience.BroadcastChannel = class { constructor() { throw new Error('SecurityError'); } };
    const host = fakeWindow({ opener: audience });
    audience.self = host;
    const got = [];
    L.openLink({ key: 'k', link: 'p', win: audience, onMessage: (m) => got.push(m.kind) });
    L.openLink({ key: 'k', link: 'p', win: host, onMessage: () => {} }).send('hello');
    await new Promise((r) => setTimeout(r, 0));
    assert.deepEqual(got, ['hello']);
  });
});

// Packed quizzes: round trips, the form of the packed text, and data that cannot be read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';

const Core = loadCore();

const bytesOf = (b64) => Uint8Array.from(Buffer.from(b64, 'base64'));

// The key for JSON texts of length n, recovered from a packed text whose plain text is known.
function keyFor(n) {
  const plain = new TextEncoder().encode(JSON.stringify('k'.repeat(n - 2)));
  const p = Core.pack('k'.repeat(n - 2));
  assert.equal(p.n, n);
  const mixed = bytesOf(p.packed);
  return mixed.map((b, i) => b ^ plain[i]);
}

// Packs raw bytes as if they were a JSON text of length n.
function packBytes(bytes, n) {
  const key = keyFor(n);
  const keyLen = 12 + String(n).length;
  return { packed: Buffer.from(bytes.map((b, i) => b ^ key[i % keyLen])).toString('base64'), n };
}

const hebrew = {
  title: 'תורה ופרשה "פורים" 🎉', audience: "it's <b>&amp;</b>", theme: 'torah', finalMsg: 'כל הכבוד לכל הקבוצות! \\ / \n end',
  teams: [{ name: '👩‍👩‍👧 פסח' }, { name: '"\'' }],
  cats: [{ name: 'חנוכה', qs: [
    { q: 'Which? 🕎 </script><!--', a: 'SECRET-ANSWER', note: '\u2028\u0000' },
    { q: 'C', type: 'choice', opts: ['א', '"', '😀'.repeat(40), ''], correct: 2 },
  ] }],
};

test('unpack(pack(q)) gives the normalised quiz', () => {
  const cases = [hebrew, Core.blank(), Core.clean(hebrew), {}, { title: 'a'.repeat(89) + '😀' }, null, { cats: 'none' }];
  for (const q of cases) assert.deepEqual(Core.unpack(Core.pack(q)), Core.normalize(q));
});

test('packed form: base64 only, length n in code units, answers hidden', () => {
  const d = Core.clean(hebrew);
  const p = Core.pack(d);
  assert.deepEqual(Object.keys(p), ['packed', 'n']);
  assert.equal(p.n, JSON.stringify(d).length);
  assert.match(p.packed, /^[A-Za-z0-9+/]+={0,2}$/);
  assert.equal(p.packed.length % 4, 0);
  assert.ok(p.n < bytesOf(p.packed).length, 'Hebrew letters take two bytes, one code unit');
  const text = Buffer.from(p.packed, 'base64').toString('latin1') + p.packed;
  for (const secret of ['SECRET', 'ANSWER', 'quiz', 'title']) assert.ok(!text.includes(secret), secret);
  assert.equal(JSON.stringify(Core.unpack(JSON.parse(JSON.stringify(p)))), JSON.stringify(Core.normalize(d)));
});

test('the key is a fixed 12-character ASCII prefix and the digits of n', () => {
  const a = keyFor(37);
  const b = keyFor(1234);
  const text = (k, len) => String.fromCharCode(...k.slice(0, len));
  assert.equal(text(a, 14).slice(12), '37');
  assert.equal(text(b, 16).slice(12), '1234');
  assert.equal(text(a, 12), text(b, 12));
  assert.match(text(a, 12), /^[\x20-\x7e]{12}$/);
  // the key repeats along the text
  assert.deepEqual([...a.slice(14, 28)], [...a.slice(0, 14)]);
});

test('unpack passes plain quiz data and nothing through normalisation', () => {
  assert.deepEqual(Core.unpack(null), Core.blank());
  assert.deepEqual(Core.unpack(undefined), Core.blank());
  assert.deepEqual(Core.unpack(hebrew), Core.normalize(hebrew));
  const emptyPacked = Core.unpack({ packed: '', n: 5, title: 'T' });
  assert.deepEqual(emptyPacked, { ...Core.normalize({}), title: 'T' });
  assert.equal(emptyPacked.finalMsg, '');
});

test('unpack refuses data it cannot read', () => {
  const good = Core.pack(hebrew);
  const padded = [1, 2, 3].map((i) => Core.pack({ title: 'x'.repeat(i) })).find((p) => p.packed.endsWith('='));
  const cases = [
    ['not base64', { packed: '***', n: 3 }],
    ['padding left out', { packed: padded.packed.replace(/=+$/, ''), n: padded.n }],
    ['white space inside', { packed: good.packed.slice(0, 8) + '\n' + good.packed.slice(8), n: good.n }],
    ['not a string', { packed: 12345678, n: 8 }],
    ['invalid UTF-8', packBytes([0x7b, 0xff, 0xfe, 0x7d], 4)],
    ['invalid UTF-8 inside a JSON string', packBytes([...new TextEncoder().encode('{"title":"'), 0xc3, 0x28, 0x22, 0x7d], 14)],
    ['a cut UTF-8 letter', packBytes([...new TextEncoder().encode('"א"')].slice(0, 3), 3)],
    ['not JSON', packBytes([...new TextEncoder().encode('{"title":')], 9)],
    ['the wrong n', { packed: good.packed, n: good.n + 1 }],
    ['no n', { packed: good.packed }],
  ];
  for (const [why, p] of cases) assert.throws(() => Core.unpack(p), Error, why);
  // the helper itself is sound: readable bytes come back
  assert.deepEqual(Core.unpack(packBytes([...new TextEncoder().encode('{"title":"ok"}')], 14)).title, 'ok');
});

test('pictures travel beside the packed text, each once, and come back to their places', async () => {
  const { PNG, JPEG } = await import('./pictures.mjs');
  const d = Core.clean({ ...hebrew, cats: [{ name: 'c', qs: [
    { q: 'one', a: 'x', img: PNG, aimg: JPEG }, { q: 'two', a: 'y' }, { q: 'three', a: 'z', aimg: PNG },
  ] }] });
  const p = Core.pack(d);
  assert.deepEqual(Object.keys(p), ['packed', 'n', 'pics']);
  assert.deepEqual(p.pics, [PNG, JPEG]);
  const bare = Core.pack({ ...d, cats: [{ ...d.cats[0], qs: d.cats[0].qs.map(({ img, aimg, ...x }) => x) }] });
  assert.ok(p.packed.length < bare.packed.length + 60, 'the scrambled text holds only the places of the pictures');
  assert.deepEqual(Core.unpack(JSON.parse(JSON.stringify(p))), d);
  // A place that names no picture, or what is no picture, leaves the question without one.
  const broken = { ...p, pics: ['data:image/svg+xml,<svg/>'] };
  const back = Core.unpack(broken);
  assert.ok(!('img' in back.cats[0].qs[0]) && !('aimg' in back.cats[0].qs[0]) && !('aimg' in back.cats[0].qs[2]));
  // Without pictures the packed form is as it always was.
  assert.deepEqual(Object.keys(Core.pack(Core.clean(hebrew))), ['packed', 'n']);
});

// The search for the largest size at which a text fits its box, against a
// model of a text whose area grows as the square of its size: the answer is
// the one a probe of every size gives, found in a few probes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { largest } from '../../web/game/fit.js';

// A box of `room` for a text needing a * s² + b at size s (lines of fixed parts beside it).
const model = (room, a, b) => (s) => room / (a * s * s + b);

function search(lo, hi, measure) {
  const tried = [];
  const size = largest(lo, hi, (s) => {
    tried.push(s);
    return measure(s);
  });
  return { size, tried };
}

const brute = (lo, hi, measure) => {
  for (let s = hi; s > lo; s--) if (measure(s) >= 1) return s;
  return lo;
};

test('the largest size that fits, in a few probes, never outside the bounds', () => {
  const cases = [
    // lo, hi, room, a, b
    [12, 97, 600, 0.02, 120], // a short question on a large screen: fits at the top
    [12, 69, 220, 0.9, 30], // the longest question on a small screen
    [12, 69, 220, 0.05, 100],
    [10, 40, 300, 0.4, 60],
    [12, 194, 1500, 0.08, 300],
    [12, 20, 100, 0.3, 10],
  ];
  for (const [lo, hi, room, a, b] of cases) {
    const m = model(room, a, b);
    const { size, tried } = search(lo, hi, m);
    assert.equal(size, brute(lo, hi, m), JSON.stringify({ lo, hi, room, a, b, tried }));
    assert.ok(tried.every((s) => s >= lo && s <= hi), String(tried));
    assert.ok(tried.length <= 6, `${tried.length} probes: ${tried}`);
    assert.equal(new Set(tried).size, tried.length, 'no size measured twice');
  }
});

test('at the top of the range at once; the floor when nothing fits; any monotone need', () => {
  assert.deepEqual(search(12, 97, () => 1.4).tried, [97]);
  assert.equal(search(12, 97, () => 0.3).size, 12);
  assert.equal(search(12, 12, () => 0.3).size, 12);
  // A need with steps (lines wrapping at certain sizes): still the largest that fits.
  const steps = (s) => 400 / (Math.ceil(s / 9) * 40);
  assert.equal(search(10, 90, steps).size, brute(10, 90, steps));
  for (let room = 50; room < 2000; room += 37) {
    const m = model(room, 0.3, 20);
    assert.equal(search(12, 120, m).size, brute(12, 120, m), String(room));
  }
});

// A text of `chars` letters in a column `width` wide and `room` high: its
// lines wrap as it grows (a line of 1.25 s, a letter about half as wide as
// its size), beside `fixed` of parts that do not grow (a question's padding).
const column = (chars, width, room, fixed = 0) => (s) => {
  const lines = Math.ceil((chars * 0.55 * s) / width);
  return room / (lines * 1.25 * s + fixed);
};
const capped = (measure) => (s) => Math.min(1, measure(s));

test('text wrapping in a column: the room a size leaves brings the search to its answer in a few probes; a box that tells none still gets there', () => {
  const cases = [
    // chars, width, room, fixed: a question beside a picture on 1920x1080, under one on a phone, a short one, long ones
    [220, 820, 640, 0],
    [220, 330, 300, 12],
    [150, 1100, 560, 20],
    [40, 1500, 700, 0],
    [600, 900, 700, 8],
    [320, 500, 900, 0],
    [480, 1400, 520, 10],
  ];
  for (const [chars, width, room, fixed] of cases) {
    const m = column(chars, width, room, fixed);
    const expected = brute(12, 97, m);
    const told = search(12, 97, m);
    assert.equal(told.size, expected, JSON.stringify({ chars, width, room, fixed, tried: told.tried }));
    assert.ok(told.tried.length <= 5, `${told.tried.length} probes: ${told.tried}`);
    const blind = search(12, 97, capped(m));
    assert.equal(blind.size, expected, JSON.stringify({ chars, width, room, fixed, tried: blind.tried }));
    assert.ok(blind.tried.length <= 8, `${blind.tried.length} probes without the spare room: ${blind.tried}`);
  }
});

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

// Hidden double questions: how many, where, and that the draw can be repeated with a seed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';

const Core = loadCore();

// A board whose categories have the given numbers of questions.
const board = (sizes, extra = {}) => Core.normalize({
  ...extra,
  cats: sizes.map((n) => ({ qs: Array.from({ length: n }, (_, i) => ({ q: 'q' + i })) })),
});

test('number of doubles follows the candidates (every question below the first row)', () => {
  const cases = [
    [[5, 5, 5, 5], 1],          // 16 candidates
    [[5, 5, 5, 5, 5, 4], 1],    // 23
    [[5, 5, 5, 5, 5, 5], 2],    // 24
    [[10, 10, 10, 10, 10, 10], 2],
    [[2], 1],
    [[1, 1, 1], 0],
    [[0, 1], 0],
  ];
  for (const [sizes, want] of cases) {
    const d = board(sizes);
    for (const seed of [1, 2, 77, 123456789, undefined]) {
      const picked = Core.pickDoubles(d, seed);
      assert.equal(Object.keys(picked).length, want, `${sizes} seed ${seed}`);
      for (const [k, v] of Object.entries(picked)) {
        const [c, q] = k.split('-').map(Number);
        assert.ok(q >= 1 && q < sizes[c], `${k} is a candidate of ${sizes}`);
        assert.equal(v, true);
      }
    }
  }
});

test('no doubles in line mode or when they are turned off', () => {
  assert.deepEqual(Core.pickDoubles(board([5, 5, 5], { mode: 'line' }), 1), {});
  assert.deepEqual(Core.pickDoubles(board([5, 5, 5], { double: false }), 1), {});
  assert.deepEqual(Core.pickDoubles({ mode: 'board', double: false, cats: [{ qs: [1, 2, 3] }] }), {});
});

test('seeded draws repeat exactly, with the generator in exact integer arithmetic', () => {
  assert.deepEqual(Core.pickDoubles(board([5, 5, 5, 5, 5]), 1), { '2-3': true });
  const six = Core.pickDoubles(board([5, 5, 5, 5, 5, 5]), 1);
  assert.deepEqual(Object.keys(six), ['1-3', '0-4']); // in the order drawn
  assert.deepEqual(Object.values(six), [true, true]);
  // Here the products pass 2^53; floating-point arithmetic would give 0-7 and 4-4.
  assert.deepEqual(Object.keys(Core.pickDoubles(board([10, 10, 10, 10, 10, 10]), 123456789)), ['0-1', '2-1']);
});

test('without a seed every candidate is drawn, about equally often', () => {
  const d = board([5, 5, 5, 5]);
  const seen = {};
  const runs = 4000;
  for (let i = 0; i < runs; i++) {
    const seed = i % 2 ? 0 : undefined; // 0 counts as no seed
    for (const k of Object.keys(Core.pickDoubles(d, seed))) seen[k] = (seen[k] || 0) + 1;
  }
  const candidates = [0, 1, 2, 3].flatMap((c) => [1, 2, 3, 4].map((q) => `${c}-${q}`));
  assert.deepEqual(Object.keys(seen).sort(), candidates);
  for (const k of candidates) {
    assert.ok(seen[k] > runs / 16 / 2 && seen[k] < (runs / 16) * 1.5, `${k} drawn ${seen[k]} times`);
  }
});

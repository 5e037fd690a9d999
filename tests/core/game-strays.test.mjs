// Stray clicks on a clock the test sets: the second of a double click at the
// first one's spot, and a click soon after another at its spot, within a
// moment of the screen change between them, do nothing; a key's click, a click elsewhere, and one after
// the moment count.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { strayGuard, MOMENT_MS, PAIR_MS, NEAR_PX } from '../../web/game/strays.js';

// Each step: ['click', t, x, y, detail] with whether it is stray, or ['change', t].
function run(steps) {
  let now = 0;
  const guard = strayGuard(() => now);
  const got = [];
  for (const [what, t, x, y, detail = 1] of steps) {
    now = t;
    if (what === 'change') guard.changed();
    else got.push(guard.stray({ detail, x, y }));
  }
  return got;
}

test('which clicks are stray', () => {
  const M = MOMENT_MS;
  const cases = [
    // name, steps, stray or not for each click
    ['a double click\'s second click', [['click', 0, 100, 100], ['change', 0], ['click', 120, 100, 100, 2]], [false, true]],
    ['a triple click\'s third', [['click', 0, 100, 100], ['change', 0], ['click', 100, 100, 100, 2], ['click', 200, 100, 100, 3]],
      [false, true, true]],
    ['a double click, no screen change', [['click', 0, 100, 100], ['click', 120, 100, 100, 2]], [false, true]],
    // Taps on two buttons in quick succession count as a double tap when they are close enough for the browser.
    ['a second tap on another button', [['click', 0, 100, 100], ['change', 0], ['click', 120, 100, 100 + NEAR_PX + 1, 2]],
      [false, false]],
    ['slow double click on a new screen', [['click', 0, 100, 100], ['change', 0], ['click', M - 1, 100, 100]], [false, true]],
    ['a double tap, a little off', [['click', 0, 100, 100], ['change', 0], ['click', 150, 100 + NEAR_PX, 100 - NEAR_PX]], [false, true]],
    ['after the moment', [['click', 0, 100, 100], ['change', 0], ['click', M, 100, 100]], [false, false]],
    ['elsewhere on the new screen', [['click', 0, 100, 100], ['change', 0], ['click', 50, 100 + NEAR_PX + 1, 100]], [false, false]],
    ['the same spot, no screen change', [['click', 0, 100, 100], ['click', 100, 100, 100]], [false, false]],
    // The screen changed later, by a timer (the short wait after a mark), while the gesture went on.
    ['a screen drawn by a timer', [['click', 0, 100, 100], ['change', 0], ['change', 900], ['click', 950, 100, 100]], [false, true]],
    ['a new screen seen for a moment', [['click', 0, 100, 100], ['change', 300], ['click', 300 + M, 100, 100]], [false, false]],
    ['the second click too late for one gesture', [['click', 0, 100, 100], ['change', PAIR_MS - 100], ['click', PAIR_MS, 100, 100]],
      [false, false]],
    // The change came before the first click: the host saw the screen the second one lands on.
    ['no change between the clicks', [['change', 0], ['click', 10, 100, 100], ['click', 100, 100, 100]], [false, false]],
    ['a change, a click, its change, a click', [['change', 0], ['click', 10, 100, 100], ['change', 10], ['click', 100, 100, 100]],
      [false, true]],
    // Keys press buttons with a click of detail 0: never stray, and not where the pointer was.
    ['a key on a focused button', [['click', 0, 100, 100], ['change', 0], ['click', 10, 0, 0, 0], ['click', 20, 0, 0, 0]],
      [false, false, false]],
    ['a click at 0,0 after a key', [['click', 0, 0, 0, 0], ['change', 0], ['click', 10, 0, 0]], [false, false]],
    // A stray click is not where the host aimed: the spot stays the first click's.
    ['strays leave the spot', [['click', 0, 100, 100], ['change', 0], ['click', 100, 110, 100], ['click', 200, 130, 100]],
      [false, true, false]],
    ['the first click ever', [['change', 0], ['click', 10, 100, 100]], [false]],
  ];
  for (const [name, steps, want] of cases) assert.deepEqual(run(steps), want, name);
});

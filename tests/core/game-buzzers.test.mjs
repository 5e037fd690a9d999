// The teams' buzzers as tables: which key is whose, and the lock of a
// question (the first press gets it, a wrong answer puts its team out and lets
// the others press again, presses before the question or by a team out do
// nothing). Inputs are frozen: a move that changed them would throw.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as B from '../../web/game/buzzers.js';

const frozen = (o) => {
  if (o && typeof o === 'object') {
    Object.values(o).forEach(frozen);
    Object.freeze(o);
  }
  return o;
};

test('each team a key of its own by its place, far from the keys of the game, the digits and each other', () => {
  const codes = B.BUZZ_KEYS.map((k) => k.code);
  assert.equal(new Set(codes).size, 8, 'eight different keys');
  for (const code of codes) assert.doesNotMatch(code, /^(Digit|Numpad)|^Key[FMTZ]$|^(Space|Enter|Escape)$/, code);
  // Where each key stands: its row, and its place along the row (each row a little to the right of the one above).
  const ROWS = ['QWERTYUIOP', 'ASDFGHJKL;', 'ZXCVBNM,./'];
  const NAMES = { Slash: '/', Period: '.', Comma: ',', Semicolon: ';' };
  const place = (code) => {
    const ch = NAMES[code] ?? code.replace('Key', '');
    const row = ROWS.findIndex((r) => r.includes(ch));
    return [row, ROWS[row].indexOf(ch) + [0, 0.25, 0.75][row]];
  };
  const apart = (a, b) => Math.hypot(place(a)[0] - place(b)[0], place(a)[1] - place(b)[1]);
  for (let n = 2; n <= 8; n++) {
    const keys = codes.slice(0, n);
    const nearest = Math.min(...keys.flatMap((a, i) => keys.slice(i + 1).map((b) => apart(a, b))));
    assert.ok(nearest >= (n <= 3 ? 4 : 1.75), `${n} teams: nearest two keys ${nearest.toFixed(2)} apart`);
  }
  // Two teams: one at each end of the keyboard.
  assert.ok(apart(codes[0], codes[1]) >= 8);
  const cases = [
    // code, teams, team
    ['KeyA', 2, 0], ['KeyL', 2, 1], ['KeyG', 2, -1], ['KeyG', 3, 2], ['Slash', 8, 7], ['Slash', 7, -1],
    ['Digit1', 8, -1], ['KeyF', 8, -1], ['', 4, -1], [undefined, 4, -1],
  ];
  for (const [code, teams, team] of cases) assert.equal(B.teamOfKey(code, teams), team, `${code} of ${teams}`);
});

test('the lock: the first press gets the question; after a wrong answer the others may press; a team out and presses with no question do nothing', () => {
  // Steps: ['press', team] or ['wrong', team]; each step's lock, or null where the step does nothing.
  const cases = [
    ['first press', [['press', 1]], [{ holder: 1, out: [] }]],
    ['a second press while held', [['press', 1], ['press', 0]], [{ holder: 1, out: [] }, null]],
    ['the holder again', [['press', 1], ['press', 1]], [{ holder: 1, out: [] }, null]],
    ['wrong: out, and the others press again', [['press', 1], ['wrong', 1], ['press', 1], ['press', 2]],
      [{ holder: 1, out: [] }, { holder: -1, out: [1] }, null, { holder: 2, out: [1] }]],
    // A team out of turn answering wrong (the host's － with negative scoring) is out; the holder keeps the question.
    ['wrong of a team that does not hold', [['press', 0], ['wrong', 2], ['press', 2]],
      [{ holder: 0, out: [] }, { holder: 0, out: [2] }, null]],
    ['wrong twice', [['press', 0], ['wrong', 0], ['wrong', 0]], [{ holder: 0, out: [] }, { holder: -1, out: [0] }, null]],
    ['all out', [['press', 0], ['wrong', 0], ['press', 2], ['wrong', 2], ['press', 1], ['wrong', 1], ['press', 0], ['press', 1]],
      [{ holder: 0, out: [] }, { holder: -1, out: [0] }, { holder: 2, out: [0] }, { holder: -1, out: [0, 2] }, { holder: 1, out: [0, 2] },
        { holder: -1, out: [0, 2, 1] }, null, null]],
    ['a team that is not there', [['press', 3], ['press', -1], ['press', 1.5], ['wrong', 3]], [null, null, null, null]],
  ];
  for (const [name, steps, locks] of cases) {
    let lock = frozen(B.opened());
    steps.forEach(([move, team], n) => {
      const next = B[move](lock, 3, team);
      assert.deepEqual(next, locks[n], `${name}, step ${n + 1}`);
      if (next) lock = frozen(next);
    });
    assert.equal(B.allOut(lock, 3), lock.out.length === 3, name);
  }
  // No question on the screen (or its answer shown): no lock, no press.
  assert.equal(B.press(null, 3, 0), null);
  assert.equal(B.wrong(null, 3, 0), null);
  assert.equal(B.allOut(null, 3), false);
});

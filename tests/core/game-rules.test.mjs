// The game's rules that need no page: values as asked, the saved game read
// back (also for a quiz edited since), the storage key, the end of a game and
// the order of the teams.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import * as R from '../../web/game/rules.js';

const Core = loadCore();

// `counts` questions per category; `pts` fixed points by cell key.
function quiz(counts, extra = {}, pts = {}) {
  return Core.normalize({
    teams: [{ name: 'a' }, { name: 'b' }, { name: 'c' }],
    cats: counts.map((n, ci) => ({ name: `c${ci}`, qs: Array.from({ length: n }, (_, qi) => ({ q: 'x', a: 'y', pts: pts[`${ci}-${qi}`] ?? 0 })) })),
    ...extra,
  });
}

test('a question\'s value on the board and as asked: rows, fixed points, and a double doubled once', () => {
  const D = quiz([5, 5, 5, 5, 5], { step: 100 }, { '1-4': 250 });
  const S = { ...R.fresh(D), doubles: { '0-2': true, '1-4': true } };
  const cases = [
    // cell, shown on the board, asked for, counts double
    ['0-0', 100, 100, false],
    ['3-4', 500, 500, false],
    ['0-2', 300, 600, true],
    ['1-4', 250, 500, true],
    ['2-2', 300, 300, false],
  ];
  for (const [k, shown, asked, dbl] of cases) {
    const [ci, qi] = k.split('-').map(Number);
    assert.equal(R.valueOf(D, ci, qi), shown, k);
    assert.deepEqual(R.asked(D, S, ci, qi), { ci, qi, k, pts: asked, dbl, lost: [] }, k);
  }
  // Used (team 0 won it): no longer double; its mark removed to ask it again: double again.
  S.used['0-2'] = { w: 0 };
  assert.equal(R.isUsed(S, '0-2'), true);
  assert.deepEqual(R.asked(D, S, 0, 2).pts, 300);
  delete S.used['0-2'];
  assert.deepEqual(R.asked(D, S, 0, 2).pts, 600);
  // Line mode never doubles.
  assert.equal(R.asked({ ...D, mode: 'line' }, S, 0, 2).dbl, false);
});

test('a fresh state, the storage key, the list and the rows', () => {
  const D = quiz([2, 4, 1], { title: 'T:1' });
  const S = R.fresh(D);
  assert.deepEqual({ ...S, doubles: null }, { scores: [0, 0, 0], used: {}, doubles: null, turn: 0, idx: 0, started: false });
  assert.equal(Object.keys(S.doubles).length, 1);
  assert.ok(['0-1', '1-1', '1-2', '1-3'].includes(Object.keys(S.doubles)[0]));
  assert.equal(R.storageKey(D), 'velmora-quiz:T:1:7:a|b|c');
  assert.deepEqual(R.questionList(D), [[0, 0], [0, 1], [1, 0], [1, 1], [1, 2], [1, 3], [2, 0]]);
  assert.equal(R.rowCount(D), 4);
  assert.equal(R.rowCount(quiz([0])), 1);
});

test('a saved game is read back only for the same team count, and keeps only what still exists', () => {
  const D = quiz([3, 3]);
  const saved = (s) => JSON.stringify({ scores: [10, -20, 0], used: {}, doubles: {}, turn: 2, idx: 0, started: true, ...s });
  const cases = [
    ['nothing readable', 'not json', null],
    ['not an object', '[1,2,3]', null],
    ['no scores', JSON.stringify({ used: {} }), null],
    ['another team count', saved({ scores: [1, 2] }), null],
    ['as saved', saved({ used: { '0-0': { w: 0 }, '1-2': { w: -1 } }, doubles: { '1-1': true } }),
      { scores: [10, -20, 0], used: { '0-0': { w: 0 }, '1-2': { w: -1 } }, doubles: { '1-1': true }, turn: 2, idx: 0, started: true }],
    // The quiz lost questions since: their marks and doubles go, and do not count towards the end.
    ['cells gone', saved({ used: { '0-0': { w: 1 }, '0-5': { w: 0 }, '4-0': { w: 2 } }, doubles: { '0-7': true, '0-2': true } }),
      { scores: [10, -20, 0], used: { '0-0': { w: 1 } }, doubles: { '0-2': true }, turn: 2, idx: 0, started: true }],
    // A mark written as the bare team index is the same mark; a team that is not there is nobody.
    ['bare marks', saved({ used: { '0-0': 0, '0-1': { w: 7 }, '0-2': null } }),
      { scores: [10, -20, 0], used: { '0-0': { w: 0 }, '0-1': { w: -1 }, '0-2': { w: -1 } }, doubles: {}, turn: 2, idx: 0, started: true }],
    ['turn and position in range', saved({ turn: 5, idx: 99 }),
      { scores: [10, -20, 0], used: {}, doubles: {}, turn: 2, idx: 6, started: true }],
  ];
  for (const [name, text, want] of cases) assert.deepEqual(R.restore(D, text), want, name);

  // Doubles only where this quiz hides doubles: not with doubles off, not in line mode.
  const withDouble = saved({ doubles: { '1-1': true } });
  assert.deepEqual(R.restore(quiz([3, 3], { double: false }), withDouble).doubles, {});
  assert.deepEqual(R.restore(quiz([3, 3], { mode: 'line' }), withDouble).doubles, {});
});

test('the game ends when every question is used (board) or the last one was played (line)', () => {
  const D = quiz([2, 1]);
  const S = R.fresh(D);
  S.used = { '0-0': { w: 0 }, '0-1': { w: -1 } };
  assert.equal(R.isOver(D, S), false);
  S.used['1-0'] = { w: 0 };
  assert.equal(R.isOver(D, S), true);
  const L = { ...D, mode: 'line' };
  assert.equal(R.isOver(L, { ...S, idx: 2 }), false);
  assert.equal(R.isOver(L, { ...S, idx: 3 }), true);
});

test('a game can be resumed once started and under way', () => {
  const base = { scores: [0, 0], used: {}, doubles: {}, turn: 0, idx: 0, started: true };
  const cases = [
    [base, false],
    [{ ...base, used: { '0-0': { w: 0 } } }, true],
    [{ ...base, idx: 1 }, true],
    [{ ...base, scores: [0, -50] }, true],
    [{ ...base, scores: [50, 0], started: false }, false],
  ];
  for (const [S, want] of cases) assert.equal(R.resumable(S), want, JSON.stringify(S));
});

test('standings: highest first, equal scores in team order and in one place; the podium second, first, third', () => {
  const D = (n) => quiz([1], { teams: Array.from({ length: n }, (_, i) => ({ name: 't' + i })) });
  const cases = [
    // scores, teams in order, their places, winners, podium's teams from the start of the line
    [[300, 300, 300, 0], [0, 1, 2, 3], [1, 1, 1, 4], 3, [1, 0, 2]],
    [[100, 300, 500, 300], [2, 1, 3, 0], [1, 2, 2, 4], 1, [1, 2, 3]],
    [[-10, 0, 0, -10], [1, 2, 0, 3], [1, 1, 3, 3], 2, [2, 1, 0]],
    [[0, 0, 0], [0, 1, 2], [1, 1, 1], 3, [1, 0, 2]],
    [[50, 40, 40], [0, 1, 2], [1, 2, 2], 1, [1, 0, 2]],
    [[-50, 0, 20, 20, 0], [2, 3, 1, 4, 0], [1, 1, 3, 3, 5], 2, [3, 2, 1]],
    [[0, 5], [1, 0], [1, 2], 1, [0, 1]],
    [[7, 7], [0, 1], [1, 1], 2, [1, 0]],
  ];
  for (const [scores, teams, places, winners, podium] of cases) {
    const o = R.standings(D(scores.length), { scores });
    assert.deepEqual(o.map((e) => e.i), teams, String(scores));
    assert.deepEqual(o.map((e) => e.place), places, String(scores));
    assert.deepEqual(o.map((e) => e.score), teams.map((i) => scores[i]), String(scores));
    assert.equal(R.winners(o).length, winners, String(scores));
    assert.deepEqual(R.podium(o).map((e) => e.i), podium, String(scores));
  }
});

test('the ink on a team\'s colour: white or night blue, whichever reads, at 4.5 to 1 or more for any colour', () => {
  const cases = [['#ffffff', R.INK_DARK], ['#000000', R.INK_LIGHT], ['#f2a93b', R.INK_DARK], ['#2f7fe8', R.INK_DARK], ['#1a4fc4', R.INK_LIGHT], ['#fff', R.INK_DARK]];
  for (const [color, ink] of cases) assert.equal(R.inkOn(color), ink, color);
  const colors = [...Core.TEAM_COLORS];
  for (let v = 0; v < 4096; v += 7) colors.push('#' + [v >> 8, (v >> 4) & 15, v & 15].map((c) => (c * 17).toString(16).padStart(2, '0')).join(''));
  for (const color of colors) assert.ok(R.contrast(color, R.inkOn(color)) >= 4.5, color);
  assert.equal(R.contrast('#000000', '#ffffff').toFixed(1), '21.0');
});

test('a text\'s direction by most of its words: Hebrew with English words stays right to left', () => {
  const cases = [
    ['What color is the sky?', 'ltr'], ['מה הנוסחה של water?', 'rtl'], ['H2O היא התשובה', 'rtl'], ['HTML היא שפה', 'rtl'],
    ['The word שלום means peace', 'ltr'], ['Blue!', 'ltr'], ['ירוק (green)', 'rtl'], ['42', 'auto'], ['', 'auto'], ['?!', 'auto'],
    ['ab אב', 'rtl'], ['abc def אב', 'ltr'], ['مرحبا world', 'rtl'], ['Привет мир', 'ltr'],
  ];
  for (const [text, dir] of cases) assert.equal(R.direction(text), dir, text);
});

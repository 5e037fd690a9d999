// The game's moves as tables: each is a pure function of the quiz and the
// state (the inputs are frozen, so a move that changed them would throw), and
// gives the new state, or null where the move does not apply.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import * as R from '../../web/game/rules.js';

const Core = loadCore();

function quiz(extra = {}) {
  return Core.normalize({
    step: 100,
    teams: [{ name: 'a' }, { name: 'b' }, { name: 'c' }],
    cats: [0, 1].map((ci) => ({ name: `c${ci}`, qs: [0, 1, 2].map((qi) => ({ q: `q${ci}${qi}`, a: 'y' })) })),
    ...extra,
  });
}

const frozen = (o) => {
  if (o && typeof o === 'object') {
    Object.values(o).forEach(frozen);
    Object.freeze(o);
  }
  return o;
};

const state = (over = {}) => frozen({ scores: [0, 0, 0], used: {}, doubles: {}, turn: 0, idx: 0, started: true, ...over });

test('finish: the right team gets the value, nobody gets nothing; the cell is used and the game moves on', () => {
  const board = quiz();
  const line = quiz({ mode: 'line' });
  const cases = [
    // name, quiz, state before, cell, value, winner, state after (null: not a move)
    ['a team right (board)', board, {}, '0-1', 200, 1,
      { scores: [0, 200, 0], used: { '0-1': { w: 1 } }, turn: 1 }],
    ['team 0 right, a mark of its own', board, { turn: 1 }, '1-0', 100, 0,
      { scores: [100, 0, 0], used: { '1-0': { w: 0 } }, turn: 2 }],
    ['nobody: the turn passes all the same', board, { turn: 2, scores: [5, 5, 5] }, '0-0', 100, -1,
      { scores: [5, 5, 5], used: { '0-0': { w: -1 } }, turn: 0 }],
    ['a double: its doubled value', board, { doubles: { '0-2': true } }, '0-2', 600, 2,
      { scores: [0, 0, 600], used: { '0-2': { w: 2 } }, doubles: { '0-2': true }, turn: 1 }],
    ['a score below zero grows back', board, { scores: [-300, 0, 0] }, '0-2', 300, 0,
      { scores: [0, 0, 0], used: { '0-2': { w: 0 } }, turn: 1 }],
    ['line: the position moves on, the turn stays', line, { idx: 4 }, '1-1', 200, 0,
      { scores: [200, 0, 0], used: { '1-1': { w: 0 } }, idx: 5 }],
    ['line: nobody', line, { idx: 5 }, '1-2', 300, -1, { used: { '1-2': { w: -1 } }, idx: 6 }],
    ['a team that is not there', board, {}, '0-0', 100, 3, null],
    ['below nobody', board, {}, '0-0', 100, -2, null],
    ['not a number', board, {}, '0-0', 100, NaN, null],
  ];
  for (const [name, D, before, k, pts, w, after] of cases) {
    const S = state(before);
    const [ci, qi] = k.split('-').map(Number);
    const cur = frozen({ ...R.asked(D, S, ci, qi) });
    assert.equal(cur.pts, pts, name);
    assert.deepEqual(R.finish(D, S, cur, w), after && { ...state(before), ...after }, name);
  }
  // nobody is finish with -1
  const S = state();
  const cur = R.asked(board, S, 0, 0);
  assert.deepEqual(R.nobody(board, S, cur), R.finish(board, S, cur, -1));
});

test('several teams right: each gets the value (doubled for a double), one mark with all of them, the game moves on once', () => {
  const board = quiz();
  const line = quiz({ mode: 'line' });
  const cases = [
    // name, quiz, state before, cell, teams, state after (null: not a move)
    ['two of three', board, { turn: 1 }, '0-1', [2, 0],
      { scores: [200, 0, 200], used: { '0-1': { w: 0, ws: [0, 2] } }, turn: 2 }],
    ['all of them, a double', board, { doubles: { '1-2': true }, scores: [-100, 0, 50] }, '1-2', [0, 1, 2],
      { scores: [500, 600, 650], used: { '1-2': { w: 0, ws: [0, 1, 2] } }, doubles: { '1-2': true }, turn: 1 }],
    ['one team is an ordinary marking', board, {}, '0-0', [1, 1], { scores: [0, 100, 0], used: { '0-0': { w: 1 } }, turn: 1 }],
    ['line: the position moves on once', line, { idx: 3 }, '1-0', [0, 1],
      { scores: [100, 100, 0], used: { '1-0': { w: 0, ws: [0, 1] } }, idx: 4 }],
    ['none', board, {}, '0-0', [], null],
    ['a team that is not there', board, {}, '0-0', [0, 3], null],
  ];
  for (const [name, D, before, k, teams, after] of cases) {
    const S = state(before);
    const [ci, qi] = k.split('-').map(Number);
    const cur = frozen({ ...R.asked(D, S, ci, qi) });
    const next = R.finishMany(D, S, cur, frozen(teams));
    assert.deepEqual(next, after && { ...state(before), ...after }, name);
    if (next) {
      assert.deepEqual(R.restore(D, R.saveText(next)), next, `${name}: read back`);
      assert.deepEqual(R.winnersOf(next, k), [...new Set(teams)].sort(), `${name}: winners`);
    }
  }
  assert.deepEqual(R.winnersOf(state({ used: { '0-0': { w: -1 } } }), '0-0'), []);
  assert.deepEqual(R.winnersOf(state(), '0-0'), []);
});

test('lose: with negative scoring only, the value off a team once per showing; the question stays open', () => {
  const on = quiz({ negative: true });
  const off = quiz({ negative: false });
  const cases = [
    // name, quiz, scores before, lost before, team, scores after, lost after (null: not a move)
    ['first loss', on, [0, 0, 0], [], 1, [0, -200, 0], [1]],
    ['a second team', on, [0, -200, 0], [1], 0, [-200, -200, 0], [1, 0]],
    ['the same team again', on, [0, -200, 0], [1], 1, null],
    ['off points already won', on, [500, 0, 0], [], 0, [300, 0, 0], [0]],
    ['no negative scoring', off, [0, 0, 0], [], 0, null],
    ['a team that is not there', on, [0, 0, 0], [], 3, null],
    ['below the first team', on, [0, 0, 0], [], -1, null],
  ];
  for (const [name, D, scores, lost, i, scoresAfter, lostAfter] of cases) {
    const S = state({ scores });
    const cur = frozen({ ...R.asked(D, S, 0, 1), lost });
    const got = R.lose(D, S, cur, i);
    if (scoresAfter === null) {
      assert.equal(got, null, name);
      continue;
    }
    assert.deepEqual(got.S, state({ scores: scoresAfter }), name);
    assert.deepEqual(got.cur, { ...cur, lost: lostAfter }, name);
  }
});

test('award, corrections, the turn, marks', () => {
  const D = quiz({ step: 50 });
  const S = state({ scores: [10, 20, 30], turn: 2, used: { '0-0': { w: 0 } } });
  const cases = [
    // name, move, state after (null: not a move)
    ['award', () => R.award(D, S, 1, 70), { scores: [10, 90, 30] }],
    ['award taken back', () => R.award(D, S, 0, -70), { scores: [-60, 20, 30] }],
    ['award to no team', () => R.award(D, S, 5, 70), null],
    ['plus a step', () => R.correct(D, S, 2, 1), { scores: [10, 20, 80] }],
    ['minus a step', () => R.correct(D, S, 0, -1), { scores: [-40, 20, 30] }],
    ['a correction for no team', () => R.correct(D, S, -1, 1), null],
    ['the turn passes, and wraps', () => R.switchTurn(D, S), { turn: 0 }],
    ['the turn passes', () => R.switchTurn(D, { ...S, turn: 0 }), { turn: 1 }],
    ['board: advance passes the turn', () => R.advance(D, S), { turn: 0 }],
    ['line: advance moves on', () => R.advance({ ...D, mode: 'line' }, S), { idx: 1 }],
    ['a mark', () => R.markUsed(S, '1-2', -1), { used: { '0-0': { w: 0 }, '1-2': { w: -1 } } }],
    ['a mark replaced', () => R.markUsed(S, '0-0', 2), { used: { '0-0': { w: 2 } } }],
    ['asked again: the mark goes, the points stay', () => R.askAgain(S, '0-0'), { used: {} }],
    ['asked again, never asked', () => R.askAgain(S, '1-1'), {}],
  ];
  for (const [name, move, after] of cases) assert.deepEqual(move(), after && { ...S, ...after }, name);
});

test('starting: a fresh state, a new game, resuming; when a new game asks first and the intro offers to go on', () => {
  const D = quiz();
  const doubles = { '1-2': true };
  assert.deepEqual(R.fresh(D, doubles), { scores: [0, 0, 0], used: {}, doubles, turn: 0, idx: 0, started: false });
  assert.deepEqual(R.newGame(D, doubles), { scores: [0, 0, 0], used: {}, doubles, turn: 0, idx: 0, started: true });
  assert.equal(Object.keys(R.newGame(D).doubles).length, 1, 'a new game hides its own doubles');
  const waiting = frozen({ ...R.fresh(D, {}), scores: [0, 100, 0] });
  assert.deepEqual(R.resume(waiting), { ...waiting, started: true });
  const S = state();
  assert.equal(R.resume(S), S, 'resuming a started game changes nothing');

  const cases = [
    // state, a new game asks first, the intro offers to go on
    [{}, false, false],
    [{ used: { '0-0': { w: -1 } } }, true, true],
    [{ idx: 1 }, true, true],
    [{ scores: [0, 0, -50] }, false, true],
    [{ scores: [50, 0, 0], used: { '0-0': { w: 0 } }, started: false }, false, false],
  ];
  for (const [over, asks, offers] of cases) {
    assert.equal(R.underWay(state(over)), asks, JSON.stringify(over));
    assert.equal(R.resumable(state(over)), offers, JSON.stringify(over));
  }
});

test('line mode: the next question in order, none after the last', () => {
  const D = quiz({ mode: 'line' });
  const cases = [[0, [0, 0]], [2, [0, 2]], [3, [1, 0]], [5, [1, 2]], [6, null]];
  for (const [idx, want] of cases) assert.deepEqual(R.nextInLine(D, state({ idx })), want, String(idx));
});

test('a whole board game played by moves, saved and read back after every one', () => {
  const D = quiz({ negative: true, double: true });
  let S = frozen(R.newGame(D, { '1-1': true }));
  const plays = [
    // cell, teams that lose, winner, scores after, turn after
    ['0-0', [], 0, [100, 0, 0], 1],
    ['1-1', [0, 2], 1, [-300, 400, -400], 2],
    ['0-1', [1], -1, [-300, 200, -400], 0],
    ['1-2', [], 2, [-300, 200, -100], 1],
    ['0-2', [], 2, [-300, 200, 200], 2],
    ['1-0', [], 0, [-200, 200, 200], 0],
  ];
  for (const [k, losers, w, scores, turn] of plays) {
    assert.equal(R.isOver(D, S), false, k);
    const [ci, qi] = k.split('-').map(Number);
    let cur = R.asked(D, S, ci, qi);
    for (const i of losers) ({ S, cur } = R.lose(D, S, cur, i));
    S = R.finish(D, S, cur, w);
    assert.deepEqual([S.scores, S.turn, S.used[k]], [scores, turn, { w }], k);
    assert.deepEqual(R.restore(D, R.saveText(S)), S, `${k} read back`);
    frozen(S);
  }
  assert.equal(R.isOver(D, S), true);
  // The double was played: asked again, it counts double again.
  S = R.askAgain(S, '1-1');
  assert.deepEqual([R.asked(D, S, 1, 1).pts, R.isOver(D, S)], [400, false]);
  const end = R.standings(D, S);
  assert.deepEqual(end.map((e) => [e.i, e.place]), [[1, 1], [2, 1], [0, 3]]);
});

// Undo as tables: games played by moves, each leaving its step in the
// history; taking the steps back one by one gives every state before it, to
// the start, with where the game stood; and the history kept beside the saved
// game, read back only with the saved game it leads to.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import * as R from '../../web/game/rules.js';
import * as H from '../../web/game/history.js';

const Core = loadCore();

function quiz(extra = {}) {
  return Core.normalize({
    step: 100,
    double: true,
    teams: [{ name: 'a' }, { name: 'b' }, { name: 'c' }],
    cats: [0, 1].map((ci) => ({ name: `c${ci}`, qs: [0, 1].map((qi) => ({ q: `q${ci}${qi}`, a: 'y' })) })),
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

// Plays `acts` from `S` as the page does, a step recorded for each; gives
// every state on the way and the history. An act: ['right', cell, team],
// ['nobody', cell], ['many', cell, [teams]], ['lose', cell, team] (the
// showing's losses carried while the cell stays), ['plus' | 'minus', team],
// ['turn'], ['again', cell].
function play(D, S, acts) {
  const states = [S];
  let hist = [];
  let cur = null;
  for (const [act, a, b] of acts) {
    const before = S;
    let at = null;
    if (['right', 'nobody', 'many', 'lose'].includes(act)) {
      if (!cur || cur.k !== a) cur = R.asked(D, S, ...a.split('-').map(Number));
      at = { q: a, lost: cur.lost };
    }
    if (act === 'right') S = R.finish(D, S, cur, b);
    else if (act === 'nobody') S = R.nobody(D, S, cur);
    else if (act === 'many') S = R.finishMany(D, S, cur, b);
    else if (act === 'lose') ({ S, cur } = R.lose(D, S, cur, b));
    else if (act === 'plus' || act === 'minus') S = R.correct(D, S, a, act === 'plus' ? 1 : -1);
    else if (act === 'turn') S = R.switchTurn(D, S);
    else if (act === 'again') {
      S = R.askAgain(S, a);
      at = { board: true };
    }
    assert.ok(S, `${act} applies`);
    frozen(S);
    if (act !== 'lose') cur = null;
    hist = frozen(H.record(hist, H.step(before, S, at)));
    states.push(S);
  }
  return { S, states, hist };
}

test('undo takes back every kind of step, one at a time, to the start of the game', () => {
  const board = quiz({ negative: true });
  const line = quiz({ mode: 'line' });
  const start = (D, over = {}) => frozen({ ...R.newGame(D, D.mode === 'board' ? { '1-1': true } : {}), ...over });
  const cases = [
    ['markings, a double, nobody, the end', board, start(board),
      [['right', '0-0', 0], ['right', '1-1', 2], ['nobody', '0-1'], ['right', '1-0', 1]]],
    ['negative scoring: wrong answers, then the right team', board, start(board),
      [['lose', '1-1', 0], ['lose', '1-1', 1], ['right', '1-1', 2], ['lose', '0-0', 2], ['nobody', '0-0']]],
    ['＋ and －, a switched turn, a question asked again', board, start(board),
      [['plus', 1], ['right', '0-0', 1], ['minus', 1], ['minus', 1], ['turn'], ['again', '0-0'], ['right', '0-0', 2]]],
    ['several teams right, on a double', board, start(board, { scores: [-100, 0, 0] }),
      [['many', '1-1', [0, 2]], ['many', '0-0', [0, 1, 2]], ['right', '0-1', 1]]],
    ['line mode to the end', line, start(line),
      [['right', '0-0', 0], ['nobody', '0-1'], ['many', '1-0', [1, 2]], ['right', '1-1', 1]]],
  ];
  for (const [name, D, S0, acts] of cases) {
    const { S, states, hist } = play(D, S0, acts);
    assert.equal(hist.length, acts.length, name);
    if (acts.length === 4 && acts.every(([a]) => a !== 'plus')) assert.ok(R.isOver(D, S), `${name}: over at the end`);
    let now = S;
    let h = hist;
    for (let n = acts.length - 1; n >= 0; n--) {
      const back = H.undo(D, now, h);
      assert.deepEqual(back.S, states[n], `${name}: back before step ${n + 1} (${acts[n][0]})`);
      assert.deepEqual(back.at, hist[n].at, `${name}: where it stood at step ${n + 1}`);
      assert.equal(back.H.length, n, name);
      now = back.S;
      h = back.H;
    }
    assert.deepEqual(now, S0, `${name}: at the start`);
    assert.equal(H.undo(D, now, h), null, `${name}: nothing before the start`);
  }
});

test('a step keeps only what its move changed, and undo reads back as a saved game does', () => {
  const D = quiz();
  const S = frozen({ ...R.newGame(D, {}), scores: [5, 0, 0], used: { '0-0': { w: 0 } } });
  const cur = R.asked(D, S, 1, 0);
  const cases = [
    ['a marking', R.finish(D, S, cur, 2), { scores: [5, 0, 0], used: { '1-0': null }, turn: 0 }],
    ['a correction', R.correct(D, S, 1, -1), { scores: [5, 0, 0] }],
    ['a mark removed', R.askAgain(S, '0-0'), { used: { '0-0': { w: 0 } } }],
    ['nothing changed', S, {}],
  ];
  for (const [name, after, patch] of cases) assert.deepEqual(H.step(S, after).patch, patch, name);
  // A step of a cell that the quiz has lost since: the state read back keeps only cells of the quiz.
  const stale = [{ patch: { used: { '7-7': { w: 1 } }, scores: [1, 2, 3] }, at: null }];
  assert.deepEqual(H.undo(D, S, stale).S, { ...S, scores: [1, 2, 3] });
  // The oldest steps go beyond the limit.
  let h = [];
  for (let n = 0; n < H.LIMIT + 5; n++) h = H.record(h, { patch: { turn: n }, at: null });
  assert.equal(h.length, H.LIMIT);
  assert.equal(h[0].patch.turn, 5);
});

test('kept beside the saved game: the switches, and the history only with the saved game it leads to', () => {
  const D = quiz();
  assert.equal(H.extrasKey(D), R.storageKey(D).replace('velmora-quiz:', 'velmora-quiz-more:'));
  assert.notEqual(H.extrasKey(D), R.storageKey(D));
  const saved = R.saveText(R.newGame(D, {}));
  const history = [{ patch: { scores: [0, 0, 0], used: { '0-0': null }, turn: 0 }, at: { q: '0-0', lost: [] } }];
  const X = { buzzers: true, many: true, history };
  const text = H.extrasText(X, saved);
  const cases = [
    ['read back', text, saved, X],
    ['another saved game', text, saved.replace('"turn":0', '"turn":1'), { ...X, history: [] }],
    ['no saved game', text, null, { ...X, history: [] }],
    ['unreadable', '{oops', saved, H.noExtras()],
    ['not an object', '7', saved, H.noExtras()],
    ['a step that does not read', H.extrasText({ ...X, history: [...history, { patch: { scores: 'x' }, at: null }] }, saved), saved, { ...X, history: [] }],
    ['a mark that does not read', H.extrasText({ ...X, history: [{ patch: { used: { '0-0': 5 } }, at: null }] }, saved), saved, { ...X, history: [] }],
    ['switches off', H.extrasText({ buzzers: false, many: 'yes', history: [] }, saved), saved, H.noExtras()],
  ];
  for (const [name, kept, against, want] of cases) assert.deepEqual(H.readExtras(kept, against), want, name);
});

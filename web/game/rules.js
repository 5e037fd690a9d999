// The rules of the game as pure functions of the quiz `D` and the game state
// `S`: the question list and values, the saved form, and every move of play
// and scoring. A move never changes what it is given; it returns the new
// state, or null when the move does not apply (a team that is not there, a
// second loss of one team on one showing). The page keeps the one state, and
// draws and saves it.
import * as Core from "../core/core.js";

const hasOwn = Object.prototype.hasOwnProperty;

export const cellKey = (ci, qi) => ci + "-" + qi;

// Every question as [category position, question position], in board order.
export function questionList(D) {
  const list = [];
  D.cats.forEach((c, ci) => c.qs.forEach((x, qi) => list.push([ci, qi])));
  return list;
}

export function rowCount(D) {
  return Math.max(1, ...D.cats.map((c) => c.qs.length));
}

export function storageKey(D) {
  return "velmora-quiz:" + D.title + ":" + questionList(D).length + ":" + D.teams.map((t) => t.name).join("|");
}

export function valueOf(D, ci, qi) {
  return Core.points(D, qi, D.cats[ci].qs[qi]);
}

const teamIn = (D, i) => Number.isInteger(i) && i >= 0 && i < D.teams.length;
const nextTeam = (D, turn) => (turn + 1) % D.teams.length;

// ----- the state -----

// A game not started, its doubles hidden in new places (or where `doubles` says).
export function fresh(D, doubles = Core.pickDoubles(D)) {
  return { scores: D.teams.map(() => 0), used: {}, doubles, turn: 0, idx: 0, started: false };
}

// A fresh game, started.
export function newGame(D, doubles) {
  return { ...fresh(D, doubles), started: true };
}

export function resume(S) {
  return S.started ? S : { ...S, started: true };
}

// A used cell's record is present whoever won; team 0 is a team, so never test its truthiness.
export const isUsed = (S, k) => hasOwn.call(S.used, k);
export const usedCount = (S) => Object.keys(S.used).length;

export function isOver(D, S) {
  const total = questionList(D).length;
  return D.mode === "line" ? S.idx >= total : usedCount(S) >= total;
}

// Questions have been played: a new game would lose them, so it asks first.
export function underWay(S) {
  return S.started === true && (usedCount(S) > 0 || S.idx > 0);
}

// The intro offers to go on: under way, or scores corrected since the start.
export function resumable(S) {
  return underWay(S) || (S.started === true && S.scores.some((v) => v !== 0));
}

// ----- asking -----

// The question as it is asked now: its value, doubled once when it is a hidden
// double of the board that has not been played yet; `lost` holds the teams
// that lost its points on this showing.
export function asked(D, S, ci, qi) {
  const k = cellKey(ci, qi);
  const dbl = D.mode === "board" && S.doubles[k] === true && !isUsed(S, k);
  const base = valueOf(D, ci, qi);
  return { ci, qi, k, pts: dbl ? base * 2 : base, dbl, lost: [] };
}

// Whether `k` is the cell key of a question of the quiz.
export function isCell(D, k) {
  const m = /^(\d+)-(\d+)$/.exec(String(k));
  return m !== null && D.cats[Number(m[1])] !== undefined && D.cats[Number(m[1])].qs[Number(m[2])] !== undefined;
}

// The board's cell `down` rows and `across` categories from `k` (±Infinity:
// the first or the last category), kept on the board: a row beyond a
// category's questions comes to its last one, and a category without
// questions is passed over. `k` itself when there is nowhere to go.
export function tileFrom(D, k, down, across) {
  if (!isCell(D, k)) return k;
  let [ci, qi] = k.split("-").map(Number);
  const last = D.cats.length - 1;
  if (across === -Infinity || across === Infinity) {
    const step = across < 0 ? 1 : -1;
    for (let c = across < 0 ? 0 : last; c >= 0 && c <= last; c += step) {
      if (D.cats[c].qs.length) return cellKey(c, Math.min(qi, D.cats[c].qs.length - 1));
    }
    return k;
  }
  if (across) {
    const step = Math.sign(across);
    let c = ci;
    for (let moved = 0; moved < Math.abs(across);) {
      c += step;
      if (c < 0 || c > last) return k;
      if (D.cats[c].qs.length) moved++;
    }
    ci = c;
    qi = Math.min(qi, D.cats[ci].qs.length - 1);
  }
  qi = Math.min(Math.max(qi + down, 0), D.cats[ci].qs.length - 1);
  return cellKey(ci, qi);
}

// Line mode: the cell of the next question, or null after the last.
export function nextInLine(D, S) {
  return questionList(D)[S.idx] || null;
}

// A used question asked again: its mark goes (the points given for it stay).
export function askAgain(S, k) {
  if (!isUsed(S, k)) return S;
  const used = { ...S.used };
  delete used[k];
  return { ...S, used };
}

// ----- scoring -----

// `pts` more (or, negative, fewer) for team `i`.
export function award(D, S, i, pts) {
  if (!teamIn(D, i)) return null;
  const scores = S.scores.slice();
  scores[i] += pts;
  return { ...S, scores };
}

// A hand correction from the score bar: one `step` up (sign 1) or down (-1).
export function correct(D, S, i, sign) {
  return award(D, S, i, sign * D.step);
}

// A wrong answer with negative scoring: the question's value off team `i`,
// once per team on a showing. Gives the new state and the showing.
export function lose(D, S, cur, i) {
  if (!D.negative || cur.lost.includes(i)) return null;
  const next = award(D, S, i, -cur.pts);
  return next && { S: next, cur: { ...cur, lost: [...cur.lost, i] } };
}

export function markUsed(S, k, w) {
  return { ...S, used: { ...S.used, [k]: { w } } };
}

// After a question is marked: the turn passes (board) or the line moves on.
export function advance(D, S) {
  return D.mode === "board" ? { ...S, turn: nextTeam(D, S.turn) } : { ...S, idx: S.idx + 1 };
}

export function switchTurn(D, S) {
  return { ...S, turn: nextTeam(D, S.turn) };
}

// The question on screen marked: team `w` was right (its value added), or -1,
// nobody; the cell is used and the game moves on.
export function finish(D, S, cur, w) {
  if (w !== -1 && !teamIn(D, w)) return null;
  const scored = w === -1 ? S : award(D, S, w, cur.pts);
  return advance(D, markUsed(scored, cur.k, w));
}

export const nobody = (D, S, cur) => finish(D, S, cur, -1);

// ----- the saved form -----

export const saveText = (S) => JSON.stringify(S);

const wholeNumber = (v) => (Number.isFinite(Number(v)) ? Math.trunc(Number(v)) : 0);

// The saved game for this quiz, or null when there is none for this team
// count. The quiz may have been edited since it was saved (same title,
// question count and team names): marks and doubles of cells that no longer
// exist are dropped, and doubles are kept only where this quiz hides doubles.
export function restore(D, text) {
  let saved;
  try {
    saved = JSON.parse(text);
  } catch (e) {
    return null;
  }
  if (!saved || typeof saved !== "object" || !Array.isArray(saved.scores) || saved.scores.length !== D.teams.length) {
    return null;
  }
  const cells = new Set(questionList(D).map(([ci, qi]) => cellKey(ci, qi)));
  const teams = D.teams.length;
  const used = {};
  if (saved.used && typeof saved.used === "object") {
    for (const [k, mark] of Object.entries(saved.used)) {
      if (!cells.has(k)) continue;
      const w = mark && typeof mark === "object" ? mark.w : mark;
      used[k] = { w: Number.isInteger(w) && w >= 0 && w < teams ? w : -1 };
    }
  }
  const doubles = {};
  if (D.mode === "board" && D.double && saved.doubles && typeof saved.doubles === "object") {
    for (const [k, on] of Object.entries(saved.doubles)) if (on === true && cells.has(k)) doubles[k] = true;
  }
  const turn = wholeNumber(saved.turn);
  return {
    scores: saved.scores.map(wholeNumber),
    used,
    doubles,
    turn: ((turn % teams) + teams) % teams,
    idx: Math.min(Math.max(wholeNumber(saved.idx), 0), cells.size),
    started: saved.started === true,
  };
}

// ----- the end -----

// Teams by score, highest first; equal scores keep their team order. Each
// entry: { i (team index), score, place }. Equal scores share a place, and the
// next score's place counts the teams above it: 1, 1, 3.
export function standings(D, S) {
  const order = D.teams.map((t, i) => ({ i, score: S.scores[i] })).sort((a, b) => b.score - a.score || a.i - b.i);
  return order.map((e) => ({ ...e, place: 1 + order.filter((x) => x.score > e.score).length }));
}

// Everyone in first place; more than one is a tie.
export function winners(order) {
  return order.filter((e) => e.place === 1);
}

// Podium blocks from the start of the line: second, first, third (the third
// left out when there are only two teams). Each stands as high as its place.
export function podium(order) {
  return [order[1], order[0], order[2]].filter(Boolean);
}

// The direction of a text of the quiz: right to left when its words are
// mostly of a right-to-left script (Hebrew, Arabic) or as many as the others,
// left to right when mostly of another; "auto" (the surroundings') for a text
// without letters, such as a number.
const RTL_WORD = /^[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}]/u;
const WORD = /\p{L}+/gu;

export function direction(text) {
  const words = String(text).match(WORD) || [];
  if (words.length === 0) return "auto";
  const rtl = words.filter((w) => RTL_WORD.test(w)).length;
  return rtl * 2 >= words.length ? "rtl" : "ltr";
}

// The ink that reads on a team's colour (#rrggbb): white or black, whichever
// stands further from it in contrast (4.5 to 1 or more for any colour).
export const INK_LIGHT = "#fff";
export const INK_DARK = "#000";

export function contrast(a, b) {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

export function inkOn(color) {
  return contrast(color, INK_LIGHT) >= contrast(color, INK_DARK) ? INK_LIGHT : INK_DARK;
}

// Relative luminance of #rgb or #rrggbb, as the contrast rules of WCAG define it.
function luminance(color) {
  let hex = String(color).replace("#", "");
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join("");
  const channel = (i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  if (!/^[0-9a-fA-F]{6}$/.test(hex)) return 0;
  return 0.2126 * channel(0) + 0.7152 * channel(2) + 0.0722 * channel(4);
}

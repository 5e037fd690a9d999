// The rules of play that need no page: the question list, values, the game
// state and its saved form, and the order of the teams at the end.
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

export function fresh(D) {
  return { scores: D.teams.map(() => 0), used: {}, doubles: Core.pickDoubles(D), turn: 0, idx: 0, started: false };
}

// A used cell's record is present whoever won; team 0 is a team, so never test its truthiness.
export const isUsed = (S, k) => hasOwn.call(S.used, k);
export const usedCount = (S) => Object.keys(S.used).length;

export function storageKey(D) {
  return "velmora-quiz:" + D.title + ":" + questionList(D).length + ":" + D.teams.map((t) => t.name).join("|");
}

export function valueOf(D, ci, qi) {
  return Core.points(D, qi, D.cats[ci].qs[qi]);
}

// The question as it is asked now: its value, doubled once when it is a hidden
// double of the board that has not been played yet.
export function asked(D, S, ci, qi) {
  const k = cellKey(ci, qi);
  const dbl = D.mode === "board" && S.doubles[k] === true && !isUsed(S, k);
  const base = valueOf(D, ci, qi);
  return { ci, qi, k, pts: dbl ? base * 2 : base, dbl };
}

export function isOver(D, S) {
  const total = questionList(D).length;
  return D.mode === "line" ? S.idx >= total : usedCount(S) >= total;
}

export function resumable(S) {
  return S.started === true && (usedCount(S) > 0 || S.idx > 0 || S.scores.some((v) => v !== 0));
}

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

// Teams by score, highest first; equal scores keep their team order. Each
// entry: { i (team index), score, place (position in the list, from 1) }.
export function standings(D, S) {
  return D.teams
    .map((t, i) => ({ i, score: S.scores[i] }))
    .sort((a, b) => b.score - a.score || a.i - b.i)
    .map((e, n) => ({ ...e, place: n + 1 }));
}

export function winners(order) {
  return order.filter((e) => e.score === order[0].score);
}

// Podium blocks from the start of the line: second, first, third (the third
// left out when there are only two teams).
export function podium(order) {
  return [order[1], order[0], order[2]].filter(Boolean);
}

// Size of a question's text by its length in UTF-16 code units.
export function textSize(text) {
  const n = text.length;
  return n > 220 ? 30 : n > 140 ? 38 : n > 80 ? 46 : 56;
}

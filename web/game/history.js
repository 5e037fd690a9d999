// The game's history, for undo, and what the page keeps beside the saved game,
// as pure functions. Each act that changes the game (a marking, a wrong
// answer, a ＋ or －, a switched turn, a question asked again) leaves one step:
// what the game state `S` held before it where it changed (`patch`), and where
// the game stood (`at`: the question on screen, or null for "where it is").
// Undo takes the last step back; steps go back to the start of the game, since
// a new game starts an empty history.
//
// Beside the saved game (its key and format unchanged, so that a game saved
// before resumes) is a second key with the history and the host's switches
// (buzzers, several teams right). The history names the saved text it leads
// to: read against another saved game (the game saved alone, or by a page
// that knows no history), it is left out and undo starts from there.
import * as R from "./rules.js";

const hasOwn = Object.prototype.hasOwnProperty;

// Steps kept; the oldest go beyond this (hundreds of ＋ presses on a long game).
export const LIMIT = 1000;

const FIELDS = ["scores", "turn", "idx", "started"];
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// The step from `before` to `after`: the values of `before` that `after`
// changed (a used mark that `after` added is null: to be removed).
export function step(before, after, at = null) {
  const patch = {};
  for (const f of FIELDS) if (!same(before[f], after[f])) patch[f] = before[f];
  const used = {};
  for (const k of new Set([...Object.keys(before.used), ...Object.keys(after.used)])) {
    const was = hasOwn.call(before.used, k) ? before.used[k] : null;
    const now = hasOwn.call(after.used, k) ? after.used[k] : null;
    if (!same(was, now)) used[k] = was;
  }
  if (Object.keys(used).length) patch.used = used;
  return { patch, at };
}

// The history with `entry` after its last step.
export function record(H, entry) {
  const next = [...H, entry];
  return next.length > LIMIT ? next.slice(next.length - LIMIT) : next;
}

// The last step taken back: the state as it was before it (kept to quiz `D`
// as a saved game is), the history without it, and where the game stood.
// Null when there is nothing to undo.
export function undo(D, S, H) {
  if (!H.length) return null;
  const { patch, at } = H[H.length - 1];
  const back = { ...S };
  for (const f of FIELDS) if (hasOwn.call(patch, f)) back[f] = patch[f];
  if (patch.used) {
    const used = { ...S.used };
    for (const [k, mark] of Object.entries(patch.used)) {
      if (mark === null) delete used[k];
      else used[k] = mark;
    }
    back.used = used;
  }
  return { S: R.restore(D, R.saveText(back)) || S, H: H.slice(0, -1), at };
}

// ----- kept beside the saved game -----

// The second key, of the same quiz and teams as the saved game's, under a
// name that no saved game's key can take.
export function extrasKey(D) {
  return R.storageKey(D).replace(/^velmora-quiz:/, "velmora-quiz-more:");
}

// The host's switches as a new game finds them, and an empty history.
export const noExtras = () => ({ buzzers: false, many: false, history: [] });

// The text kept: the switches, and the history with the saved text it leads to.
export function extrasText(X, savedText) {
  return JSON.stringify({ buzzers: X.buzzers, many: X.many, history: X.history, of: savedText });
}

const isMark = (m) => m === null || (m && typeof m === "object" && Number.isInteger(m.w));
const isInt = (v) => Number.isInteger(v);

function goodStep(e) {
  if (!e || typeof e !== "object" || !e.patch || typeof e.patch !== "object") return false;
  const p = e.patch;
  if (hasOwn.call(p, "scores") && !(Array.isArray(p.scores) && p.scores.every(isInt))) return false;
  if (hasOwn.call(p, "turn") && !isInt(p.turn)) return false;
  if (hasOwn.call(p, "idx") && !isInt(p.idx)) return false;
  if (hasOwn.call(p, "started") && typeof p.started !== "boolean") return false;
  if (hasOwn.call(p, "used") && !(p.used && typeof p.used === "object" && Object.values(p.used).every(isMark))) return false;
  return e.at === null || (typeof e.at === "object" && !Array.isArray(e.at));
}

// What was kept beside the saved game whose stored text is `savedText`: the
// switches as kept, and the history when it leads to that very text and every
// step of it reads; anything unreadable counts as nothing kept.
export function readExtras(text, savedText) {
  let kept;
  try {
    kept = JSON.parse(text);
  } catch (e) {
    return noExtras();
  }
  if (!kept || typeof kept !== "object") return noExtras();
  const history = Array.isArray(kept.history) && kept.of === savedText && savedText !== null && kept.history.every(goodStep)
    ? kept.history.slice(-LIMIT) : [];
  return { buzzers: kept.buzzers === true, many: kept.many === true, history };
}

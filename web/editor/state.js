// The editor's state, in one place, and the one way to change it.
//
// `dispatch(action)` applies an action (an edit of the quiz, `Core.edit`, or
// one of the page's own below), keeps what undo needs, works out the problems
// once, asks every area to draw itself, and tells the watchers (the draft)
// when the quiz or its library id changed. The areas and the watchers register
// here; this module imports none of them.
//
// The page's own actions:
//   { type: "select", ci }               show category ci
//   { type: "load", data, id, kept }     a quiz from outside, normalised; `kept`
//                                        when it is in step with where it came from
//   { type: "bringBack", Q, curId, cat, baseline }  a quiz replaced earlier, as it was
//   { type: "saved", id, quiz }          the library has `quiz` under `id`
//   { type: "forget" }                   the library entry of the quiz is gone
// An action that comes from a field that already shows its result carries
// `fromField: true`, so that no area redraws that field under the caret.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";

const T = Core.EDITOR;

export const state = {
  Q: Core.normalize(null), // the quiz; never changed in place, replaced by every edit
  curId: "", // library id of the saved quiz that Q belongs to, or empty
  cat: 0, // index of the category shown in the category area
  folder: T.folder, // the output folder's name, as the process names it
  P: null, // Core.problems(Q), worked out once per change
};
state.P = Core.problems(state.Q);

// The quiz as it was last opened, saved or made, while nothing it holds is
// only in the editor; null when that is not known (the draft of the last run)
// or no longer true (its library entry was deleted).
let kept = null;

const areas = [];
const watchers = [];

// `draw(action)` of an area: safe to repeat, and free when what it shows is unchanged.
export function onDraw(draw) {
  areas.push(draw);
}

// `watch(action)` runs after every change of the quiz or its library id.
export function onChange(watch) {
  watchers.push(watch);
}

export function curCat() {
  return state.Q.cats[state.cat];
}

function clampCat(cat, Q) {
  return Math.max(0, Math.min(cat, Q.cats.length - 1));
}

// Where the selection goes after an edit of the quiz that changed it.
function selectionAfter(cat, action, before, Q) {
  switch (action.type) {
    case "addCat": return Q.cats.length - 1;
    case "moveCat": return action.ci - action.d;
    case "deleteCat": return Math.max(0, action.ci - 1);
    case "restoreCat": return Math.min(action.at, before.cats.length);
    case "restoreQuestion": return action.ci;
    default: return clampCat(cat, Q);
  }
}

// The editor's state after an action, as a pure function of { Q, curId, cat }.
export function reduce(s, action) {
  switch (action.type) {
    case "select": return { ...s, cat: clampCat(action.ci, s.Q) };
    case "load": return { Q: Core.edit(s.Q, action), curId: typeof action.id === "string" ? action.id : "", cat: 0 };
    case "bringBack": return { Q: action.Q, curId: action.curId, cat: clampCat(action.cat, action.Q) };
    case "saved": return { ...s, curId: action.id };
    case "forget": return { ...s, curId: "" };
    default: {
      const Q = Core.edit(s.Q, action);
      return Q === s.Q ? s : { ...s, Q, cat: selectionAfter(s.cat, action, s.Q, Q) };
    }
  }
}

// Where category ci stands after an action (-1 when it is gone), so that an
// undo finds the category it belongs to after the categories moved.
export function followCat(ci, action, before) {
  switch (action.type) {
    case "moveCat": {
      const to = action.ci - action.d;
      return ci === action.ci ? to : ci === to ? action.ci : ci;
    }
    case "deleteCat": return ci === action.ci ? -1 : ci > action.ci ? ci - 1 : ci;
    case "restoreCat": return ci >= Math.min(action.at, before.cats.length) ? ci + 1 : ci;
    case "load":
    case "bringBack": return -1;
    default: return ci;
  }
}

// The one offer of the message box: an undo, or bringing back a replaced
// quiz. It lasts as long as its message; a later offer or load ends it.
let offered = null;

function keepOffer(action, before) {
  if (!offered || before.Q === state.Q) return;
  if (action.type === "load" || action.type === "bringBack") {
    offered = null;
    return;
  }
  const a = offered.action;
  if (a.ci !== undefined) offered.action = { ...a, ci: followCat(a.ci, action, before.Q) };
}

function keepBaseline(action, Q) {
  if (action.type === "load") kept = action.kept ? Q : null;
  else if (action.type === "bringBack") kept = action.baseline;
  else if (action.type === "saved") kept = action.quiz;
  else if (action.type === "forget") kept = null;
}

// Applies an action; true when anything changed.
export function dispatch(action) {
  const before = { Q: state.Q, curId: state.curId, cat: state.cat };
  const next = reduce(before, action);
  keepBaseline(action, next.Q);
  // A save is told to the watchers even when the id stays: the draft goes out at once with it.
  const saved = action.type === "saved";
  if (next.Q === before.Q && next.curId === before.curId && next.cat === before.cat && !saved) return false;
  state.Q = next.Q;
  state.curId = next.curId;
  state.cat = next.cat;
  if (state.Q !== before.Q) state.P = Core.problems(state.Q);
  keepOffer(action, before);
  for (const draw of areas) draw(action);
  if (state.Q !== before.Q || state.curId !== before.curId || saved) for (const watch of watchers) watch(action);
  return true;
}

// Whether the quiz holds work that is only in the editor (and the draft).
function unsaved() {
  return kept === null || (kept !== state.Q && JSON.stringify(kept) !== JSON.stringify(state.Q));
}

const FULL = {
  restoreQuestion: () => T.qsFull(Core.LIMITS.qs),
  restoreCat: () => T.catsFull(Core.LIMITS.cats),
  restoreTeam: () => T.teamsFull(Core.LIMITS.teams),
};

function offer(text, label, action, after) {
  const mine = { action };
  offered = mine;
  Base.toast(text, [{ label, run: () => {
    if (offered !== mine) return;
    offered = null;
    after(mine.action);
  } }]);
}

// A deletion's message with its undo: `action` puts back what was deleted
// (its category followed wherever it moves meanwhile); `done` runs after it.
export function offerUndo(text, action, done) {
  offer(text, T.undo, action, (a) => {
    if (a.ci === -1) return;
    if (!dispatch(a)) {
      if (FULL[a.type]) Base.toast(FULL[a.type]());
      return;
    }
    if (done) done(a);
  });
}

// Replaces the quiz being edited by `action` (a load) and shows `text`. When
// the quiz it replaces holds work that is only here, the message offers to
// bring that quiz back, with its library id (without `text`: a message of its own).
export function replace(action, text) {
  const gone = unsaved() ? { type: "bringBack", Q: state.Q, curId: state.curId, cat: state.cat, baseline: kept } : null;
  dispatch(action);
  if (gone) offer(text || T.emptyOpened, T.bringBack, gone, (a) => replace(a, T.broughtBack));
  else if (text) Base.toast(text);
}

// A call to the process that failed, shown as its error says: the user's own
// words, from the process or from Base.api. The one way the page reports one.
export function fail(e) {
  Base.toast(e.message, null, true);
}

// The element of a card field, found again after a redraw.
export function cardField(i, f, k) {
  const card = document.getElementById("q" + i);
  if (!card) return null;
  return card.querySelector('[data-f="' + f + '"]' + (k === undefined ? "" : '[data-k="' + k + '"]'));
}

// Puts markup into an element unless it holds that markup already: typing
// mostly leaves the preview, the status and the tabs as they were, and then
// the page has nothing to lay out again (and a live region nothing to repeat).
export function draw(el, html) {
  if (el.drawn === html) return;
  el.innerHTML = html;
  el.drawn = html;
}

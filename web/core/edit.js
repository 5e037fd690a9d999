// Every edit of a quiz as a pure function: `edit(quiz, action)` gives the quiz
// after the action, a new object that shares the parts the action left alone,
// and never changes the quiz it was given. An action that cannot be done (a
// limit reached, a place that is not there) gives back the very same quiz, so
// that `edit(q, a) === q` says "nothing changed".
// Actions are records { type, ...arguments }; `ci` is a category's index, `qi`
// a question's index in it.
import { LIMITS, TEAM_COLORS, blankCat, blankQuestion, normalize } from "./model.js";
import { isPicture } from "./picture.js";
import { teamName } from "./texts.js";

// The quiz settings that a field of the form sets as they are.
const SETTINGS = new Set(["title", "audience", "finalMsg", "seconds", "step", "double", "negative", "mode", "theme"]);
// The question fields typed as text.
const TEXTS = new Set(["q", "a", "note"]);

function inRange(list, i) {
  return Number.isInteger(i) && i >= 0 && i < list.length;
}

function replaced(list, i, value) {
  const out = list.slice();
  out[i] = value;
  return out;
}

function inserted(list, i, value) {
  const out = list.slice();
  out.splice(i, 0, value);
  return out;
}

function removed(list, i) {
  const out = list.slice();
  out.splice(i, 1);
  return out;
}

function swapped(list, i, j) {
  const out = list.slice();
  [out[i], out[j]] = [out[j], out[i]];
  return out;
}

// The quiz with category ci made by `change` from the one it has (or the
// same quiz when `change` gives the same category back).
function inCat(quiz, ci, change) {
  if (!inRange(quiz.cats, ci)) return quiz;
  const c = quiz.cats[ci];
  const next = change(c);
  return next === c ? quiz : { ...quiz, cats: replaced(quiz.cats, ci, next) };
}

function inQuestion(quiz, ci, qi, change) {
  return inCat(quiz, ci, (c) => {
    if (!inRange(c.qs, qi)) return c;
    const x = c.qs[qi];
    const next = change(x);
    return next === x ? c : { ...c, qs: replaced(c.qs, qi, next) };
  });
}

function copyOf(x) {
  return JSON.parse(JSON.stringify(x));
}

// Points typed in a card: a whole number read from the field's text; empty,
// not a number, or below zero counts as automatic (0).
export function typedPoints(text) {
  const n = parseInt(text, 10);
  return Number.isNaN(n) || n < 0 ? 0 : n;
}

// The first colour of the table that no team has (in either letter case), or
// the first one when every colour is taken.
function freeColor(teams) {
  const used = new Set(teams.map((t) => t.color.toLowerCase()));
  return TEAM_COLORS.find((c) => !used.has(c.toLowerCase())) || TEAM_COLORS[0];
}

// A question switched to another type keeps what it can: an open question's
// answer becomes option א of a choice question whose options are all blank,
// and a choice question's correct option the answer of an open one left blank.
function switched(x, type) {
  if (x.type === type) return x;
  const out = { ...x, type };
  if (type === "choice" && x.opts.every((o) => o.trim() === "") && x.a.trim() !== "") {
    out.opts = replaced(x.opts, 0, x.a);
    out.correct = 0;
  }
  if (type === "open" && x.a.trim() === "") out.a = x.opts[x.correct] || "";
  return out;
}

function typed(x, { field, value, k }) {
  if (TEXTS.has(field)) return x[field] === value ? x : { ...x, [field]: value };
  if (field === "pts") {
    const pts = typedPoints(value);
    return x.pts === pts ? x : { ...x, pts };
  }
  if (field === "opt" && inRange(x.opts, k)) {
    const out = { ...x, opts: replaced(x.opts, k, value) };
    if (k === x.correct) out.a = value;
    return out;
  }
  if (field === "correct" && inRange(x.opts, value)) return { ...x, correct: value, a: x.opts[value] };
  return x;
}

const PICTURES = ["img", "aimg"];

// A question with its picture `which` ("img", the question's; "aimg", the
// answer's) set to `value`, a picture, or taken away when `value` is empty.
// With `was` given (undefined for none), only while the question still holds
// that: an undo never takes away what was put in after it. The pictures stay
// last, the question's before the answer's.
function pictured(x, { which, value, ...rest }) {
  if (!PICTURES.includes(which)) return x;
  if (Object.hasOwn(rest, "was") && x[which] !== rest.was) return x;
  const none = value === undefined || value === null || value === "";
  if (!none && !isPicture(value)) return x;
  if (none ? x[which] === undefined : x[which] === value) return x;
  const out = { ...x };
  for (const k of PICTURES) delete out[k];
  for (const k of PICTURES) {
    const v = k === which ? (none ? undefined : value) : x[k];
    if (v !== undefined) out[k] = v;
  }
  return out;
}

// Quick paste: lines of text, typed or copied from a spreadsheet, as open
// questions. Fields are split at tabs and bars first and trimmed after, so
// that an empty first cell of a spreadsheet row stays a field of its own.
export function parsePaste(text) {
  const out = [];
  for (const line of String(text).split(/\r?\n/)) {
    if (line.trim() === "") continue;
    const fields = line.split(/\s*\|\s*|\t/).map((f) => f.trim());
    const x = blankQuestion();
    x.q = fields[0];
    x.a = fields.length > 1 ? fields[1] : "";
    if (fields.length > 2) {
      const pts = parseInt(fields[2], 10);
      if (pts > 0) x.pts = pts;
    }
    if (x.q !== "") out.push(x);
  }
  return out;
}

const EDITS = {
  // A quiz from outside (library, draft, file, a new one), made whole.
  load: (quiz, { data }) => normalize(data),

  set: (quiz, { key, value }) => (SETTINGS.has(key) && quiz[key] !== value ? { ...quiz, [key]: value } : quiz),

  addTeam(quiz) {
    if (quiz.teams.length >= LIMITS.teams) return quiz;
    return { ...quiz, teams: [...quiz.teams, { name: teamName(quiz.teams.length), color: freeColor(quiz.teams) }] };
  },
  renameTeam: (quiz, { i, name }) =>
    (inRange(quiz.teams, i) ? { ...quiz, teams: replaced(quiz.teams, i, { ...quiz.teams[i], name }) } : quiz),
  recolorTeam: (quiz, { i, color }) =>
    (inRange(quiz.teams, i) ? { ...quiz, teams: replaced(quiz.teams, i, { ...quiz.teams[i], color }) } : quiz),
  deleteTeam: (quiz, { i }) =>
    (inRange(quiz.teams, i) && quiz.teams.length > 2 ? { ...quiz, teams: removed(quiz.teams, i) } : quiz),
  // A deleted team put back at its place, or last when fewer teams are left.
  restoreTeam(quiz, { at, team }) {
    if (quiz.teams.length >= LIMITS.teams) return quiz;
    return { ...quiz, teams: inserted(quiz.teams, Math.min(at, quiz.teams.length), team) };
  },

  addCat: (quiz) => (quiz.cats.length < LIMITS.cats ? { ...quiz, cats: [...quiz.cats, blankCat("")] } : quiz),
  renameCat: (quiz, { ci, name }) => inCat(quiz, ci, (c) => (c.name === name ? c : { ...c, name })),
  // d = 1 moves the category one place towards the start of the list, -1 towards its end.
  moveCat(quiz, { ci, d }) {
    const to = ci - d;
    return inRange(quiz.cats, ci) && inRange(quiz.cats, to) ? { ...quiz, cats: swapped(quiz.cats, ci, to) } : quiz;
  },
  deleteCat: (quiz, { ci }) =>
    (inRange(quiz.cats, ci) && quiz.cats.length > 1 ? { ...quiz, cats: removed(quiz.cats, ci) } : quiz),
  restoreCat(quiz, { at, cat }) {
    if (quiz.cats.length >= LIMITS.cats) return quiz;
    return { ...quiz, cats: inserted(quiz.cats, Math.min(at, quiz.cats.length), cat) };
  },

  addQuestion: (quiz, { ci }) =>
    inCat(quiz, ci, (c) => (c.qs.length < LIMITS.qs ? { ...c, qs: [...c.qs, blankQuestion()] } : c)),
  editQuestion: (quiz, action) => inQuestion(quiz, action.ci, action.qi, (x) => typed(x, action)),
  setPicture: (quiz, action) => inQuestion(quiz, action.ci, action.qi, (x) => pictured(x, action)),
  switchType: (quiz, { ci, qi, to }) => inQuestion(quiz, ci, qi, (x) => switched(x, to === "choice" ? "choice" : "open")),
  // d = -1 moves the question up, 1 down.
  moveQuestion: (quiz, { ci, qi, d }) =>
    inCat(quiz, ci, (c) => (inRange(c.qs, qi) && inRange(c.qs, qi + d) ? { ...c, qs: swapped(c.qs, qi, qi + d) } : c)),
  copyQuestion: (quiz, { ci, qi }) =>
    inCat(quiz, ci, (c) => (inRange(c.qs, qi) && c.qs.length < LIMITS.qs ? { ...c, qs: inserted(c.qs, qi + 1, copyOf(c.qs[qi])) } : c)),
  deleteQuestion: (quiz, { ci, qi }) => inCat(quiz, ci, (c) => (inRange(c.qs, qi) ? { ...c, qs: removed(c.qs, qi) } : c)),
  // A deleted question put back at its place, or last when fewer questions are left.
  restoreQuestion: (quiz, { ci, at, question }) =>
    inCat(quiz, ci, (c) => (c.qs.length < LIMITS.qs ? { ...c, qs: inserted(c.qs, Math.min(at, c.qs.length), question) } : c)),

  // Pasted questions: into category ci (in place of its questions when
  // `replace`) as far as it has room, then into new categories without a name,
  // ten to a category, while the quiz has room for them; the rest is left out.
  paste(quiz, { ci, questions, replace }) {
    if (!inRange(quiz.cats, ci) || questions.length === 0) return quiz;
    const c = quiz.cats[ci];
    const kept = replace ? [] : c.qs;
    const room = Math.max(0, LIMITS.qs - kept.length);
    const cats = replaced(quiz.cats, ci, { ...c, qs: [...kept, ...questions.slice(0, room)] });
    for (let from = room; from < questions.length && cats.length < LIMITS.cats; from += LIMITS.qs) {
      cats.push({ name: "", qs: questions.slice(from, from + LIMITS.qs) });
    }
    return { ...quiz, cats };
  },
};

export function edit(quiz, action) {
  const run = Object.hasOwn(EDITS, action.type) ? EDITS[action.type] : null;
  if (!run) throw new Error("Core.edit: no edit named " + action.type);
  return run(quiz, action);
}

// The names of every edit, for those who go through them all.
export const EDIT_TYPES = Object.freeze(Object.keys(EDITS));

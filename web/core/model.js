// The quiz data object: tables, blank values, normalisation and checks.
import { FINAL_MSG, MISSING, catName, teamName, summaryText } from "./texts.js";
import { isPicture } from "./picture.js";

export const hasOwn = Object.prototype.hasOwnProperty;

// Designs in the order the editor offers them: accent, dark base, second
// colour, printed heading ink and printed box tint.
export const THEMES = deepFreeze({
  chanukah: { name: "חנוכה", a: "#f0c04f", b: "#0b1d49", c: "#1a4fc4", ink: "#0b1d49", paper: "#fffaf0" },
  purim: { name: "פורים", a: "#ff8a3d", b: "#3b0f5c", c: "#8e2bd1", ink: "#3b0f5c", paper: "#fff7f2" },
  pesach: { name: "פסח", a: "#d9a441", b: "#5a1020", c: "#a3263c", ink: "#5a1020", paper: "#fffaf3" },
  torah: { name: "תורה ופרשה", a: "#e6c27a", b: "#2a1b0e", c: "#7a4a1f", ink: "#2a1b0e", paper: "#fffbf3" },
  general: { name: "כללי", a: "#38d39f", b: "#06283d", c: "#1363a8", ink: "#06283d", paper: "#f6fbff" },
});
export const TEAM_COLORS = deepFreeze(["#e94f4f", "#2f7fe8", "#2bb673", "#f2a93b", "#9b59d6", "#18b4c4", "#e85fa8", "#8a7f6b"]);
export const LETTERS = deepFreeze(["א", "ב", "ג", "ד"]);
export const LIMITS = deepFreeze({ cats: 6, qs: 10, teams: 8 });

// Longest texts, in UTF-16 code units.
const MAX = { title: 90, audience: 90, finalMsg: 300, teamName: 40, catName: 40, q: 600, a: 300, opt: 160, note: 400 };

function deepFreeze(o) {
  Object.values(o).forEach((v) => { if (v && typeof v === "object") deepFreeze(v); });
  return Object.freeze(o);
}

const ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export function esc(s) {
  if (s === null || s === undefined) return "";
  return String(s).replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

// A value's text form; a value that has none (or nests too deep to join) reads as empty.
export function textOf(v) {
  if (typeof v === "string") return v;
  try {
    return String(v);
  } catch (e) {
    return "";
  }
}

function str(v, max) {
  if (v === null || v === undefined) return "";
  const s = textOf(v);
  return s.length > max ? s.slice(0, max) : s;
}

// Reads a number as the browser's parseInt(text, 10) does, then clamps it.
function int(v, lo, hi, def) {
  const n = typeof v === "number" && Number.isSafeInteger(v) ? v : parseInt(textOf(v), 10);
  if (Number.isNaN(n)) return def;
  if (n < lo) return lo;
  if (n > hi) return hi;
  return n + 0; // -0 reads as 0
}

function filledOpts(x) {
  if (!x || !Array.isArray(x.opts)) return 0;
  let n = 0;
  for (const o of x.opts) if (textOf(o).trim() !== "") n++;
  return n;
}

export function blankQuestion() {
  return { q: "", a: "", opts: ["", "", "", ""], correct: 0, type: "open", pts: 0, note: "" };
}

export function blankCat(n) {
  return { name: str(n, MAX.catName), qs: [blankQuestion(), blankQuestion(), blankQuestion()] };
}

function defaultTeam(i) {
  return { name: teamName(i), color: TEAM_COLORS[i % TEAM_COLORS.length] };
}

function blankCats() {
  return [blankCat(catName(0)), blankCat(catName(1)), blankCat(catName(2))];
}

export function blank() {
  return {
    v: 1, kind: "quiz", title: "", audience: "", theme: "general", mode: "board",
    seconds: 30, negative: false, double: true, step: 100, finalMsg: FINAL_MSG,
    teams: [defaultTeam(0), defaultTeam(1)], cats: blankCats(),
  };
}

const COLOR_RE = /^#[0-9a-fA-F]{6}$/;

function normTeam(t, i) {
  const name = str(t.name, MAX.teamName);
  const color = typeof t.color === "string" && COLOR_RE.test(t.color) ? t.color : TEAM_COLORS[i % TEAM_COLORS.length];
  return { name: name === "" ? teamName(i) : name, color };
}

function normQuestion(x) {
  const given = Array.isArray(x.opts) ? x.opts : [];
  const opts = [];
  for (let k = 0; k < 4; k++) opts.push(k < given.length ? str(given[k], MAX.opt) : "");
  const out = {
    q: str(x.q, MAX.q), a: str(x.a, MAX.a), opts,
    correct: int(x.correct, 0, 3, 0), type: x.type === "choice" ? "choice" : "open",
    pts: int(x.pts, 0, 10000, 0), note: str(x.note, MAX.note),
  };
  if (out.type === "choice" && opts[out.correct] !== "") out.a = opts[out.correct];
  // The question's picture and the answer's: members only where there is a picture.
  if (isPicture(x.img)) out.img = x.img;
  if (isPicture(x.aimg)) out.aimg = x.aimg;
  return out;
}

// Null and missing entries of a list count as empty objects.
function entry(e) {
  return e === null || e === undefined ? {} : e;
}

export function normalize(d) {
  if (d === null || typeof d !== "object" || Array.isArray(d)) return blank();

  const teamsIn = Array.isArray(d.teams) ? d.teams : [];
  const teams = [];
  for (let i = 0; i < teamsIn.length && i < LIMITS.teams; i++) teams.push(normTeam(entry(teamsIn[i]), i));
  while (teams.length < 2) teams.push(defaultTeam(teams.length));

  const catsIn = Array.isArray(d.cats) ? d.cats : [];
  let cats = [];
  for (let i = 0; i < catsIn.length && i < LIMITS.cats; i++) {
    const c = entry(catsIn[i]);
    const qsIn = Array.isArray(c.qs) ? c.qs : [];
    const qs = [];
    for (let k = 0; k < qsIn.length && k < LIMITS.qs; k++) qs.push(normQuestion(entry(qsIn[k])));
    cats.push({ name: str(c.name, MAX.catName), qs });
  }
  if (cats.length === 0) cats = blankCats();

  return {
    v: 1,
    kind: "quiz",
    title: str(d.title, MAX.title),
    audience: str(d.audience, MAX.audience),
    theme: typeof d.theme === "string" && hasOwn.call(THEMES, d.theme) ? d.theme : "general",
    mode: d.mode === "line" ? "line" : "board",
    seconds: int(d.seconds, 0, 300, 30),
    negative: !!d.negative,
    double: d.double !== false,
    step: int(d.step, 1, 1000, 100),
    finalMsg: str(d.finalMsg, MAX.finalMsg),
    teams,
    cats,
  };
}

// Fixed points of the question when it has them, else the row's automatic value.
export function points(d, row, x) {
  return x && x.pts ? x.pts : (row + 1) * d.step;
}

export function isChoice(x) {
  return !!x && x.type === "choice";
}

function questionProblem(x) {
  if (x.q.trim() === "") return MISSING.question;
  if (x.type === "choice") {
    if (filledOpts(x) < 2) return MISSING.fewOptions;
    if (x.opts[x.correct].trim() === "") return MISSING.emptyCorrect;
  } else if (x.a.trim() === "") {
    return MISSING.answer;
  }
  return "";
}

// What is still missing in normalised data: messages, and beside each the
// place it points at ({ title: true }, { cat }, or { cat, q } for a question),
// a reason per cell and the question count.
export function problems(d) {
  const list = [];
  const places = [];
  const marks = {};
  let count = 0;
  const add = (text, place) => {
    list.push(text);
    places.push(place);
  };
  if (d.title.trim() === "") add(MISSING.title, { title: true });
  d.cats.forEach((c, ci) => {
    if (c.name.trim() === "") add(MISSING.catName(ci), { cat: ci });
    if (c.qs.length === 0) add(MISSING.catEmpty(c, ci), { cat: ci });
    c.qs.forEach((x, qi) => {
      count++;
      const why = questionProblem(x);
      if (why === "") return;
      marks[ci + "-" + qi] = why;
      add(MISSING.inQuestion(c, ci, qi, why), { cat: ci, q: qi });
    });
  });
  if (count === 0) add(MISSING.noQuestions, {});
  return { list, places, marks, count };
}

export function summary(d) {
  let qs = 0;
  for (const c of d.cats) qs += c.qs.length;
  return summaryText(d.cats.length, qs, d.teams.length);
}

// A normalised deep copy without the questions that have no text and the
// categories left empty; it may have no categories at all.
export function clean(d) {
  let copy;
  try {
    const text = JSON.stringify(d);
    copy = text === undefined ? undefined : JSON.parse(text);
  } catch (e) {
    copy = d; // a cycle or a BigInt: normalisation reads only what it needs
  }
  const out = normalize(copy);
  out.cats = out.cats
    .map((c) => ({ name: c.name, qs: c.qs.filter((x) => x.q.trim() !== "") }))
    .filter((c) => c.qs.length > 0);
  return out;
}

// Linear congruential generator; the product passes 2^53, so it runs on BigInt.
const LCG_A = 1103515245n;
const LCG_C = 12345n;
const LCG_M = 2147483648n;

function randomStart() {
  const c = typeof crypto !== "undefined" && crypto && typeof crypto.getRandomValues === "function" ? crypto : null;
  if (!c) return Math.floor(Math.random() * 1000000000);
  const buf = new Uint32Array(1);
  do c.getRandomValues(buf); while (buf[0] >= 4000000000); // keep the draw even
  return buf[0] % 1000000000;
}

function startState(seed) {
  const s = typeof seed === "number" || typeof seed === "string" ? Math.trunc(Number(seed)) : NaN;
  if (!Number.isFinite(s) || s === 0) return BigInt(randomStart());
  const r = BigInt(s) % LCG_M;
  return r < 0n ? r + LCG_M : r;
}

// Cells of the hidden double questions, as { "ci-qi": true }; never in the first row.
export function pickDoubles(d, seed) {
  const out = {};
  if (!d || d.double === false || d.mode !== "board") return out;
  const cells = [];
  (Array.isArray(d.cats) ? d.cats : []).forEach((c, ci) => {
    const n = c && Array.isArray(c.qs) ? c.qs.length : 0;
    for (let qi = 1; qi < n; qi++) cells.push(ci + "-" + qi);
  });
  if (cells.length === 0) return out;
  let r = startState(seed);
  for (let k = cells.length >= 24 ? 2 : 1; k > 0; k--) {
    r = (r * LCG_A + LCG_C) % LCG_M;
    const at = Number(r % BigInt(cells.length));
    out[cells.splice(at, 1)[0]] = true;
  }
  return out;
}

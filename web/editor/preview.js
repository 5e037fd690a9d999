// The side panel's preview of the board (or of the line of questions) and the
// status list, whose lines jump to what they name.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, catLabel, cardField, draw } from "./state.js";
import { select } from "./tabs.js";

const $ = Base.$;
const esc = Core.esc;
const MAX_LINES = 30;

// What each shown status line points at: "title", a cell key, or nothing.
let targets = [];

function board(Q, marks) {
  const cats = Q.cats;
  let rows = 1;
  for (const c of cats) rows = Math.max(rows, c.qs.length);
  let html = '<div class="board" style="grid-template-columns:repeat(' + cats.length + ',minmax(0,1fr))">';
  for (const c of cats) html += '<div class="ch">' + esc(c.name !== "" ? c.name : "—") + "</div>";
  for (let r = 0; r < rows; r++) {
    cats.forEach((c, ci) => {
      const x = c.qs[r];
      if (!x) html += '<div class="cell none"></div>';
      else html += '<div class="cell' + (marks[ci + "-" + r] !== undefined ? " pb" : "") + '">' + Core.points(Q, r, x) + "</div>";
    });
  }
  return html + "</div>";
}

function lines(Q) {
  let html = '<div class="lines">';
  for (const c of Q.cats) {
    html += "<p><b>➜</b> " + esc(c.name !== "" ? c.name : "—") + " · " + c.qs.length + " שאלות</p>";
  }
  return html + "</div>";
}

// Pairs the problem lines with what they are about, walking the quiz in the
// order the lines are made; a question's line must read as that very cell's.
function lineTargets(Q, P) {
  const out = [];
  if (Q.title.trim() === "") out.push("title");
  Q.cats.forEach((c, ci) => {
    if (c.name.trim() === "") out.push(null);
    if (c.qs.length === 0) out.push(null);
    c.qs.forEach((x, qi) => { if (P.marks[ci + "-" + qi] !== undefined) out.push(ci + "-" + qi); });
  });
  return P.list.map((line, k) => {
    const t = out[k];
    if (t === "title") return line.startsWith("לחידון") && line.endsWith("שם.") ? t : null;
    if (!t) return null;
    const [ci, qi] = t.split("-").map(Number);
    const start = '"' + catLabel(Q.cats[ci], ci) + '", שאלה ' + (qi + 1) + ":";
    return line.startsWith(start) && line.includes("שאלה") ? t : null;
  });
}

function status() {
  const Q = state.Q;
  const P = state.P;
  const sum = Core.summary(Q);
  if (P.list.length === 0) {
    targets = [];
    draw($("status"), '<p class="ok">✔ הכול מוכן · ' + esc(sum) + "</p>");
    return;
  }
  targets = lineTargets(Q, P).slice(0, MAX_LINES);
  draw($("status"), "<b>" + esc(sum) + "</b><br>עוד חסר:<ul class=\"plist\">" +
    P.list.slice(0, MAX_LINES).map((line, k) => '<li><button type="button" class="link" data-line="' + k + '">' + esc(line) + "</button></li>").join("") +
    "</ul>");
}

export function preview() {
  const Q = state.Q;
  const theme = Core.THEMES[Q.theme] || Core.THEMES.general;
  const prev = $("prev");
  prev.style.setProperty("--a", theme.a);
  prev.style.setProperty("--b", theme.b);
  prev.style.setProperty("--c", theme.c);
  draw(prev, '<div class="ptitle">' + Core.art(Q.theme, 30) + "<span>" + esc(Q.title.trim() !== "" ? Q.title : "חידון") + "</span></div>" +
    (Q.mode === "board" ? board(Q, state.P.marks) : lines(Q)));
  status();
  $("modeHint").textContent = Q.mode === "board" ? "כל קבוצה בתורה בוחרת קטגוריה וניקוד מהלוח." : "השאלות מופיעות לפי הסדר, קטגוריה אחרי קטגוריה.";
  $("double").disabled = Q.mode !== "board";
}

function jump(k) {
  const t = targets[k];
  if (t === "title") {
    $("title").focus();
    return;
  }
  if (!t) return;
  const [ci, qi] = t.split("-").map(Number);
  if (ci >= state.Q.cats.length || qi >= state.Q.cats[ci].qs.length) return;
  select(ci);
  cardField(qi, "q").focus({ preventScroll: true });
  $("q" + qi).scrollIntoView({ behavior: "smooth", block: "center" });
}

export function bindStatus() {
  $("status").addEventListener("click", (e) => {
    const b = e.target.closest("[data-line]");
    if (b) jump(Number(b.dataset.line));
  });
}

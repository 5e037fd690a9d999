// The side panel's preview of the board (or of the line of questions) and the
// status list, whose lines jump to the place each problem points at.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, cardField, draw as put } from "./state.js";

const $ = Base.$;
const esc = Core.esc;
const T = Core.EDITOR;
const MAX_LINES = 30;

function board(Q, marks) {
  const cats = Q.cats;
  let rows = 1;
  for (const c of cats) rows = Math.max(rows, c.qs.length);
  let html = '<div class="board" style="grid-template-columns:repeat(' + cats.length + ',minmax(0,1fr));grid-template-rows:min-content repeat(' +
    rows + ',minmax(16px,30px))">';
  for (const c of cats) html += '<div class="ch" dir="' + Core.textDir(c.name) + '">' + esc(c.name !== "" ? c.name : T.noName) + "</div>";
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
  for (const c of Q.cats) html += "<p><b>➜</b> " + esc(T.lineOf(c.name !== "" ? c.name : T.noName, c.qs.length)) + "</p>";
  return html + "</div>";
}

function status() {
  const P = state.P;
  const sum = esc(Core.summary(state.Q));
  if (P.list.length === 0) {
    put($("status"), '<p class="ok">' + T.ready + sum + "</p>");
    return;
  }
  put($("status"), "<b>" + sum + "</b><br>" + T.stillMissing + '<ul class="plist">' +
    P.list.slice(0, MAX_LINES).map((line, k) => '<li><button type="button" class="link" data-line="' + k + '">' + esc(line) + "</button></li>").join("") +
    "</ul>");
}

// The quiz's size, once it has pictures: worked out again only when its
// pictures changed (a keystroke changes a few bytes of text, not the figure).
let sized = null;

function sizeLine(Q) {
  const pictures = Q.cats.flatMap((c) => c.qs.flatMap((x) => [x.img, x.aimg]));
  if (sized && sized.pictures.length === pictures.length && sized.pictures.every((p, k) => p === pictures[k])) return;
  const { pictures: n, bytes } = Core.quizSize(Q);
  sized = { pictures };
  const line = $("quizSize");
  line.hidden = n === 0;
  line.textContent = n === 0 ? "" : T.quizSize(n, (bytes / 1048576).toFixed(1), Core.QUIZ_BYTES / 1048576);
}

let shown = null;

export function draw() {
  const Q = state.Q;
  if (Q === shown) return;
  shown = Q;
  const theme = Core.THEMES[Q.theme] || Core.THEMES.general;
  const prev = $("prev");
  prev.style.setProperty("--a", theme.a);
  prev.style.setProperty("--b", theme.b);
  prev.style.setProperty("--c", theme.c);
  const title = Core.quizTitle(Q);
  put(prev, '<div class="ptitle">' + Core.art(Q.theme, 30) + '<span dir="' + Core.textDir(title) + '">' + esc(title) + "</span></div>" +
    (Q.mode === "board" ? board(Q, state.P.marks) : lines(Q)));
  status();
  sizeLine(Q);
}

// A problem line leads to the question it is about (the category shown, the
// card in the middle of the view, its text in focus), or to the title field.
function jump(k) {
  const place = state.P.places[k];
  if (!place) return;
  if (place.title) {
    $("title").focus();
    return;
  }
  if (place.q === undefined) return;
  dispatch({ type: "select", ci: place.cat });
  cardField(place.q, "q").focus({ preventScroll: true });
  $("q" + place.q).scrollIntoView({ behavior: "smooth", block: "center" });
}

export function bind() {
  $("status").addEventListener("click", (e) => {
    const b = e.target.closest("[data-line]");
    if (b) jump(Number(b.dataset.line));
  });
}

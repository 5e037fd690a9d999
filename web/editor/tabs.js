// The category tabs.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, draw as put } from "./state.js";

const $ = Base.$;

// A tab is marked when its name is blank or one of its questions has a problem.
function marked(c, ci) {
  if (c.name.trim() === "") return true;
  const marks = state.P.marks;
  for (let qi = 0; qi < c.qs.length; qi++) if (marks[ci + "-" + qi] !== undefined) return true;
  return false;
}

// The tabs show the categories and the selection alone (their marks follow from the categories).
let shown = {};

export function draw() {
  const cats = state.Q.cats;
  if (cats === shown.cats && state.cat === shown.cat) return;
  shown = { cats, cat: state.cat };
  let html = "";
  cats.forEach((c, i) => {
    html += '<button type="button" role="tab" id="tab' + i + '" class="tab' + (marked(c, i) ? " pb" : "") + '" data-cat="' + i +
      '" aria-selected="' + (i === state.cat) + '" aria-controls="catArea"><span dir="' + Core.textDir(Core.catLabel(c, i)) + '">' + Core.esc(Core.catLabel(c, i)) +
      '</span><span class="badge">' + c.qs.length + "</span></button>";
  });
  put($("tabs"), html);
  $("addCat").hidden = cats.length >= Core.LIMITS.cats;
  $("catArea").setAttribute("aria-labelledby", "tab" + state.cat);
}

function addCat() {
  if (!dispatch({ type: "addCat" })) return;
  setTimeout(() => { const f = $("catName"); if (f) f.focus(); }, 30);
}

function select(i) {
  dispatch({ type: "select", ci: i });
  $("tab" + i).focus();
}

// The arrow keys go from tab to tab the way they point (the next category is to
// the left in a right-to-left page), Home and End to the first and the last.
function step(key, i, n) {
  const ahead = getComputedStyle($("tabs")).direction === "rtl" ? "ArrowLeft" : "ArrowRight";
  const back = ahead === "ArrowLeft" ? "ArrowRight" : "ArrowLeft";
  if (key === ahead) return (i + 1) % n;
  if (key === back) return (i + n - 1) % n;
  if (key === "Home") return 0;
  if (key === "End") return n - 1;
  return -1;
}

export function bind() {
  $("addCat").textContent = Core.EDITOR.addCat;
  $("addCat").addEventListener("click", addCat);
  $("tabs").addEventListener("click", (e) => {
    const t = e.target.closest("button");
    if (!t || t.dataset.cat === undefined) return;
    select(Number(t.dataset.cat));
  });
  $("tabs").addEventListener("keydown", (e) => {
    const t = e.target.closest("[role=tab]");
    if (!t || e.altKey || e.ctrlKey || e.metaKey) return;
    const i = step(e.key, Number(t.dataset.cat), state.Q.cats.length);
    if (i < 0) return;
    e.preventDefault();
    select(i);
  });
}

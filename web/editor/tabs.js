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
  if (cats.length < Core.LIMITS.cats) html += '<button type="button" id="addCat" class="tab add">' + Core.EDITOR.addCat + "</button>";
  put($("tabs"), html);
  $("catArea").setAttribute("aria-labelledby", "tab" + state.cat);
}

function addCat() {
  if (!dispatch({ type: "addCat" })) return;
  setTimeout(() => { const f = $("catName"); if (f) f.focus(); }, 30);
}

export function bind() {
  $("tabs").addEventListener("click", (e) => {
    const t = e.target.closest("button");
    if (!t) return;
    if (t.id === "addCat") {
      addCat();
      return;
    }
    if (t.dataset.cat === undefined) return;
    const i = Number(t.dataset.cat);
    dispatch({ type: "select", ci: i });
    $("tab" + i).focus();
  });
}

// The category tabs.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, catLabel, draw } from "./state.js";
import { update } from "./update.js";
import { catArea } from "./cards.js";

const $ = Base.$;

// A tab is marked when its name is blank or one of its questions has a problem.
function marked(c, ci) {
  if (c.name.trim() === "") return true;
  const marks = state.P.marks;
  for (let qi = 0; qi < c.qs.length; qi++) if (marks[ci + "-" + qi] !== undefined) return true;
  return false;
}

export function tabs() {
  const cats = state.Q.cats;
  let html = "";
  cats.forEach((c, i) => {
    html += '<button type="button" role="tab" id="tab' + i + '" class="tab' + (marked(c, i) ? " pb" : "") + '" data-cat="' + i +
      '" aria-selected="' + (i === state.cat) + '" aria-controls="catArea"><span>' + Core.esc(catLabel(c, i)) +
      '</span><span class="badge">' + c.qs.length + "</span></button>";
  });
  if (cats.length < Core.LIMITS.cats) html += '<button type="button" id="addCat" class="tab add">＋ קטגוריה</button>';
  draw($("tabs"), html);
  $("catArea").setAttribute("aria-labelledby", "tab" + state.cat);
}

// Shows category i in the category area.
export function select(i) {
  state.cat = i;
  tabs();
  catArea();
}

function addCat() {
  const cats = state.Q.cats;
  if (cats.length >= Core.LIMITS.cats) return;
  cats.push(Core.blankCat(""));
  state.cat = cats.length - 1;
  update(true);
  setTimeout(() => { const f = $("catName"); if (f) f.focus(); }, 30);
}

export function bindTabs() {
  $("tabs").addEventListener("click", (e) => {
    const t = e.target.closest("button");
    if (!t) return;
    if (t.id === "addCat") {
      addCat();
      return;
    }
    if (t.dataset.cat === undefined) return;
    const i = Number(t.dataset.cat);
    select(i);
    $("tab" + i).focus();
  });
}

// The quiz box and the ending box: title, audience, design, game settings,
// rule switches and closing message.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state } from "./state.js";
import { update } from "./update.js";

const $ = Base.$;

// The design picker, built once: a tile per design, in the order of the table.
export function themes() {
  $("themes").innerHTML = Object.keys(Core.THEMES).map((key) => {
    const t = Core.THEMES[key];
    return '<label class="theme" style="background:' + Core.esc(t.b) + '"><input type="radio" name="theme" value="' +
      Core.esc(key) + '">' + Core.art(key, 46) + "<span>" + Core.esc(t.name) + "</span></label>";
  }).join("");
}

// Selects `value` in a list, adding an entry for a value the list lacks.
function pick(select, value, text) {
  const v = String(value);
  if (![...select.options].some((o) => o.value === v)) select.add(new Option(text, v));
  select.value = v;
}

export function fillForm() {
  const Q = state.Q;
  $("title").value = Q.title;
  $("audience").value = Q.audience;
  $("finalMsg").value = Q.finalMsg;
  $("double").checked = Q.double;
  $("negative").checked = Q.negative;
  for (const r of document.querySelectorAll('input[name="mode"]')) r.checked = r.value === Q.mode;
  for (const r of document.querySelectorAll('input[name="theme"]')) r.checked = r.value === Q.theme;
  pick($("seconds"), Q.seconds, Q.seconds + " שניות");
  pick($("step"), Q.step, "קפיצות של " + Q.step);
}

export function bindForm() {
  for (const id of ["title", "audience", "finalMsg"]) {
    $(id).addEventListener("input", (e) => {
      state.Q[id] = e.target.value;
      update();
    });
  }
  $("seconds").addEventListener("change", (e) => {
    state.Q.seconds = Number(e.target.value);
    update();
  });
  $("step").addEventListener("change", (e) => {
    state.Q.step = Number(e.target.value);
    update(true);
  });
  for (const id of ["double", "negative"]) {
    $(id).addEventListener("change", (e) => {
      state.Q[id] = e.target.checked;
      update();
    });
  }
  document.addEventListener("change", (e) => {
    const t = e.target;
    if (!(t instanceof HTMLInputElement) || t.type !== "radio" || !t.checked) return;
    if (t.name === "mode" || t.name === "theme") {
      state.Q[t.name] = t.value;
      update();
    }
  });
}

// The quiz box and the ending box: title, audience, design, game settings,
// rule switches and closing message.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch } from "./state.js";

const $ = Base.$;
const T = Core.EDITOR;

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
  if (select.value !== v) select.value = v;
}

function setValue(el, value) {
  if (el.value !== value) el.value = value;
  el.dir = Core.textDir(value);
}

function setChecked(el, on) {
  if (el.checked !== on) el.checked = on;
}

// The settings as last drawn: only what changed since is put in the form, so
// a field being typed in is never written under its caret.
let shown = {};

export function draw() {
  const Q = state.Q;
  if (Q.title !== shown.title) setValue($("title"), Q.title);
  if (Q.audience !== shown.audience) setValue($("audience"), Q.audience);
  if (Q.finalMsg !== shown.finalMsg) setValue($("finalMsg"), Q.finalMsg);
  if (Q.double !== shown.double) setChecked($("double"), Q.double);
  if (Q.negative !== shown.negative) setChecked($("negative"), Q.negative);
  if (Q.mode !== shown.mode) {
    for (const r of document.querySelectorAll('input[name="mode"]')) setChecked(r, r.value === Q.mode);
    $("modeHint").textContent = Q.mode === "board" ? T.modeHint.board : T.modeHint.line;
    $("double").disabled = Q.mode !== "board";
  }
  if (Q.theme !== shown.theme) for (const r of document.querySelectorAll('input[name="theme"]')) setChecked(r, r.value === Q.theme);
  if (Q.seconds !== shown.seconds) pick($("seconds"), Q.seconds, T.secondsOption(Q.seconds));
  if (Q.step !== shown.step) pick($("step"), Q.step, T.stepOption(Q.step));
  shown = { title: Q.title, audience: Q.audience, finalMsg: Q.finalMsg, double: Q.double, negative: Q.negative, mode: Q.mode,
    theme: Q.theme, seconds: Q.seconds, step: Q.step };
}

const set = (key, value) => dispatch({ type: "set", key, value, fromField: true });

export function bind() {
  for (const id of ["title", "audience", "finalMsg"]) $(id).addEventListener("input", (e) => set(id, e.target.value));
  $("seconds").addEventListener("change", (e) => set("seconds", Number(e.target.value)));
  $("step").addEventListener("change", (e) => set("step", Number(e.target.value)));
  for (const id of ["double", "negative"]) $(id).addEventListener("change", (e) => set(id, e.target.checked));
  document.addEventListener("change", (e) => {
    const t = e.target;
    if (!(t instanceof HTMLInputElement) || t.type !== "radio" || !t.checked) return;
    if (t.name === "mode" || t.name === "theme") set(t.name, t.value);
  });
}

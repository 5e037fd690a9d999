// The team rows: colour, name and removal (with undo).
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, offerUndo } from "./state.js";

const $ = Base.$;
const esc = Core.esc;
const T = Core.EDITOR;

function row(t, i, n) {
  return '<div class="team"><input type="color" data-tcolor="' + i + '" value="' + esc(t.color.toLowerCase()) +
    '" aria-label="' + esc(T.teamColor(t.name)) + '" title="' + esc(T.teamColor(t.name)) + '">' +
    '<input type="text" data-tname="' + i + '" maxlength="40" value="' + esc(t.name) + '" dir="' + Core.textDir(t.name) + '" aria-label="' +
    esc(T.teamField(i)) + '">' +
    '<button type="button" class="x" data-tdel="' + i + '" aria-label="' + esc(T.remove(t.name)) + '" title="' +
    esc(T.remove(t.name)) + '"' + (n <= 2 ? " disabled" : "") + ">×</button></div>";
}

// The controls of a row are named after its team.
function nameRow(box, i, name) {
  const color = box.querySelector('[data-tcolor="' + i + '"]');
  const del = box.querySelector('[data-tdel="' + i + '"]');
  color.setAttribute("aria-label", T.teamColor(name));
  color.title = T.teamColor(name);
  del.setAttribute("aria-label", T.remove(name));
  del.title = T.remove(name);
}

let shown = null;

export function draw(action) {
  const list = state.Q.teams;
  if (list === shown) return;
  const box = $("teams");
  const typed = action && action.fromField && (action.type === "renameTeam" || action.type === "recolorTeam");
  shown = list;
  if (typed) {
    if (action.type === "renameTeam") nameRow(box, action.i, list[action.i].name);
    return;
  }
  box.innerHTML = list.map((t, i) => row(t, i, list.length)).join("");
  $("addTeam").disabled = list.length >= Core.LIMITS.teams;
}

function focusRow(i) {
  const n = state.Q.teams.length;
  const at = Math.max(0, Math.min(i, n - 1));
  const del = document.querySelector('[data-tdel="' + at + '"]');
  const target = del && !del.disabled ? del : document.querySelector('[data-tname="' + at + '"]');
  if (target) target.focus();
}

function focusName(i, select) {
  const field = document.querySelector('[data-tname="' + i + '"]');
  if (!field) return;
  field.focus();
  if (select) field.select();
}

function addTeam() {
  if (!dispatch({ type: "addTeam" })) return;
  focusName(state.Q.teams.length - 1, true);
}

function deleteTeam(i) {
  const team = state.Q.teams[i];
  if (!dispatch({ type: "deleteTeam", i })) return;
  focusRow(i);
  offerUndo(T.teamDeleted, { type: "restoreTeam", at: i, team }, (a) => focusName(Math.min(a.at, state.Q.teams.length - 1)));
}

export function bind() {
  const box = $("teams");
  box.addEventListener("input", (e) => {
    const t = e.target;
    if (t.dataset.tname !== undefined) dispatch({ type: "renameTeam", i: Number(t.dataset.tname), name: t.value, fromField: true });
    else if (t.dataset.tcolor !== undefined) dispatch({ type: "recolorTeam", i: Number(t.dataset.tcolor), color: t.value, fromField: true });
  });
  box.addEventListener("click", (e) => {
    const del = e.target.closest("[data-tdel]");
    if (del && !del.disabled) deleteTeam(Number(del.dataset.tdel));
  });
  $("addTeam").addEventListener("click", addTeam);
}

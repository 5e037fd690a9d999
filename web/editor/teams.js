// The team rows: colour, name and removal.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state } from "./state.js";
import { update } from "./update.js";

const $ = Base.$;
const esc = Core.esc;

function row(t, i, n) {
  return '<div class="team"><input type="color" data-tcolor="' + i + '" value="' + esc(t.color.toLowerCase()) +
    '" aria-label="' + esc("הצבע של " + t.name) + '" title="' + esc("הצבע של " + t.name) + '">' +
    '<input type="text" data-tname="' + i + '" maxlength="40" value="' + esc(t.name) + '" aria-label="שם הקבוצה ' + (i + 1) + '">' +
    '<button type="button" class="x" data-tdel="' + i + '" aria-label="' + esc("מחיקת " + t.name) + '" title="' +
    esc("מחיקת " + t.name) + '"' + (n <= 2 ? " disabled" : "") + ">×</button></div>";
}

export function teams() {
  const list = state.Q.teams;
  $("teams").innerHTML = list.map((t, i) => row(t, i, list.length)).join("");
  $("addTeam").disabled = list.length >= Core.LIMITS.teams;
}

function focusRow(i) {
  const n = state.Q.teams.length;
  const at = Math.max(0, Math.min(i, n - 1));
  const del = document.querySelector('[data-tdel="' + at + '"]');
  const target = del && !del.disabled ? del : document.querySelector('[data-tname="' + at + '"]');
  if (target) target.focus();
}

function addTeam() {
  const list = state.Q.teams;
  if (list.length >= Core.LIMITS.teams) return;
  const used = new Set(list.map((t) => t.color.toLowerCase()));
  const color = Core.TEAM_COLORS.find((c) => !used.has(c.toLowerCase())) || Core.TEAM_COLORS[0];
  list.push({ name: "קבוצה " + (list.length + 1), color });
  teams();
  update();
  const field = document.querySelector('[data-tname="' + (list.length - 1) + '"]');
  field.focus();
  field.select();
}

export function bindTeams() {
  const box = $("teams");
  box.addEventListener("input", (e) => {
    const t = e.target;
    if (t.dataset.tname !== undefined) {
      const i = Number(t.dataset.tname);
      state.Q.teams[i].name = t.value;
      // The row's other controls are named after the team.
      const color = box.querySelector('[data-tcolor="' + i + '"]');
      const del = box.querySelector('[data-tdel="' + i + '"]');
      color.setAttribute("aria-label", "הצבע של " + t.value);
      color.title = "הצבע של " + t.value;
      del.setAttribute("aria-label", "מחיקת " + t.value);
      del.title = "מחיקת " + t.value;
      update();
    } else if (t.dataset.tcolor !== undefined) {
      state.Q.teams[Number(t.dataset.tcolor)].color = t.value;
      update();
    }
  });
  box.addEventListener("click", (e) => {
    const del = e.target.closest("[data-tdel]");
    if (!del || del.disabled || state.Q.teams.length <= 2) return;
    const i = Number(del.dataset.tdel);
    state.Q.teams.splice(i, 1);
    teams();
    update();
    focusRow(i);
  });
  $("addTeam").addEventListener("click", addTeam);
}

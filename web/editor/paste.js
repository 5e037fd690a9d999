// Quick paste: lines of text, typed or copied from a spreadsheet, become open
// questions of the selected category, and of new categories when it is full.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state } from "./state.js";
import { update } from "./update.js";

const $ = Base.$;

// Fields are split at tabs and bars first and trimmed after, so that an empty
// first cell of a spreadsheet row stays a field of its own.
export function parseLines(text) {
  const out = [];
  for (const line of String(text).split(/\r?\n/)) {
    if (line.trim() === "") continue;
    const fields = line.split(/\s*\|\s*|\t/).map((f) => f.trim());
    const x = Core.blankQuestion();
    x.q = fields[0];
    x.a = fields.length > 1 ? fields[1] : "";
    if (fields.length > 2) {
      const pts = parseInt(fields[2], 10);
      if (pts > 0) x.pts = pts;
    }
    if (x.q !== "") out.push(x);
  }
  return out;
}

export function parsePaste() {
  return parseLines($("pasteText").value);
}

export function countPaste() {
  const n = parsePaste().length;
  const limit = Core.LIMITS.qs;
  $("pasteCount").textContent = n === 0 ? "" : n + " שאלות" +
    (n > limit ? ". בקטגוריה אחת נכנסות עד " + limit + " שאלות, והשאר יעברו לקטגוריות חדשות." : "");
}

export function doPaste(replace) {
  const list = parsePaste();
  if (list.length === 0) {
    Base.toast("לא נמצאו שאלות בטקסט.");
    return;
  }
  const Q = state.Q;
  const c = Q.cats[state.cat];
  if (replace) c.qs = [];
  const room = Math.max(0, Core.LIMITS.qs - c.qs.length);
  c.qs.push(...list.splice(0, room));
  let made = 0;
  while (list.length > 0 && Q.cats.length < Core.LIMITS.cats) {
    Q.cats.push({ name: "", qs: list.splice(0, Core.LIMITS.qs) });
    made++;
  }
  Base.close("pasteDlg");
  update(true);
  if (list.length > 0) Base.toast("חלק מהשאלות לא נכנסו: אפשר עד " + Core.LIMITS.cats + " קטגוריות.");
  else if (made > 0) Base.toast("השאלות נוספו. נפתחו עוד " + made + " קטגוריות. תנו להן שם.");
  else Base.toast("השאלות נוספו.");
}

export function openPaste() {
  $("pasteText").value = "";
  $("pasteCount").textContent = "";
  Base.open("pasteDlg");
}

export function bindPaste() {
  $("pasteText").addEventListener("input", countPaste);
  $("pasteAdd").addEventListener("click", () => doPaste(false));
  $("pasteReplace").addEventListener("click", () => doPaste(true));
}

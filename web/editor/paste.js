// Quick paste: lines of text, typed or copied from a spreadsheet, become open
// questions of the selected category, and of new categories when it is full.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch } from "./state.js";

const $ = Base.$;
const T = Core.EDITOR;

export function parsePaste() {
  return Core.parsePaste($("pasteText").value);
}

export function countPaste() {
  const n = parsePaste().length;
  $("pasteCount").textContent = n === 0 ? "" : T.pasteCount(n, Core.LIMITS.qs);
}

const questionCount = (Q) => Q.cats.reduce((n, c) => n + c.qs.length, 0);

export function doPaste(replace) {
  const questions = parsePaste();
  if (questions.length === 0) {
    Base.toast(T.pasteNone);
    return;
  }
  const before = state.Q;
  const ci = state.cat;
  dispatch({ type: "paste", ci, questions, replace });
  const placed = questionCount(state.Q) - questionCount(before) + (replace ? before.cats[ci].qs.length : 0);
  const made = state.Q.cats.length - before.cats.length;
  Base.close("pasteDlg");
  if (placed < questions.length) Base.toast(T.pasteLeft(Core.LIMITS.cats));
  else if (made > 0) Base.toast(T.pasteMade(made));
  else Base.toast(T.pasteDone);
}

function openPaste() {
  $("pasteText").value = "";
  $("pasteText").dir = "rtl";
  $("pasteCount").textContent = "";
  Base.open("pasteDlg");
}

export function bind() {
  // The button stands in the category area, which is drawn again and again.
  $("catArea").addEventListener("click", (e) => { if (e.target.closest("#pasteBtn")) openPaste(); });
  $("pasteText").addEventListener("input", countPaste);
  $("pasteAdd").addEventListener("click", () => doPaste(false));
  $("pasteReplace").addEventListener("click", () => doPaste(true));
}

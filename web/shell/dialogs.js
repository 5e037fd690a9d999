import { $ } from "./api.js";
import { SHELL } from "../core/texts.js";

// Elements that had focus when dialogs were opened, the latest on top.
const lastFocus = [];

const FIELD = 'input:not([type="hidden"]), textarea, select, button:not(.x)';

function usable(el) {
  return !el.disabled && el.getClientRects().length > 0;
}

export function open(id) {
  const dlg = $(id);
  lastFocus.push(document.activeElement);
  dlg.hidden = false;
  setTimeout(() => {
    if (dlg.hidden) return;
    const first = [...dlg.querySelectorAll(FIELD)].find(usable) || [...dlg.querySelectorAll("button")].find(usable);
    if (first) first.focus();
  }, 30);
}

export function close(id) {
  const dlg = $(id);
  if (!dlg || dlg.hidden) return;
  dlg.hidden = true;
  const back = lastFocus.pop();
  if (back && back.isConnected && typeof back.focus === "function") back.focus();
}

let askRun = null;

// The confirmation dialog; only the latest action is bound.
export function ask(title, text, yes, run) {
  $("askTitle").textContent = title;
  $("askText").textContent = text;
  $("askYes").textContent = yes ? yes : SHELL.yes;
  askRun = run;
  open("askDlg");
}

export function bindAsk() {
  $("askYes").addEventListener("click", () => {
    const run = askRun;
    close("askDlg");
    if (run) run();
  });
}

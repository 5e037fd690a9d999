import { $ } from "./api.js";
import { SHELL } from "../core/texts.js";

let hideTimer = 0;

export function hideToast() {
  clearTimeout(hideTimer);
  $("toast").hidden = true;
}

// The one message box: a new message replaces the text, buttons, look and timer
// of the one before. Buttons are records of a label and the action to run.
export function toast(text, buttons, bad) {
  $("toastText").textContent = text === undefined || text === null ? "" : String(text);
  const row = $("toastBtns");
  row.textContent = "";
  const list = Array.isArray(buttons) ? buttons : [];
  for (const b of list) {
    const btn = document.createElement("button");
    btn.type = "button";
    btn.className = "btn";
    btn.textContent = b.label;
    btn.addEventListener("click", () => {
      hideToast();
      b.run();
    });
    row.appendChild(btn);
  }
  $("toast").classList.toggle("bad", bad === true);
  $("toast").hidden = false;
  clearTimeout(hideTimer);
  hideTimer = setTimeout(hideToast, list.length > 0 ? 12000 : 5000);
}

// The overlay that covers the window during a long call; no text hides it.
export function busy(text) {
  const shown = typeof text === "string" && text !== "";
  $("busyText").textContent = shown ? text : SHELL.oneMoment;
  $("busy").hidden = !shown;
}

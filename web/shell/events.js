import { $, quietly } from "./api.js";
import { close } from "./dialogs.js";
import { hideToast } from "./toast.js";

// One click listener for the whole page: closing buttons, backdrops, and links
// to secure addresses, which open in the user's own browser through the process.
function onClick(e) {
  const target = e.target instanceof Element ? e.target : null;
  if (!target) return;
  const closer = target.closest("[data-close]");
  if (closer) {
    close(closer.getAttribute("data-close"));
    return;
  }
  if (target.classList.contains("overlay")) {
    if (target.id !== "about") close(target.id);
    return;
  }
  const link = target.closest("a[href]");
  if (link && link.href.startsWith("https://")) {
    e.preventDefault();
    quietly("/api/link", { url: link.href });
  }
}

// The topmost dialog: the last shown in document order.
function topDialog() {
  const shown = [...document.querySelectorAll(".overlay")].filter((o) => !o.hidden);
  return shown[shown.length - 1];
}

const STOPS = "a[href], button, input, select, textarea, [tabindex]";

// Tab and Shift+Tab go round the controls of the topmost dialog and never to the page behind it.
function keepFocusIn(top, e) {
  const stops = [...top.querySelectorAll(STOPS)].filter((el) => !el.disabled && el.tabIndex >= 0 && el.getClientRects().length > 0);
  const at = stops.indexOf(document.activeElement);
  const inside = top.contains(document.activeElement);
  let next = null;
  if (stops.length === 0) next = undefined;
  else if (e.shiftKey && (at === 0 || !inside)) next = stops[stops.length - 1];
  else if (!e.shiftKey && (at === stops.length - 1 || !inside)) next = stops[0];
  if (next === null) return;
  e.preventDefault();
  if (next) next.focus();
}

// Escape closes the topmost dialog, else the message.
function onKey(e) {
  const top = topDialog();
  if (e.key === "Tab" && top) {
    keepFocusIn(top, e);
    return;
  }
  if (e.key !== "Escape") return;
  if (top && !(top.id === "about" && !$("firstRun").hidden)) {
    close(top.id);
    e.preventDefault();
    return;
  }
  if (!$("toast").hidden) hideToast();
}

export function bindEvents() {
  document.addEventListener("click", onClick);
  document.addEventListener("keydown", onKey);
  $("toastX").addEventListener("click", hideToast);
}

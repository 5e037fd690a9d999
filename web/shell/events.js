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

// Escape closes the topmost dialog (the last shown in document order), else the message.
function onKey(e) {
  if (e.key !== "Escape") return;
  const shown = [...document.querySelectorAll(".overlay")].filter((o) => !o.hidden);
  const top = shown[shown.length - 1];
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

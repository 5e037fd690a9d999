import { $, quietly } from "./api.js";
import { open, close } from "./dialogs.js";
import { checkUpdates } from "./news.js";

// The about dialog; in first-run mode it holds the terms and is left only
// through the start button.
export function showAbout(first) {
  $("firstRun").hidden = !first;
  $("aboutX").hidden = first === true;
  open("about");
}

// The maker's site: the address the signature footer links to.
function siteHome() {
  const link = document.querySelector("footer.sig a[href]");
  return link ? link.href : "";
}

export function bindAbout() {
  $("aboutX").addEventListener("click", () => close("about"));
  $("agree").addEventListener("change", () => { $("startBtn").disabled = !$("agree").checked; });
  $("siteBtn").addEventListener("click", () => quietly("/api/link", { url: siteHome() }));
  $("updBtn").addEventListener("click", () => checkUpdates(false));
}

export function bindStart(hooks) {
  $("startBtn").onclick = () => {
    quietly("/api/accept", {});
    close("about");
    if (hooks && typeof hooks.firstRunDone === "function") hooks.firstRunDone();
  };
}

// What the page asks of the browser beyond drawing: its storage, full screen,
// and the program behind it. Failures of any of these are ignored.
import { keepAlive } from "../shell/alive.js";

export function load(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

export function store(key, text) {
  try {
    localStorage.setItem(key, text);
  } catch (e) {
    // full or unavailable storage: the game goes on unsaved
  }
}

// Another window of this origin wrote `key`: `fn` gets the text it wrote (a
// removal, which the game never makes, is left alone).
export function onStored(key, fn) {
  addEventListener("storage", (e) => {
    if (e.key === key && e.newValue !== null) fn(e.newValue);
  });
}

export function full() {
  try {
    const d = document;
    if (d.fullscreenElement || d.webkitFullscreenElement) {
      const left = (d.exitFullscreen || d.webkitExitFullscreen).call(d);
      if (left && left.catch) left.catch(() => {});
    } else {
      const root = d.documentElement;
      const ask = root.requestFullscreen || root.webkitRequestFullscreen;
      if (!ask) return;
      const asked = ask.call(root);
      if (asked && asked.catch) asked.catch(() => {});
    }
  } catch (e) {
    // refused or not offered
  }
}

// Served by the program on the loopback address; a file opened from disk, or
// a copy on a web site, has no program to talk to.
export function insideProgram() {
  return location.protocol === "http:" && location.host.startsWith("127.0.0.1");
}

// Inside the program: keep it from taking the window for closed, and let it
// open the maker's site in the user's browser.
export function joinProgram() {
  if (!insideProgram()) return;
  keepAlive();
  document.addEventListener("click", (e) => {
    const link = e.target.closest(".sig a");
    if (!link) return;
    e.preventDefault();
    fetch("/gosite").catch(() => {});
  });
}

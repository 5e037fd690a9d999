import { $, api } from "./api.js";
import { bindStart, showAbout } from "./about.js";
import { keepAlive } from "./alive.js";
import { checkUpdates } from "./news.js";

// Called once by the page when it loads: the description for the about dialog,
// the keep-alive, and the start-up state, which the promise gives the page.
// The terms and the quiet update check follow a state that came; a failed one
// is the page's to report.
export function start(aboutText, hooks) {
  $("aboutText").textContent = aboutText;
  keepAlive();
  return api("/api/state").then((st) => {
    bindStart(hooks);
    if (!st || !st.prefs || st.prefs.accepted !== true) showAbout(true);
    setTimeout(() => checkUpdates(true), 1500);
    return st;
  });
}

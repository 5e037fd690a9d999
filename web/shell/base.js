// The shared window script of the editor window. The build bundles this module and
// what it imports into one script, headed by the token line, whose single global,
// `Base`, holds exactly the members exported here. It binds its handlers to the
// dialog markup, which stands before it in the page, as soon as it runs.
import { bindAbout } from "./about.js";
import { bindAsk } from "./dialogs.js";
import { bindEvents } from "./events.js";

export { $, api } from "./api.js";
export { toast, busy } from "./toast.js";
export { open, close, ask } from "./dialogs.js";
export { showAbout } from "./about.js";
export { start } from "./start.js";
export { storedQuiz, storedQuizNow, storePicture, withPictures, storedDoc } from "./pictures.js";

if (typeof document !== "undefined") {
  bindEvents();
  bindAsk();
  bindAbout();
}

// The game window, and the stand-alone game file made from the same page.
import * as Core from "../core/core.js";
import { keepAlive } from "../shell/alive.js";

const quiz = Core.unpack(globalThis.DATA);
document.getElementById("gameTitle").textContent = quiz.title;
document.title = quiz.title || document.title;
// Only a window of the program has a process to keep alive; a file opened from disk has none.
if (location.protocol === "http:") keepAlive();

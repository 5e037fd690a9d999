// The game window, and the stand-alone game file made from the same page.
import { readQuiz } from "./data.js";
import { joinProgram } from "./device.js";
import { startGame, showUnreadable } from "./play.js";

function boot() {
  joinProgram();
  const D = readQuiz();
  if (D) startGame(D);
  else showUnreadable();
}

// The data follows this script in the page.
if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", boot);
else boot();

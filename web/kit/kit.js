// The printable kit.
import * as Core from "../core/core.js";
import { keepAlive } from "../shell/alive.js";

const quiz = Core.unpack(globalThis.DATA);
document.getElementById("kitTitle").textContent = quiz.title || "חידון";
keepAlive();
if (/[?&]auto=1/.test(location.search)) {
  setTimeout(() => { window.print(); }, 500);
  window.addEventListener("afterprint", () => { setTimeout(() => { window.close(); }, 200); });
}

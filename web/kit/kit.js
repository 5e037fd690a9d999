// The kit page: lays out the kit of the job's quiz, fits its cards and
// diplomas to their text and, when asked to in its address, prints itself
// once and closes after printing. Without that it only shows the kit (the
// headless browser that makes PDF files loads it so).
import * as Core from "../core/core.js";
import { keepAlive } from "../shell/alive.js";
import { fitKit } from "./fit.js";

const PRINT_DELAY_MS = 500;
const CLOSE_DELAY_MS = 200;

const kit = Core.kitParts(Core.unpack(globalThis.DATA), globalThis.PARTS);
document.title = kit.title + Core.KIT.page;
document.getElementById("kitcss").textContent = kit.css;
document.body.innerHTML = kit.body;
fitKit(document.body);
keepAlive();

if (/[?&]auto=1/.test(location.search)) {
  window.addEventListener("afterprint", () => { setTimeout(() => { window.close(); }, CLOSE_DELAY_MS); });
  setTimeout(() => { window.print(); }, PRINT_DELAY_MS);
}

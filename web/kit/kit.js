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
Core.showPictures(document.body);
fitKit(document.body);
keepAlive();

// Prints once the pictures are decoded (a picture that fails is left blank).
if (/[?&]auto=1/.test(location.search)) {
  window.addEventListener("afterprint", () => { setTimeout(() => { window.close(); }, CLOSE_DELAY_MS); });
  const decoded = [...document.images].map((img) => img.decode().catch(() => {}));
  setTimeout(() => { Promise.all(decoded).then(() => window.print()); }, PRINT_DELAY_MS);
}

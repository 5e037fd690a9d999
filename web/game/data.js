// The quiz the page carries. The process puts it, packed, into the script
// element "quizData" as JSON; a page whose data cannot be read (a damaged or
// hand-edited file) gets null, never an exception.
import * as Core from "../core/core.js";

export function readQuiz() {
  try {
    const D = Core.unpack(JSON.parse(document.getElementById("quizData").textContent));
    return D.cats.some((c) => c.qs.some((x) => x.q.trim() !== "")) ? D : null;
  } catch (e) {
    return null;
  }
}

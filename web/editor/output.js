// The side panel's output actions: playing the quiz on the screen, the
// stand-alone game file, and the kit on paper, as a PDF or as a Word document,
// with the parts picker, the check before anything goes out and the busy
// overlay of the long ones. None of them changes the quiz.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state } from "./state.js";
import { name, openFolder } from "./save.js";

const $ = Base.$;

const NO_PARTS = "סמנו לפחות חלק אחד להדפסה.";
const NO_QUESTION = "כתבו לפחות שאלה אחת.";
const ASK_TITLE = "עוד חסרים כמה דברים";
const ASK_YES = "להמשיך";
const ONE_MISSING = "דבר אחד עוד לא מלא: ";
const MANY_MISSING = " דברים עוד לא מלאים, למשל: ";
const LEFT_OUT = " שאלות בלי טקסט לא ייכנסו. ";
const ANYWAY = " בכל זאת?";
const TO_PLAY = "לשחק";
const TO_PRINT = "להדפיס";
const TO_SAVE = "לשמור";
const TO_FOLDER = "📁 לתיקייה";

// The check boxes of the kit parts, one per part in the kit's order, all
// ticked: the choice lives as long as the window.
function buildParts() {
  const box = $("parts");
  for (const p of Core.PARTS) {
    const input = document.createElement("input");
    input.type = "checkbox";
    input.value = p.id;
    input.checked = true;
    const hint = document.createElement("small");
    hint.textContent = p.hint;
    const text = document.createElement("span");
    text.append(p.name + " ", hint);
    const label = document.createElement("label");
    label.className = "check";
    label.append(input, text);
    box.append(label);
  }
}

// The ids of the ticked parts, in the kit's order.
export function parts() {
  const ticked = new Set([...$("parts").querySelectorAll("input[type=checkbox]:checked")].map((i) => i.value));
  return Core.PARTS.map((p) => p.id).filter((id) => ticked.has(id));
}

// The ticked parts, or null (and a word to the user) when there are none.
export function needParts() {
  const list = parts();
  if (list.length > 0) return list;
  Base.toast(NO_PARTS, null, true);
  return null;
}

// Runs `run` when the quiz may go out: not without a single written question,
// and, while something is still missing, only once the user says so. `what`
// is the verb of the question ("to play", "to print", "to save").
export function ready(run, what) {
  if (!state.Q.cats.some((c) => c.qs.some((x) => x.q.trim() !== ""))) {
    Base.toast(NO_QUESTION, null, true);
    return;
  }
  const list = Core.problems(state.Q).list;
  if (list.length === 0) {
    run();
    return;
  }
  const head = list.length === 1 ? ONE_MISSING : list.length + MANY_MISSING;
  Base.ask(ASK_TITLE, head + list[0] + LEFT_OUT + what + ANYWAY, ASK_YES, run);
}

let busyNow = false;

// Covers the window with `text` while `request` (a function that gives a
// promise) runs, and hands its answer on. A failure is shown as it is and
// goes on, so that no word of success follows it.
export function withBusy(text, request) {
  busyNow = true;
  Base.busy(text);
  const done = () => {
    busyNow = false;
    Base.busy("");
  };
  return Promise.resolve().then(request).then((answer) => {
    done();
    return answer;
  }, (e) => {
    done();
    Base.toast(e.message, null, true);
    throw e;
  });
}

function failed(e) {
  Base.toast(e.message, null, true);
}

// Words followed by the output folder's name in double quotes.
function inFolder(words) {
  return words + " \"" + state.folder + "\"";
}

// A long action written to the output folder: after its checks, under the
// overlay, then its message with the way to the folder. The overlay takes the
// clicks; a key on a button still focused must not start a second one.
function longAction(what, busyText, request, message) {
  if (busyNow) return;
  ready(() => {
    withBusy(busyText, request).then(() => {
      Base.toast(message(), [{ label: TO_FOLDER, run: openFolder }]);
    }, () => {});
  }, what);
}

function play() {
  ready(() => {
    Base.api("/api/play", { data: Core.pack(Core.clean(state.Q)) }).catch(failed);
  }, TO_PLAY);
}

function exportGame() {
  longAction(TO_SAVE, "שומרים את קובץ המשחק...",
    () => Base.api("/api/export", { name: name(), data: Core.pack(Core.clean(state.Q)) }),
    () => inFolder("קובץ המשחק נשמר בתיקייה") + ". אפשר לשלוח אותו במייל או בווטסאפ, והוא נפתח בכל מחשב או טלפון.");
}

function print() {
  const chosen = needParts();
  if (!chosen) return;
  ready(() => {
    Base.api("/api/print", { data: Core.clean(state.Q), parts: chosen }).catch(failed);
  }, TO_PRINT);
}

function pdf() {
  if (busyNow) return;
  const chosen = needParts();
  if (!chosen) return;
  longAction(TO_SAVE, "מכינים את ה-PDF...",
    () => Base.api("/api/pdf", { name: name(), data: Core.clean(state.Q), parts: chosen }),
    () => inFolder("ה-PDF נשמר בתיקייה") + " " + "ונפתח.");
}

function word() {
  if (busyNow) return;
  const chosen = needParts();
  if (!chosen) return;
  longAction(TO_SAVE, "מכינים את קובץ ה-Word...",
    () => Base.api("/api/docx", { name: name(), doc: Core.kitDoc(Core.clean(state.Q), chosen) }),
    () => inFolder("קובץ ה-Word נשמר בתיקייה") + " " + "ונפתח.");
}

export function bindOutput() {
  buildParts();
  $("playBtn").addEventListener("click", play);
  $("exportBtn").addEventListener("click", exportGame);
  $("printBtn").addEventListener("click", print);
  $("pdfBtn").addEventListener("click", pdf);
  $("docxBtn").addEventListener("click", word);
}

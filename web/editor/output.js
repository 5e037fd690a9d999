// The side panel's output actions: playing the quiz on the screen, the
// stand-alone game file, and the kit on paper, as a PDF or as a Word document,
// with the parts picker, the check before anything goes out and the busy
// overlay of the long ones. None of them changes the quiz.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, fail } from "./state.js";

const $ = Base.$;
const T = Core.EDITOR;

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
  Base.toast(T.noParts, null, true);
  return null;
}

// Runs `run` when the quiz may go out: not without a single written question,
// and, while something is still missing, only once the user says so. `what`
// is the verb of the question ("to play", "to print", "to save").
export function ready(run, what) {
  if (!state.Q.cats.some((c) => c.qs.some((x) => x.q.trim() !== ""))) {
    Base.toast(T.noQuestion, null, true);
    return;
  }
  const list = state.P.list;
  if (list.length === 0) {
    run();
    return;
  }
  Base.ask(T.askTitle, T.askText(list, what), T.askYes, run);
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
    fail(e);
    throw e;
  });
}

// The output folder; failures are not reported.
function openFolder() {
  Base.api("/api/folder", {}).catch(() => {});
}

// A long action written to the output folder: after its checks, under the
// overlay, then its message with the way to the folder. The overlay takes the
// clicks; a key on a button still focused must not start a second one.
function longAction(what, busyText, request, message) {
  if (busyNow) return;
  ready(() => {
    withBusy(busyText, request).then(() => {
      Base.toast(message(state.folder), [{ label: T.toFolder, run: openFolder }]);
    }, () => {});
  }, what);
}

function play() {
  ready(() => {
    Base.api("/api/play", { data: Core.pack(Core.clean(state.Q)) }).catch(fail);
  }, T.toPlay);
}

function exportGame() {
  longAction(T.toSave, T.gameSaving,
    () => Base.api("/api/export", { name: Core.quizTitle(state.Q), data: Core.pack(Core.clean(state.Q)) }), T.gameSaved);
}

function print() {
  const chosen = needParts();
  if (!chosen) return;
  ready(() => {
    Base.api("/api/print", { data: Core.clean(state.Q), parts: chosen }).catch(fail);
  }, T.toPrint);
}

function pdf() {
  if (busyNow) return;
  const chosen = needParts();
  if (!chosen) return;
  longAction(T.toSave, T.pdfMaking,
    () => Base.api("/api/pdf", { name: Core.quizTitle(state.Q), data: Core.clean(state.Q), parts: chosen }), T.pdfSaved);
}

// The document's pictures go as their names in the picture store (each sent
// there first, if it was not), so that the request stays small.
function word() {
  if (busyNow) return;
  const chosen = needParts();
  if (!chosen) return;
  const Q = state.Q;
  longAction(T.toSave, T.wordMaking, () => Base.storedQuiz(Q).then(() => Base.api("/api/docx",
    { name: Core.quizTitle(Q), doc: Base.storedDoc(Core.kitDoc(Core.clean(Q), chosen)) })), T.wordSaved);
}

export function bind() {
  buildParts();
  $("folderBtn").addEventListener("click", openFolder);
  $("playBtn").addEventListener("click", play);
  $("exportBtn").addEventListener("click", exportGame);
  $("printBtn").addEventListener("click", print);
  $("pdfBtn").addEventListener("click", pdf);
  $("docxBtn").addEventListener("click", word);
}

// Saving to the library and writing the quiz file.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, fail } from "./state.js";

const $ = Base.$;
const T = Core.EDITOR;

// The quiz with its summary last, which the library list shows (the quiz
// itself is never changed in place, so a shallow copy serves).
function withSummary(data, Q) {
  return { ...data, _summary: Core.summary(Q) };
}

// The save on its way, if any. A save asked for meanwhile (a double click, a
// second Ctrl+S) waits for it and goes with the id it got, so one quiz never
// makes two library entries.
let saving = Promise.resolve();

// The library entry names its pictures in the picture store.
function saveNow() {
  const Q = state.Q;
  return Base.storedQuiz(Q).then((data) => Base.api("/api/save", { id: state.curId, data: withSummary(data, Q) })).then((r) => {
    dispatch({ type: "saved", id: typeof r.id === "string" ? r.id : state.curId, quiz: Q });
    Base.toast(T.saved);
  }, fail);
}

export function save() {
  saving = saving.then(saveNow);
  return saving;
}

// A quiz file carries its pictures themselves: it goes to another teacher.
export function fileSave() {
  const copy = withSummary(state.Q, state.Q);
  copy._app = document.documentElement.dataset.app;
  Base.api("/api/itemfile", { name: Core.quizTitle(state.Q), data: copy }).then(() => {
    Base.toast(T.fileSaved(state.folder));
  }, fail);
}

// Ctrl+S or Command+S, also with the Hebrew layout's letter on that key, saves
// instead of the browser's own saving of the page; a key held down saves once.
function onKey(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
  if (e.key !== "s" && e.key !== "S" && e.key !== "ד") return;
  e.preventDefault();
  if (!e.repeat) save();
}

export function bind() {
  $("saveBtn").addEventListener("click", save);
  $("fileSave").addEventListener("click", fileSave);
  document.addEventListener("keydown", onKey);
}

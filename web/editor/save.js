// Saving to the library and writing the quiz file.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, fail } from "./state.js";

const $ = Base.$;
const T = Core.EDITOR;

function copyWithSummary(Q) {
  const copy = JSON.parse(JSON.stringify(Q));
  copy._summary = Core.summary(Q);
  return copy;
}

// The save on its way, if any. A save asked for meanwhile (a double click, a
// second Ctrl+S) waits for it and goes with the id it got, so one quiz never
// makes two library entries.
let saving = Promise.resolve();

function saveNow() {
  const Q = state.Q;
  return Base.api("/api/save", { id: state.curId, data: copyWithSummary(Q) }).then((r) => {
    dispatch({ type: "saved", id: typeof r.id === "string" ? r.id : state.curId, quiz: Q });
    Base.toast(T.saved);
  }, fail);
}

export function save() {
  saving = saving.then(saveNow);
  return saving;
}

export function fileSave() {
  const copy = copyWithSummary(state.Q);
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

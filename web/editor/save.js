// Saving to the library, the quiz file and the output folder.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state } from "./state.js";
import { postNow } from "./draft.js";

const $ = Base.$;

// The name of the files written for this quiz.
export function name() {
  return (state.Q.title !== "" ? state.Q.title : "חידון").trim();
}

function copyWithSummary() {
  const copy = JSON.parse(JSON.stringify(state.Q));
  copy._summary = Core.summary(state.Q);
  return copy;
}

export function save() {
  Base.api("/api/save", { id: state.curId, data: copyWithSummary() }).then((r) => {
    state.curId = typeof r.id === "string" ? r.id : state.curId;
    postNow();
    Base.toast("החידון נשמר ב\"החידונים שלי\".");
  }, (e) => Base.toast(e.message, null, true));
}

export function fileSave() {
  const copy = copyWithSummary();
  copy._app = document.documentElement.dataset.app;
  Base.api("/api/itemfile", { name: name(), data: copy }).then(() => {
    Base.toast("קובץ החידון נשמר בתיקייה \"" + state.folder + "\". אפשר לשלוח אותו למארגן אחר.");
  }, (e) => Base.toast(e.message, null, true));
}

export function openFolder() {
  Base.api("/api/folder", {}).catch(() => {});
}

// Ctrl+S or Command+S, also with the Hebrew layout's letter on that key, saves
// instead of the browser's own saving of the page.
function onKey(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
  if (e.key !== "s" && e.key !== "S" && e.key !== "ד") return;
  e.preventDefault();
  save();
}

export function bindSave() {
  $("saveBtn").addEventListener("click", save);
  $("folderBtn").addEventListener("click", openFolder);
  document.addEventListener("keydown", onKey);
}

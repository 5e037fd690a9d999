// "My quizzes": the library list with opening and deleting, and opening quiz files.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, replace, fail } from "./state.js";

const $ = Base.$;
const T = Core.EDITOR;

function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function shownTitle(item) {
  return item.title ? String(item.title) : T.noTitle;
}

function day(updated) {
  const d = new Date(updated);
  return Number.isNaN(d.getTime()) ? "" : d.toLocaleDateString("he-IL");
}

// The rows come from the process: every text goes in as plain text.
export function drawItems(list) {
  const box = $("itemList");
  box.textContent = "";
  if (!Array.isArray(list) || list.length === 0) {
    box.append(el("p", "empty", T.noItems));
    return;
  }
  for (const item of list) {
    const row = el("div", "item");
    const text = el("div");
    const title = shownTitle(item);
    const date = day(item.updated);
    const name = el("b", "", title);
    name.dir = Core.textDir(title);
    text.append(name, el("small", "", (item.summary ? item.summary + " · " : "") + date));
    const openBtn = el("button", "btn btn--gold", T.openItem);
    openBtn.type = "button";
    openBtn.dataset.open = item.id;
    const del = el("button", "x", "🗑");
    del.type = "button";
    del.dataset.del = item.id;
    del.dataset.title = title;
    del.setAttribute("aria-label", T.remove(title));
    del.title = T.remove(title);
    row.append(text, openBtn, del);
    box.append(row);
  }
}

// When listing fails the dialog says why, instead of claiming an empty library.
function drawError(message) {
  const box = $("itemList");
  box.textContent = "";
  box.append(el("p", "empty bad", message));
}

function showItems() {
  Base.api("/api/saved").then(drawItems, (e) => drawError(e.message));
  Base.open("itemsDlg");
}

// After a row vanished under the focus, the focus stays in the dialog.
function keepFocusInside() {
  const dlg = $("itemsDlg");
  if (dlg.hidden || dlg.contains(document.activeElement)) return;
  const first = dlg.querySelector(".itemlist button, #fileSave");
  if (first) first.focus();
}

// A library entry names its pictures in the picture store: they come back with it.
function openItem(id) {
  Base.api("/api/load", { id }).then(Base.withPictures).then(({ data, missing }) => {
    Base.close("itemsDlg");
    replace({ type: "load", data, id, kept: missing === 0 }, missing ? T.picturesMissing : T.opened);
  }, fail);
}

function deleteItem(id, title) {
  Base.ask(T.deleteQuizTitle, T.deleteQuizText(title), T.deleteYes, () => {
    Base.api("/api/delete", { id }).then((list) => {
      drawItems(list);
      // The quiz stays in the editor; its next save makes a new entry.
      if (id === state.curId) dispatch({ type: "forget" });
      keepFocusInside();
    }, (e) => {
      fail(e);
      keepFocusInside();
    });
  });
}

// A quiz file's text: an object with a list of categories is opened, with no
// library id; anything else, a packed game file included, is refused and the
// quiz in the editor stays.
export function openQuizText(text) {
  let data = null;
  try {
    data = JSON.parse(text);
  } catch (e) {
    data = null;
  }
  if (!data || typeof data !== "object" || Array.isArray(data) || !Array.isArray(data.cats)) {
    Base.toast(T.notAQuiz, null, true);
    return;
  }
  Base.close("itemsDlg");
  replace({ type: "load", data, id: "", kept: true }, T.fileOpened);
}

// A quiz file the program was started with (a double click on it): the
// window's address names the job in which the process keeps the file's bytes
// (none when it could not read them). The file opens as one chosen in the
// dialog does; the address loses the job, so that a reload shows the draft.
// Gives a promise that settles once the file is open or refused, or null
// when the window was not started with a file.
export function openStartFile() {
  const job = new URLSearchParams(location.search).get("file");
  if (job === null) return null;
  history.replaceState(null, "", "/");
  return fetch("/file?job=" + encodeURIComponent(job))
    .then((r) => (r.ok ? r.text() : Promise.reject(new Error())))
    .then(openQuizText, () => Base.toast(T.notAQuiz, null, true));
}

export function bind() {
  $("itemsBtn").addEventListener("click", showItems);
  $("itemList").addEventListener("click", (e) => {
    const b = e.target.closest("button");
    if (!b) return;
    if (b.dataset.open !== undefined) openItem(b.dataset.open);
    else if (b.dataset.del !== undefined) deleteItem(b.dataset.del, b.dataset.title);
  });
  $("fileOpen").addEventListener("click", () => {
    $("fileInput").value = "";
    $("fileInput").click();
  });
  $("fileInput").addEventListener("change", () => {
    const file = $("fileInput").files[0];
    if (file) file.text().then(openQuizText, () => Base.toast(T.notAQuiz, null, true));
  });
}

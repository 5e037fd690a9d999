// "My quizzes": the library list with opening and deleting, and quiz files.
import * as Base from "../shell/base.js";
import { state } from "./state.js";
import { update, load } from "./update.js";
import { changed, begin } from "./draft.js";
import { fileSave } from "./save.js";

const $ = Base.$;
const NOT_A_QUIZ = "הקובץ הזה לא קובץ חידון.";

function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function shownTitle(item) {
  return item.title ? String(item.title) : "חידון בלי שם";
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
    box.append(el("p", "empty", "עוד אין חידונים שמורים. לוחצים על \"שמירה\" והחידון יופיע כאן."));
    return;
  }
  for (const item of list) {
    const row = el("div", "item");
    const text = el("div");
    const title = shownTitle(item);
    const date = day(item.updated);
    text.append(el("b", "", title), el("small", "", (item.summary ? item.summary + " · " : "") + date));
    const openBtn = el("button", "btn btn--gold", "פתיחה");
    openBtn.type = "button";
    openBtn.dataset.open = item.id;
    const del = el("button", "x", "🗑");
    del.type = "button";
    del.dataset.del = item.id;
    del.dataset.title = title;
    del.setAttribute("aria-label", "מחיקת " + title);
    del.title = "מחיקת " + title;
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

function openItem(id) {
  Base.api("/api/load", { id }).then((data) => {
    load(data, id);
    update(true);
    Base.close("itemsDlg");
    Base.toast("החידון נפתח.");
  }, (e) => Base.toast(e.message, null, true));
}

function deleteItem(id, title) {
  Base.ask("למחוק את החידון?", '"' + title + '" יימחק מ"החידונים שלי".', "🗑 מחיקה", () => {
    Base.api("/api/delete", { id }).then((list) => {
      drawItems(list);
      if (id === state.curId) {
        state.curId = "";
        changed();
      }
      keepFocusInside();
    }, (e) => {
      Base.toast(e.message, null, true);
      keepFocusInside();
    });
  });
}

// A quiz file is an object with a list of categories; anything else, a packed
// game file included, is refused and the quiz in the editor stays.
function readQuizFile(file) {
  return file.text().then((text) => {
    let data = null;
    try {
      data = JSON.parse(text);
    } catch (e) {
      data = null;
    }
    if (!data || typeof data !== "object" || Array.isArray(data) || !Array.isArray(data.cats)) {
      Base.toast(NOT_A_QUIZ, null, true);
      return;
    }
    load(data);
    update(true);
    Base.close("itemsDlg");
    Base.toast("הקובץ נפתח. כדי שיופיע ב\"החידונים שלי\", לחצו על \"שמירה\".");
  }, () => Base.toast(NOT_A_QUIZ, null, true));
}

// A quiz file the program was started with (a double click on it): the
// window's address names the job in which the process keeps the file's bytes
// (none when it could not read them). The file opens as one chosen above does,
// but the draft keeps what it holds until the user changes something; the
// address loses the job, so that a reload shows the draft.
export function openStartFile() {
  const job = new URLSearchParams(location.search).get("file");
  if (job === null) return;
  history.replaceState(null, "", "/");
  const bytes = () => fetch("/file?job=" + encodeURIComponent(job)).then((r) => (r.ok ? r.text() : Promise.reject(new Error())));
  readQuizFile({ text: bytes }).then(begin);
}

export function bindLibrary() {
  $("itemsBtn").addEventListener("click", showItems);
  $("itemList").addEventListener("click", (e) => {
    const b = e.target.closest("button");
    if (!b) return;
    if (b.dataset.open !== undefined) openItem(b.dataset.open);
    else if (b.dataset.del !== undefined) deleteItem(b.dataset.del, b.dataset.title);
  });
  $("fileSave").addEventListener("click", fileSave);
  $("fileOpen").addEventListener("click", () => {
    $("fileInput").value = "";
    $("fileInput").click();
  });
  $("fileInput").addEventListener("change", () => {
    const file = $("fileInput").files[0];
    if (file) readQuizFile(file);
  });
}

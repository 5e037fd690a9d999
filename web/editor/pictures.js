// Pictures of the questions, in the category area: a card's buttons (add,
// replace, remove), a picture pasted (Ctrl+V) while a card has the focus, and
// an image file dropped on a card. The answer's picture is the one meant from
// its button, from the answer's field or from the answer's side of the card;
// elsewhere in a card, the question's. Each image becomes a picture in the
// core (scaled, encoded), is checked against the size a quiz may have, and
// goes in through dispatch, with its undo in the message box.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, offerUndo } from "./state.js";

const $ = Base.$;
const T = Core.EDITOR;
const MIB = 1024 * 1024;

const REASONS = { notImage: T.notAPicture, undecodable: T.badPicture, tooBig: T.pictureTooBig };

// Pictures go in one after another, in the order they were given.
let making = Promise.resolve();
// The place the file picker chooses a picture for.
let pending = null;

// The picture member of a question that an element of its card stands for.
function whichOf(el) {
  const zone = el.closest("[data-pics]");
  if (zone) return zone.dataset.pics;
  if (el.dataset.f === "a" || el.dataset.f === "opt" || el.dataset.f === "correct") return "aimg";
  return "img";
}

function placeOf(el) {
  const card = el.closest(".qcard");
  return card ? { ci: state.cat, qi: Number(card.id.slice(1)), which: whichOf(el) } : null;
}

function control(place, kind) {
  return document.querySelector("#q" + place.qi + " [data-" + kind + '][data-which="' + place.which + '"]');
}

function focusPicture(place) {
  if (state.cat !== place.ci) return;
  const button = control(place, "picadd");
  if (button) button.focus();
}

// What the quiz would weigh with `value` as the picture of `place`.
function sizeWith(place, value) {
  const x = state.Q.cats[place.ci].qs[place.qi];
  const member = (v) => (typeof v === "string" ? v.length + place.which.length + 6 : 0);
  return Core.quizSize(state.Q).bytes - member(x[place.which]) + member(value);
}

function showMaking(place, on) {
  const zone = document.querySelector("#q" + place.qi + ' [data-pics="' + place.which + '"]');
  if (zone && state.cat === place.ci) zone.toggleAttribute("aria-busy", on);
}

function add(place, file) {
  showMaking(place, true);
  making = making.then(async () => {
    let made;
    try {
      made = await Core.makePicture(file);
    } catch (e) {
      Base.toast(REASONS[e.reason] || T.badPicture, null, true);
      return;
    }
    const x = state.Q.cats[place.ci] && state.Q.cats[place.ci].qs[place.qi];
    if (!x) return;
    if (sizeWith(place, made.picture) > Core.QUIZ_BYTES) {
      Base.toast(T.quizTooBig(Core.QUIZ_BYTES / MIB), null, true);
      return;
    }
    const was = x[place.which];
    Core.pictureKey(made.picture, made.blob); // shown from the bytes at hand
    Base.storePicture(made.picture, made.blob); // on its way to the store while the card draws it
    if (!dispatch({ type: "setPicture", ...place, value: made.picture, was })) return;
    focusPicture(place);
    offerUndo(was ? T.pictureReplaced : T.pictureAdded, { type: "setPicture", ...place, value: was || null, was: made.picture },
      () => focusPicture(place));
  }).finally(() => showMaking(place, false));
}

function remove(place) {
  const was = state.Q.cats[place.ci].qs[place.qi][place.which];
  if (!dispatch({ type: "setPicture", ...place, value: null })) return;
  focusPicture(place);
  offerUndo(T.pictureRemoved, { type: "setPicture", ...place, value: was, was: undefined }, () => focusPicture(place));
}

function onClick(e) {
  const b = e.target.closest("button");
  if (!b) return;
  const place = { ci: state.cat, qi: Number(b.dataset.i), which: b.dataset.which };
  if (b.dataset.picadd !== undefined) {
    pending = place;
    $("picInput").value = "";
    $("picInput").click();
  } else if (b.dataset.picdel !== undefined) {
    remove(place);
  }
}

// A picture pasted into a card. Text pasted into a field stays text (a
// spreadsheet's cells come with a picture of themselves beside their text).
function onPaste(e) {
  const place = placeOf(e.target);
  const data = e.clipboardData;
  if (!place || !data || data.files.length === 0) return;
  if (e.target.matches("input, textarea") && data.getData("text/plain").trim() !== "") return;
  e.preventDefault();
  const image = [...data.files].find((f) => f.type.startsWith("image/"));
  if (image) add(place, image);
  else Base.toast(T.notAPicture, null, true);
}

const carriesFiles = (e) => !!e.dataTransfer && [...e.dataTransfer.types].includes("Files");

function marked(card) {
  for (const c of document.querySelectorAll(".qcard.drop")) if (c !== card) c.classList.remove("drop");
  if (card) card.classList.add("drop");
}

function onDragOver(e) {
  if (!carriesFiles(e)) return;
  e.preventDefault(); // a file dropped anywhere else must not take the window away
  const card = e.target.closest && e.target.closest(".qcard");
  e.dataTransfer.dropEffect = card ? "copy" : "none";
  marked(card);
}

function onDrop(e) {
  if (!carriesFiles(e)) return;
  e.preventDefault();
  marked(null);
  const place = e.target.closest && placeOf(e.target);
  const file = e.dataTransfer.files[0];
  if (!place || !file) return;
  if (file.type.startsWith("image/")) add(place, file);
  else Base.toast(T.notAPicture, null, true);
}

export function bind() {
  const area = $("catArea");
  area.addEventListener("click", onClick);
  area.addEventListener("paste", onPaste);
  document.addEventListener("dragover", onDragOver);
  document.addEventListener("drop", onDrop);
  document.addEventListener("dragleave", (e) => { if (!e.relatedTarget) marked(null); });
  $("picInput").addEventListener("change", () => {
    const file = $("picInput").files[0];
    if (file && pending) add(pending, file);
  });
}

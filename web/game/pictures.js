// The pictures of a question on the game's screen: the question's picture in
// the space its text leaves, the answer's with the answer, either shown full
// screen on a click or the Z key (and the Hebrew letter on that key) until
// Escape, a click or the key again. Markup names a picture by its key; the
// page gives the images their object addresses after drawing. The pictures
// of the board's questions are decoded ahead in idle time, so that a chosen
// question paints its picture at once.
import * as Core from "../core/core.js";

const T = Core.GAME;
const esc = Core.esc;

// The key that shows the picture full screen: Z, or "ז" on the Hebrew layout.
export const ZOOM_KEYS = ["z", "ז"];

const keyOf = (x, which) => (typeof x[which] === "string" ? Core.pictureKey(x[which]) : "");

// A picture's sides in pixels by its key, from its header (read once).
const sizes = new Map();
function sizeOf(key, address) {
  if (!sizes.has(key)) sizes.set(key, Core.pictureSize(address));
  return sizes.get(key);
}

// The question's picture beside or under its text, as a button that shows it
// full screen. Its proportions (`--ar`) and width in pixels (`--pw`) let the
// style sheet make it as large as its area allows, up to four times its own
// size, before it is decoded.
export function questionPicture(x) {
  const key = keyOf(x, "img");
  if (!key) return "";
  const size = sizeOf(key, x.img);
  const fill = size ? ' class="fill" style="--ar:' + (size.w / size.h).toFixed(4) + ";--pw:" + size.w + 'px"' : "";
  return '<button class="q-pic" type="button" data-act="zoom" data-zoom="' + key + '" aria-label="' + esc(T.zoomPicture) + '">' +
    '<img data-pic="' + key + '"' + fill + ' alt="' + esc(T.questionPicture) + '"></button>';
}

// The answer's picture, shown with the answer.
export function answerPicture(x) {
  const key = keyOf(x, "aimg");
  if (!key) return "";
  return '<button class="a-pic" type="button" data-act="zoom" data-zoom="' + key + '" aria-label="' + esc(T.zoomAnswerPicture) + '">' +
    '<img data-pic="' + key + '" alt="' + esc(T.answerPicture) + '"></button>';
}

// Gives the images under `root` their pictures.
export function show(root) {
  Core.showPictures(root);
}

// Decodes ahead the pictures of the questions not asked yet (`open(ci, qi)`).
export function decodeAhead(D, open) {
  const keys = [];
  D.cats.forEach((c, ci) => c.qs.forEach((x, qi) => {
    if (!open(ci, qi)) return;
    for (const which of ["img", "aimg"]) if (keyOf(x, which)) keys.push(keyOf(x, which));
  }));
  if (keys.length) Core.decodeAhead(keys);
}

// ----- full screen -----

let layer = null;
let back = null; // the element that had the focus before

function theLayer() {
  if (layer) return layer;
  layer = document.createElement("div");
  layer.id = "picFull";
  layer.className = "pic-full";
  layer.hidden = true;
  layer.setAttribute("role", "dialog");
  layer.setAttribute("aria-modal", "true");
  layer.setAttribute("aria-label", T.pictureFull);
  layer.innerHTML = '<img alt=""><button class="close" type="button" aria-label="' + esc(T.closePicture) + '">×</button>';
  layer.addEventListener("click", (e) => {
    e.stopPropagation();
    closing();
  });
  document.body.appendChild(layer);
  return layer;
}

export const zoomed = () => !!layer && !layer.hidden;

// What a click on the full-screen picture does (the game sends it to the
// other window of a pair as well): by default, closes it here.
let closing = unzoom;
export function onClose(fn) {
  closing = fn;
}

// Whether the picture of `key` is on the screen `root` (not in a hidden area).
export function isShown(root, key) {
  return !!key && [...root.querySelectorAll("[data-zoom]")].some((b) => b.dataset.zoom === key && !b.closest("[hidden]"));
}

// Shows the picture of `key` full screen.
export function zoom(key) {
  const url = Core.pictureURL(key);
  if (!url) return;
  const l = theLayer();
  const img = l.querySelector("img");
  img.src = url;
  back = document.activeElement;
  l.hidden = false;
  l.querySelector(".close").focus();
}

export function unzoom() {
  if (!zoomed()) return;
  layer.hidden = true;
  layer.querySelector("img").removeAttribute("src");
  if (back && back.isConnected) back.focus();
  back = null;
}

// The picture the key shows on the screen `root`: the answer's once the
// answer is revealed (the host's window shows it before), else the question's.
export function zoomTarget(root, revealed) {
  const shown = [...root.querySelectorAll("[data-zoom]")].filter((b) => !b.closest("[hidden]"));
  const answer = revealed ? shown.find((b) => b.classList.contains("a-pic")) : null;
  const question = shown.find((b) => b.classList.contains("q-pic"));
  return (answer || question || null)?.dataset.zoom || "";
}

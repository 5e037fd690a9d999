// The editor's state, in one place: the quiz being edited and where the user is.
import { sample } from "./sample.js";

export const state = {
  Q: sample(), // the quiz; replaced whole by load, else edited in place
  curId: "", // library id of the saved quiz that Q belongs to, or empty
  cat: 0, // index of the category shown in the category area
  folder: "חידונים", // the output folder's name, as the process names it
  P: null, // Core.problems(Q) as of the last redraw
};

export function curCat() {
  return state.Q.cats[state.cat];
}

// A category's name as the tabs show it.
export function catLabel(c, i) {
  return c.name !== "" ? c.name : "קטגוריה " + (i + 1);
}

// The element of a card field, found again after a redraw.
export function cardField(i, f, k) {
  const card = document.getElementById("q" + i);
  if (!card) return null;
  return card.querySelector('[data-f="' + f + '"]' + (k === undefined ? "" : '[data-k="' + k + '"]'));
}

// Puts markup into an element unless it holds that markup already: typing
// mostly leaves the preview, the status and the tabs as they were, and then
// the page has nothing to lay out again (and a live region nothing to repeat).
export function draw(el, html) {
  if (el.drawn === html) return;
  el.innerHTML = html;
  el.drawn = html;
}

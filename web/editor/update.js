// Redrawing after changes, filling the whole form, and loading a quiz.
import * as Core from "../core/core.js";
import { state } from "./state.js";
import { changed } from "./draft.js";
import { fillForm } from "./form.js";
import { teams } from "./teams.js";
import { tabs } from "./tabs.js";
import { catArea } from "./cards.js";
import { preview } from "./preview.js";
import { dropUndo } from "./undo.js";

// After any change: the preview, the status and the tabs; the category area too
// when `full` (a structural change). Typing never redraws the cards, so the
// caret and the focus stay where they are.
export function update(full) {
  state.P = Core.problems(state.Q);
  preview();
  tabs();
  if (full) catArea();
  changed();
}

// Puts every part of the page in step with Q.
export function fill() {
  fillForm();
  state.cat = Math.max(0, Math.min(state.cat, state.Q.cats.length - 1));
  teams();
  update(true);
}

// Makes `data`, normalised, the quiz being edited.
export function load(data, id) {
  state.Q = Core.normalize(data);
  state.curId = typeof id === "string" ? id : "";
  state.cat = 0;
  dropUndo();
  fill();
}

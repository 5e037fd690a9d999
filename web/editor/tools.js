// The question and category tools, with undo for deletions.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, curCat, catLabel, cardField } from "./state.js";
import { update } from "./update.js";
import { offerUndo } from "./undo.js";

const $ = Base.$;
const QS_FULL = () => "אפשר עד " + Core.LIMITS.qs + " שאלות בקטגוריה.";
const CATS_FULL = () => "אפשר עד " + Core.LIMITS.cats + " קטגוריות.";

function focusCard(i) {
  const field = cardField(i, "q");
  if (field) field.focus();
  else $("addQ").focus();
}

// Swaps question i with its neighbour (d is -1 for up, 1 for down); the focus
// follows the question.
export function moveQuestion(i, d) {
  const qs = curCat().qs;
  const j = i + d;
  if (j < 0 || j >= qs.length) return;
  [qs[i], qs[j]] = [qs[j], qs[i]];
  update(true);
  const same = document.querySelector("#q" + j + ' [data-qmove="' + d + '"]');
  if (same && !same.disabled) same.focus();
  else focusCard(j);
}

export function copyQuestion(i) {
  const qs = curCat().qs;
  if (qs.length >= Core.LIMITS.qs) {
    Base.toast(QS_FULL());
    return;
  }
  qs.splice(i + 1, 0, JSON.parse(JSON.stringify(qs[i])));
  update(true);
  const again = document.querySelector("#q" + i + " [data-qcopy]");
  if (again) again.focus();
}

// Undo puts the question back into the category it came from, wherever that
// category stands by then, unless the category is full or gone.
export function deleteQuestion(i) {
  const c = curCat();
  const [x] = c.qs.splice(i, 1);
  update(true);
  focusCard(Math.min(i, c.qs.length - 1));
  offerUndo("השאלה נמחקה.", () => {
    const ci = state.Q.cats.indexOf(c);
    if (ci < 0) return;
    if (c.qs.length >= Core.LIMITS.qs) {
      Base.toast(QS_FULL());
      return;
    }
    const at = Math.min(i, c.qs.length);
    c.qs.splice(at, 0, x);
    state.cat = ci;
    update(true);
    focusCard(at);
  });
}

export function addQuestion() {
  const qs = curCat().qs;
  if (qs.length >= Core.LIMITS.qs) return;
  qs.push(Core.blankQuestion());
  update(true);
  const i = qs.length - 1;
  cardField(i, "q").focus({ preventScroll: true });
  $("q" + i).scrollIntoView({ behavior: "smooth", block: "center" });
}

// Moves the selected category: 1 one place towards the start of the list (the
// right-hand side of the tab row), -1 towards its end.
export function moveCat(d) {
  const cats = state.Q.cats;
  const i = state.cat;
  const j = i - d;
  if (j < 0 || j >= cats.length) return;
  [cats[i], cats[j]] = [cats[j], cats[i]];
  state.cat = j;
  update(true);
  const same = document.querySelector('[data-cmove="' + d + '"]');
  const other = document.querySelector('[data-cmove="' + -d + '"]');
  if (same && !same.disabled) same.focus();
  else if (other && !other.disabled) other.focus();
  else $("catName").focus();
}

export function deleteCat() {
  const cats = state.Q.cats;
  if (cats.length <= 1) return;
  const i = state.cat;
  const c = cats[i];
  Base.ask("למחוק את הקטגוריה?", '"' + catLabel(c, i) + '" וכל ' + c.qs.length + " השאלות שבה יימחקו.", "🗑 מחיקה", () => {
    const at = state.Q.cats.indexOf(c);
    if (at < 0 || state.Q.cats.length <= 1) return;
    state.Q.cats.splice(at, 1);
    state.cat = Math.max(0, at - 1);
    update(true);
    $("tab" + state.cat).focus();
    offerUndo("הקטגוריה נמחקה.", () => {
      if (state.Q.cats.length >= Core.LIMITS.cats) {
        Base.toast(CATS_FULL());
        return;
      }
      const back = Math.min(at, state.Q.cats.length);
      state.Q.cats.splice(back, 0, c);
      state.cat = back;
      update(true);
      $("tab" + back).focus();
    });
  });
}

// The one pending undo: offered with a message, dropped when another quiz is loaded.
import * as Base from "../shell/base.js";

let pending = null;

export function offerUndo(text, run) {
  const mine = {};
  pending = mine;
  Base.toast(text, [{ label: "ביטול", run: () => {
    if (pending !== mine) return;
    pending = null;
    run();
  } }]);
}

export function dropUndo() {
  pending = null;
}

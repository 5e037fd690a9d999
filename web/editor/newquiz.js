// The new-quiz dialog: the ready-made sample or an empty quiz, without asking.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { update, load } from "./update.js";
import { sample } from "./sample.js";

const $ = Base.$;

export function bindNew() {
  $("newBtn").addEventListener("click", () => Base.open("newDlg"));
  $("newSample").addEventListener("click", () => {
    Base.close("newDlg");
    load(sample());
    update(true);
    Base.toast("נפתח חידון מוכן לחנוכה. אפשר לשנות בו הכול.");
  });
  $("newEmpty").addEventListener("click", () => {
    Base.close("newDlg");
    load(Core.blank());
    update(true);
    $("title").focus();
  });
}

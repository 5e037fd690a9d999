// The new-quiz dialog: the ready-made sample or an empty quiz. Neither asks;
// work that was only in the editor can be brought back from the message.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { replace } from "./state.js";
import { sample } from "./sample.js";

const $ = Base.$;

export function bind() {
  $("newBtn").addEventListener("click", () => Base.open("newDlg"));
  $("newSample").addEventListener("click", () => {
    Base.close("newDlg");
    replace({ type: "load", data: sample(), kept: true }, Core.EDITOR.sampleOpened);
  });
  $("newEmpty").addEventListener("click", () => {
    Base.close("newDlg");
    replace({ type: "load", data: Core.blank(), kept: true });
    $("title").focus();
  });
}

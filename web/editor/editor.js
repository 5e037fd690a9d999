// The editor window: the form of one quiz with its live preview, the draft,
// the library, new quizzes, quick paste, saving and quiz files, and the output
// actions: playing, the game file, and the kit on paper, as PDF and as Word.
// This module wires the page: the areas draw themselves from the state after
// every change (in this order), and the dialogs and actions bind their controls.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, onDraw, fail } from "./state.js";
import { themes, draw as drawForm, bind as bindForm } from "./form.js";
import { draw as drawTeams, bind as bindTeams } from "./teams.js";
import { draw as drawTabs, bind as bindTabs } from "./tabs.js";
import { draw as drawCards, bind as bindCards } from "./cards.js";
import { bind as bindPictures } from "./pictures.js";
import { draw as drawPreview, bind as bindPreview } from "./preview.js";
import { bind as bindLibrary, openStartFile } from "./library.js";
import { bind as bindNew } from "./newquiz.js";
import { bind as bindPaste } from "./paste.js";
import { bind as bindSave } from "./save.js";
import { bind as bindOutput } from "./output.js";
import { begin, bind as bindDraft } from "./draft.js";
import { sample } from "./sample.js";

themes();
for (const draw of [drawForm, drawTeams, drawTabs, drawCards, drawPreview]) onDraw(draw);
for (const bind of [bindForm, bindTeams, bindTabs, bindCards, bindPictures, bindPreview, bindLibrary, bindNew, bindPaste, bindSave, bindOutput, bindDraft]) bind();
Base.$("aboutBtn").addEventListener("click", () => Base.showAbout(false));

// Every text field of the page holds the quiz's own words: it runs the way
// its text does, and turns as soon as what is typed turns it.
document.addEventListener("input", (e) => {
  const t = e.target;
  if (!(t instanceof HTMLTextAreaElement || (t instanceof HTMLInputElement && t.type === "text"))) return;
  const dir = Core.textDir(t.value);
  if (t.dir !== dir) t.dir = dir;
}, true);

// The form stays empty until the start-up state tells which quiz to show: the
// draft of the last run, with its library id and its pictures, or else the
// sample. Whether the draft holds work that is only there is not known, so it
// counts as such.
Base.start(Core.EDITOR.about).then(async (st) => {
  if (typeof st.folder === "string" && st.folder !== "") state.folder = st.folder;
  const d = st.draft;
  if (d && d.data && typeof d.data === "object" && Array.isArray(d.data.cats)) {
    const { data, missing } = await Base.withPictures(d.data);
    dispatch({ type: "load", data, id: typeof d.id === "string" ? d.id : "", kept: false });
    if (missing) Base.toast(Core.EDITOR.picturesMissing, null, true);
  } else {
    dispatch({ type: "load", data: sample(), kept: true });
  }
  begin();
  // A file the program was started with opens over the draft; the draft keeps
  // what it holds until the user changes something.
  const opening = openStartFile();
  if (opening) opening.then(begin);
}, (e) => {
  dispatch({ type: "load", data: sample(), kept: true });
  fail(e);
});

// The editor window: the form of one quiz with its live preview, the draft,
// the library, new quizzes, quick paste, saving and quiz files, and the output
// actions: playing, the game file, and the kit on paper, as PDF and as Word.
import * as Base from "../shell/base.js";
import { state } from "./state.js";
import { begin, bindDraft } from "./draft.js";
import { themes, bindForm } from "./form.js";
import { bindTeams } from "./teams.js";
import { bindTabs } from "./tabs.js";
import { bindCards } from "./cards.js";
import { bindStatus } from "./preview.js";
import { bindLibrary, openStartFile } from "./library.js";
import { bindNew } from "./newquiz.js";
import { bindPaste } from "./paste.js";
import { bindSave } from "./save.js";
import { bindOutput } from "./output.js";
import { load } from "./update.js";
import { sample } from "./sample.js";

const ABOUT = "כותבים שאלות ותשובות, מחלקים לקטגוריות, ומקבלים חידון לקבוצות: לוח קטגוריות על המקרן עם טיימר וניקוד, ערכה להדפסה עם מדריך למנחה, דפי תשובות, כרטיסי שאלות ותעודות, וקובץ משחק שנפתח בכל מחשב או טלפון.";

themes();
bindForm();
bindTeams();
bindTabs();
bindCards();
bindStatus();
bindLibrary();
bindNew();
bindPaste();
bindSave();
bindOutput();
bindDraft();
Base.$("aboutBtn").addEventListener("click", () => Base.showAbout(false));

// The form stays empty until the start-up state tells which quiz to show: the
// draft of the last run, with its library id, or else the sample.
Base.start(ABOUT).then((st) => {
  if (typeof st.folder === "string" && st.folder !== "") state.folder = st.folder;
  const draft = st.draft;
  if (draft && draft.data && typeof draft.data === "object" && Array.isArray(draft.data.cats)) {
    load(draft.data, typeof draft.id === "string" ? draft.id : "");
  } else {
    load(sample());
  }
  begin();
  openStartFile();
}, (e) => {
  load(sample());
  Base.toast(e.message, null, true);
});

// Every text the pages show the user, in one table per page, and the helpers
// that turn a quiz's own words into what the user sees (its title, a
// category's label), each defined once and used by the editor, its preview,
// the game, the kit, the Word document and the names of files.
// (The pages' templates hold the texts of their fixed markup.) A quiz's word
// inside a sentence is set apart by `isolate`, so that it keeps its own direction.

import { isolate } from "./direction.js";

// ----- Shared: words of the quiz itself -----

export const UNTITLED = "חידון";
const CAT_WORD = "קטגוריה ";
export const TEAM_WORD = "קבוצה ";
export const FINAL_MSG = "כל הכבוד לכל הקבוצות!";

// A quiz's title as every page and file shows it: its text without blanks at
// either end, or the word for a quiz when nothing is left.
export function quizTitle(q) {
  const t = typeof q.title === "string" ? q.title.trim() : "";
  return t !== "" ? t : UNTITLED;
}

// A category's label: its name, or its place when it has none.
export function catLabel(c, i) {
  const name = typeof c.name === "string" ? c.name.trim() : "";
  return name !== "" ? c.name : CAT_WORD + (i + 1);
}

// The name of a team made by the quiz itself (a default, or one added in the editor).
export function teamName(i) {
  return TEAM_WORD + (i + 1);
}

// The name of a category made by the quiz itself (the blank quiz's).
export function catName(i) {
  return CAT_WORD + (i + 1);
}

// What is still missing in a quiz, as the status list and the check before
// output say it.
export const MISSING = {
  question: "חסרה השאלה",
  fewOptions: "בשאלה אמריקאית צריך לפחות שתי אפשרויות",
  emptyCorrect: "התשובה הנכונה שסימנתם ריקה",
  answer: "חסרה התשובה",
  title: "לחידון אין שם.",
  catName: (ci) => "לקטגוריה " + (ci + 1) + " אין שם.",
  // A category without questions is named as stored, or by its number alone when its name is blank.
  catEmpty: (c, ci) => "בקטגוריה" + ' "' + isolate(c.name.trim() === "" ? ci + 1 : c.name) + '" ' + "אין שאלות.",
  inQuestion: (c, ci, qi, why) => '"' + isolate(catLabel(c, ci)) + '", שאלה ' + (qi + 1) + ": " + why + ".",
  noQuestions: "אין עדיין שאלות.",
};

export function summaryText(cats, qs, teams) {
  return cats + " קטגוריות · " + qs + " שאלות · " + teams + " קבוצות";
}

// ----- The shell and the editor -----

// The shared window script (Base).
export const SHELL = {
  noAnswer: "התוכנה לא עונה. אולי היא נסגרה? פתחו אותה שוב.",
  failed: "משהו לא הצליח. נסו שוב.",
  yes: "כן",
  oneMoment: "רגע...",
  details: "לפרטים",
  closeAd: "סגירת ההודעה",
  checking: "בודקים...",
  checkFailedOffline: "לא הצלחנו לבדוק עכשיו. אולי אין חיבור לאינטרנט.",
  checkFailed: "לא הצלחנו לבדוק עכשיו.",
  newVersion: (latest, notes) => "יש גרסה חדשה: " + latest + (notes ? ". " + notes : ""),
  newest: "יש לכם את הגרסה החדשה ביותר.",
  newVersionToast: (latest) => "יש גרסה חדשה של התוכנה (" + latest + "). העבודות השמורות יישארו.",
  download: "⬇ להורדה",
  downloadNew: "⬇ להורדת הגרסה החדשה",
};

// The editor window.
export const EDITOR = {
  about: "כותבים שאלות ותשובות, מחלקים לקטגוריות, ומקבלים חידון לקבוצות: לוח קטגוריות על המקרן עם טיימר וניקוד, ערכה להדפסה עם מדריך למנחה, דפי תשובות, כרטיסי שאלות ותעודות, וקובץ משחק שנפתח בכל מחשב או טלפון.",
  folder: "חידונים",

  // The form.
  secondsOption: (n) => n + " שניות",
  stepOption: (n) => "קפיצות של " + n,
  modeHint: { board: "כל קבוצה בתורה בוחרת קטגוריה וניקוד מהלוח.", line: "השאלות מופיעות לפי הסדר, קטגוריה אחרי קטגוריה." },
  teamColor: (name) => "הצבע של " + isolate(name),
  teamField: (i) => "שם הקבוצה " + (i + 1),
  remove: (name) => "מחיקת " + isolate(name),
  addCat: "＋ קטגוריה",

  // The category area and its cards.
  catNameLabel: "שם הקטגוריה",
  catNameHint: "למשל: הלכות ההדלקה",
  catRight: "הזזת הקטגוריה ימינה",
  catLeft: "הזזת הקטגוריה שמאלה",
  deleteCat: "🗑 מחיקת הקטגוריה",
  question: "שאלה",
  points: "ניקוד",
  kind: "סוג השאלה",
  openType: "פתוחה",
  choice: "אמריקאית",
  up: "הזזה למעלה",
  down: "הזזה למטה",
  copy: "שכפול",
  deleteQuestion: "מחיקת השאלה",
  deleteTip: "מחיקה",
  questionField: "השאלה",
  option: (letter) => "אפשרות " + letter,
  correctOption: (letter) => "אפשרות " + letter + " היא הנכונה",
  correctHint: "מסמנים בעיגול את התשובה הנכונה.",
  answer: "התשובה",
  note: "הסבר",
  noteHint: "הסבר קצר שיופיע עם התשובה (לא חובה)",
  addQuestion: "＋ הוספת שאלה",
  pasteMany: "📋 הדבקה מהירה של הרבה שאלות",

  // The preview and the status list.
  noName: "—",
  lineOf: (name, n) => isolate(name) + " · " + n + " שאלות",
  ready: "✔ הכול מוכן · ",
  stillMissing: "עוד חסר:",

  // Tools, undo and bringing back a quiz that was replaced.
  undo: "ביטול",
  questionDeleted: "השאלה נמחקה.",
  catDeleted: "הקטגוריה נמחקה.",
  teamDeleted: "הקבוצה נמחקה.",
  qsFull: (n) => "אפשר עד " + n + " שאלות בקטגוריה.",
  catsFull: (n) => "אפשר עד " + n + " קטגוריות.",
  teamsFull: (n) => "אפשר עד " + n + " קבוצות.",
  deleteCatTitle: "למחוק את הקטגוריה?",
  deleteCatText: (label, n) => '"' + isolate(label) + '" וכל ' + n + " השאלות שבה יימחקו.",
  deleteYes: "🗑 מחיקה",
  bringBack: "↩ להחזיר את החידון הקודם",
  broughtBack: "החידון הקודם חזר.",
  emptyOpened: "נפתח חידון ריק.",

  // My quizzes, quiz files and new quizzes.
  noTitle: "חידון בלי שם",
  noItems: "עוד אין חידונים שמורים. לוחצים על \"שמירה\" והחידון יופיע כאן.",
  openItem: "פתיחה",
  opened: "החידון נפתח.",
  deleteQuizTitle: "למחוק את החידון?",
  deleteQuizText: (title) => '"' + isolate(title) + '" יימחק מ"החידונים שלי".',
  notAQuiz: "הקובץ הזה לא קובץ חידון.",
  fileOpened: "הקובץ נפתח. כדי שיופיע ב\"החידונים שלי\", לחצו על \"שמירה\".",
  sampleOpened: "נפתח חידון מוכן לחנוכה. אפשר לשנות בו הכול.",

  // Pictures of a question and of its answer.
  addPicture: "🖼 תמונה",
  addAnswerPicture: "🖼 תמונה לתשובה",
  questionPicture: "תמונת השאלה",
  answerPicture: "תמונת התשובה",
  replacePicture: "החלפה",
  removePicture: "הסרה",
  replaceWhich: (which) => "החלפת " + which,
  removeWhich: (which) => "הסרת " + which,
  pictureMaking: "מכינים את התמונה...",
  pictureAdded: "התמונה נוספה.",
  pictureReplaced: "התמונה הוחלפה.",
  pictureRemoved: "התמונה הוסרה.",
  notAPicture: "הקובץ הזה לא תמונה. אפשר להוסיף צילום מסך או תמונה, למשל JPEG או PNG.",
  badPicture: "לא הצלחנו לפתוח את התמונה הזאת. נסו לשמור אותה שוב כ-JPEG או PNG, או בחרו תמונה אחרת.",
  pictureTooBig: "התמונה גדולה מדי גם אחרי הקטנה. נסו תמונה אחרת.",
  quizTooBig: (mb) => "התמונה לא נוספה: החידון יהיה גדול מ-" + mb + " MB, יותר ממה שהתוכנה מקבלת. אפשר להסיר תמונות אחרות, או לחלק את החידון לשני חידונים.",
  quizSize: (n, mb, limit) => "🖼 " + (n === 1 ? "תמונה אחת" : n + " תמונות") + " · " + mb + " MB מתוך " + limit + " MB",
  picturesMissing: "חלק מהתמונות של החידון לא נמצאו במחשב, והוא נפתח בלעדיהן.",

  // Quick paste.
  pasteCount: (n, limit) => n + " שאלות" + (n > limit ? ". בקטגוריה אחת נכנסות עד " + limit + " שאלות, והשאר יעברו לקטגוריות חדשות." : ""),
  pasteNone: "לא נמצאו שאלות בטקסט.",
  pasteLeft: (limit) => "חלק מהשאלות לא נכנסו: אפשר עד " + limit + " קטגוריות.",
  pasteMade: (n) => "השאלות נוספו. נפתחו עוד " + n + " קטגוריות. תנו להן שם.",
  pasteDone: "השאלות נוספו.",

  // Saving, files and the output actions.
  saved: "החידון נשמר ב\"החידונים שלי\".",
  fileSaved: (folder) => "קובץ החידון נשמר בתיקייה \"" + isolate(folder) + "\". אפשר לשלוח אותו למארגן אחר.",
  noParts: "סמנו לפחות חלק אחד להדפסה.",
  noQuestion: "כתבו לפחות שאלה אחת.",
  askTitle: "עוד חסרים כמה דברים",
  askYes: "להמשיך",
  askText: (list, what) => (list.length === 1 ? "דבר אחד עוד לא מלא: " : list.length + " דברים עוד לא מלאים, למשל: ") +
    list[0] + " שאלות בלי טקסט לא ייכנסו. " + what + " בכל זאת?",
  toPlay: "לשחק",
  toPrint: "להדפיס",
  toSave: "לשמור",
  toFolder: "📁 לתיקייה",
  gameSaving: "שומרים את קובץ המשחק...",
  gameSaved: (folder) => "קובץ המשחק נשמר בתיקייה \"" + isolate(folder) + "\". אפשר לשלוח אותו במייל או בווטסאפ, והוא נפתח בכל מחשב או טלפון.",
  pdfMaking: "מכינים את ה-PDF...",
  pdfSaved: (folder) => "ה-PDF נשמר בתיקייה \"" + isolate(folder) + "\" ונפתח.",
  wordMaking: "מכינים את קובץ ה-Word...",
  wordSaved: (folder) => "קובץ ה-Word נשמר בתיקייה \"" + isolate(folder) + "\" ונפתח.",
};

// ----- The kit -----

// The kit's texts, on paper and in the Word document alike.
export const KIT = {
  parts: {
    guide: ["מדריך למנחה", "כל השאלות עם התשובות"],
    sheets: ["דפי תשובות לקבוצות", "דף לכל קבוצה"],
    cards: ["כרטיסי שאלות לגזירה", "8 בדף"],
    scores: ["טבלת ניקוד", "למי שסופר נקודות"],
    diplomas: ["תעודות לקבוצות", "תעודה לכל קבוצה"],
  },
  credit: (host) => "הוכן בחינם בתוכנה \"Zelfira\" של Velmora" + " · " + host,
  page: " · ערכה להדפסה",
  rules: {
    mode: "צורת המשחק",
    board: "לוח קטגוריות. כל קבוצה בתורה בוחרת קטגוריה וניקוד.",
    line: "שאלה אחרי שאלה, לפי הסדר.",
    seconds: "זמן לשאלה",
    noLimit: "בלי הגבלה",
    inSeconds: (n) => n + " שניות",
    negative: "תשובה לא נכונה",
    takesPoints: "מורידים את הנקודות של השאלה",
    keepsPoints: "לא מורידים נקודות",
    double: "שאלה כפולה",
    noDouble: "אין",
    oneDouble: "שאלה אחת מוסתרת בלוח, ושווה פי שניים",
    twoDoubles: "שתי שאלות מוסתרות בלוח, וכל אחת שווה פי שניים",
  },
  guide: "מדריך למנחה",
  pts: "נק׳",
  question: "השאלה",
  answer: "התשובה",
  atTheEnd: "בסוף המשחק",
  sheet: "דף תשובות",
  team: "הקבוצה: ",
  forHost: "✂ למנחה: ",
  scores: "טבלת ניקוד",
  teamCol: "הקבוצה",
  total: "סה״כ",
  diploma: "תעודת הוקרה",
  awardedTo: "מוענקת לקבוצה",
  takingPart: "על השתתפות מצוינת ב",
  place: "מקום",
  score: "ניקוד",
};

// ----- The game -----

// The game window. A text that takes values is a function of them; where the
// text goes into markup, the page passes a quiz's own words (team and category
// names) already escaped.
export const GAME = {
  // The tab's title after the quiz's title.
  docTitle: (title) => title + " | Velmora",
  // The intro.
  start: "▶ מתחילים!",
  resume: "▶ ממשיכים מאיפה שעצרנו",
  newGame: "↺ משחק חדש",
  tip: (summary) => summary + " · טיפ: F למסך מלא",
  // The board.
  noCatName: "—",
  turn: "התור לבחור: ",
  switchTurn: "החלפת תור",
  tileLabel: (cat, value, used) => cat + ", " + value + " נקודות" + (used ? ", כבר נשאלה" : ""),
  toResults: "🏁 לתוצאות!",
  // A question.
  splash: "✨ שאלה כפולה! ✨",
  value: (pts, dbl) => (dbl ? "✨ " : "") + pts + " נקודות",
  count: (n, of) => "שאלה " + n + " מתוך " + of,
  reveal: "👁 הצגת התשובה",
  pause: "⏸ עצירת הזמן",
  goOn: "▶ המשך הזמן",
  timeUp: "נגמר הזמן",
  // Said to a screen reader: the last seconds (at 10 and 5), a team's score when it changed.
  secondsLeft: (n) => "נשארו " + n + " שניות",
  scoreNow: (name, score) => name + ": " + score + " נקודות",
  whoWasRight: "מי צדק?",
  nobody: "❌ אף אחד",
  // Beside the correct option once the answer is shown, for a screen reader (the eye sees a check mark).
  rightAnswer: "התשובה הנכונה",
  wrongRow: (pts) => "טעו (מורידים " + pts + "):",
  wrongTeam: (name) => "－ " + name,
  back: "חזרה ללוח בלי לסמן את השאלה",
  // The pictures of a question and its answer, and the picture full screen.
  questionPicture: "תמונת השאלה",
  answerPicture: "תמונת התשובה",
  zoomPicture: "הגדלת תמונת השאלה למסך מלא",
  zoomAnswerPicture: "הגדלת תמונת התשובה למסך מלא",
  pictureFull: "התמונה במסך מלא",
  closePicture: "חזרה מהתמונה",
  // Several teams right: the switch on the question screen, and the button that marks the teams chosen.
  manyRight: "כמה קבוצות צדקו",
  markMany: "✔ אלה צדקו",
  // The teams' buzzers: who pressed first (said to a screen reader), the wrong answers without negative scoring, a team's key.
  buzzed: (name) => "🔔 " + name,
  wrongOut: "טעו (בחוץ בשאלה הזאת):",
  outTeam: (name) => "✗ " + name,
  keyOf: (en, he) => "מקש " + en + " (" + he + ")",
  // The end.
  tie: "תיקו! כל הכבוד",
  won: (name) => "🏆 " + name + " ניצחו!",
  points: (score) => score + " נקודות",
  rest: (place, name, score) => place + ". " + name + " · " + score,
  toBoard: "▦ חזרה ללוח",
  // The score bar and the sound switch.
  addTo: (name) => "להוסיף נקודות ל" + name,
  takeFrom: (name) => "להוריד נקודות מ" + name,
  plus: "＋",
  minus: "－",
  soundOn: "🔊",
  soundOff: "🔇",
  // Undo, said to a screen reader when a step was taken back.
  undone: "הסימון האחרון בוטל",
  // Confirmations: title and text.
  askAgain: ["לשאול שוב את השאלה?", "השאלה הזאת כבר נשאלה. הניקוד שכבר ניתן עליה יישאר."],
  startNew: ["להתחיל משחק חדש?", "הניקוד והשאלות שכבר נשאלו יימחקו."],
  endGame: ["לסיים את המשחק?", "יוצגו התוצאות. אפשר לחזור ללוח אחר כך."],
  again: ["משחק חדש?", "הניקוד יתאפס, וכל השאלות יחזרו ללוח."],
  startOver: ["להתחיל מחדש?", "הניקוד והשאלות שכבר נשאלו יימחקו."],
  // The host's window: the button that opens it (and its badge there), the
  // window's title, the message when the browser blocks it, and what it shows
  // beside the audience's screen.
  hostOpen: "🖥 מסך למנחה",
  hostTitle: "מסך המנחה · ",
  hostBlocked: ["מסך המנחה לא נפתח", "הדפדפן חסם את פתיחת החלון. אפשרו חלונות קופצים לדף הזה (בסמל שבקצה שורת הכתובת), ולחצו שוב על הכפתור."],
  hostHidden: "🔒 רק המנחה רואה את התשובה",
  hostShown: "✓ התשובה מוצגת גם לקהל",
  hostNext: "התור הבא: ",
  hostDoubleTile: ", שאלה כפולה",
  // In place of a game whose data cannot be read.
  unreadable: "אי אפשר לפתוח את המשחק הזה.",
  unreadableWhy: "הנתונים שבקובץ נפגמו או נערכו ביד. בקשו ממי ששלח אותו לשמור את המשחק שוב מהתוכנה ולשלוח אותו מחדש.",
};

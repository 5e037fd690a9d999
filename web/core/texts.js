// Every text the pages show the user, in one table per page, and the helpers
// that turn a quiz's own words into what the user sees (its title, a
// category's label), each defined once and used by the editor, its preview,
// the game, the kit, the Word document and the names of files.

// ----- Shared: words of the quiz itself -----

export const UNTITLED = "חידון";
const CAT_WORD = "קטגוריה ";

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

// ----- The shell and the editor -----

// ----- The kit -----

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
  whoWasRight: "מי צדק?",
  nobody: "❌ אף אחד",
  wrongRow: (pts) => "טעו (מורידים " + pts + "):",
  wrongTeam: (name) => "－ " + name,
  back: "חזרה ללוח בלי לסמן את השאלה",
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
  // Confirmations: title and text.
  askAgain: ["לשאול שוב את השאלה?", "השאלה הזאת כבר נשאלה. הניקוד שכבר ניתן עליה יישאר."],
  startNew: ["להתחיל משחק חדש?", "הניקוד והשאלות שכבר נשאלו יימחקו."],
  endGame: ["לסיים את המשחק?", "יוצגו התוצאות. אפשר לחזור ללוח אחר כך."],
  again: ["משחק חדש?", "הניקוד יתאפס, וכל השאלות יחזרו ללוח."],
  startOver: ["להתחיל מחדש?", "הניקוד והשאלות שכבר נשאלו יימחקו."],
  // In place of a game whose data cannot be read.
  unreadable: "אי אפשר לפתוח את המשחק הזה.",
  unreadableWhy: "הנתונים שבקובץ נפגמו או נערכו ביד. בקשו ממי ששלח אותו לשמור את המשחק שוב מהתוכנה ולשלוח אותו מחדש.",
};

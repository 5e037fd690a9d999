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

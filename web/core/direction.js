// Which way a quiz's own text runs. The pages are right to left, and a text
// takes its direction from its first strong character, as a word processor
// takes a paragraph's: "What color is the sky?" runs left to right, Hebrew with
// English words or numbers inside stays right to left. A text without a letter
// at all (a number, "1+2+3", an empty field) keeps the page's direction, where
// the browser's own dir="auto" would turn it left to right.

// A letter, or one of the marks and Hebrew punctuation that count as letters
// for direction.
const STRONG = /[\p{L}\u05BE\u05C0\u05C3\u05C6\u05F3\u05F4\u200E\u200F]/u;
const RIGHT_TO_LEFT = /[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\u200F]/u;

// "ltr" when the first strong character of `text` runs left to right, else "rtl".
export function textDir(text) {
  const first = typeof text === "string" ? STRONG.exec(text) : null;
  return first && !RIGHT_TO_LEFT.test(first[0]) ? "ltr" : "rtl";
}

// A name or title set apart inside a sentence (between U+2068 and U+2069), so
// that its own direction cannot reorder the words around it, as an English
// name in quotes at the end of a Hebrew sentence would.
export function isolate(text) {
  return "\u2068" + text + "\u2069";
}

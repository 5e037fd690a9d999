// The process's picture store, from the editor's side. Each picture is sent
// to it once ("/api/picture" answers the picture's name there, by its
// content), and a quiz goes to the library and the draft with its pictures as
// those names, so that a text changed later sends no picture again. A quiz
// that comes back with names gets its pictures back ("/api/pictures").
import { api } from "./api.js";

const MEMBERS = ["img", "aimg"];
const NAME = /^pictures\/[0-9a-f]{64}\.(jpg|png)$/;

const nameOf = new Map(); // picture (its data address) -> its name in the store
const pictureOf = new Map(); // name -> picture
const sending = new Map(); // picture -> the promise of its name, while it is sent

function learn(picture, name) {
  nameOf.set(picture, name);
  pictureOf.set(name, picture);
}

// Sends a picture (its data address); `blob`, its bytes where the page has
// them as one, goes as it stands, with no text to make or read.
function send(picture, blob) {
  const known = nameOf.get(picture);
  if (known) return Promise.resolve(known);
  let on = sending.get(picture);
  if (!on) {
    on = api("/api/picture", blob || { data: picture }).then((r) => {
      learn(picture, r.name);
      return r.name;
    }).finally(() => sending.delete(picture));
    sending.set(picture, on);
  }
  return on;
}

const questions = (quiz) => (Array.isArray(quiz.cats) ? quiz.cats : []).flatMap((c) => (c && Array.isArray(c.qs) ? c.qs : []));
const hasPicture = (x) => !!x && typeof x === "object" && MEMBERS.some((k) => typeof x[k] === "string");

// Every picture of a quiz (or name in its place), each once.
function picturesOf(quiz) {
  const out = new Set();
  for (const x of questions(quiz)) if (hasPicture(x)) for (const k of MEMBERS) if (typeof x[k] === "string") out.add(x[k]);
  return [...out];
}

// A copy of the quiz with each picture (or name) through `as`; it shares what has none.
function mapPictures(quiz, as) {
  if (!Array.isArray(quiz.cats) || !questions(quiz).some(hasPicture)) return quiz;
  return { ...quiz, cats: quiz.cats.map((c) => (!c || !Array.isArray(c.qs) || !c.qs.some(hasPicture) ? c : { ...c, qs: c.qs.map((x) => {
    if (!hasPicture(x)) return x;
    const out = { ...x };
    for (const k of MEMBERS) if (typeof x[k] === "string") out[k] = as(x[k]);
    return out;
  }) })) };
}

// The quiz as the library and the draft keep it: its pictures sent to the
// store first (those not sent yet, one at a time), then named there. Rejects
// when a picture cannot be sent, with the process's words.
export async function storedQuiz(quiz) {
  for (const picture of picturesOf(quiz)) if (!NAME.test(picture)) await send(picture);
  return mapPictures(quiz, (p) => nameOf.get(p) || p);
}

// A picture just made in the page goes to the store at once (its bytes,
// `blob`, as they are), while the page shows it, so that it is on disk before any draft names it and the draft
// finds it there. A failure here is the draft's to tell: it sends the
// picture again, and says why when that fails too.
export function storePicture(picture, blob) {
  send(picture, blob).catch(() => {});
}

// The same at once, for a window that goes away: a picture not in the store
// yet goes as it is (a quiz may always carry its pictures themselves).
export function storedQuizNow(quiz) {
  return mapPictures(quiz, (p) => nameOf.get(p) || p);
}

// A quiz from the library or the draft with its pictures in place of their
// names; `missing` counts the names the store does not have (normalisation
// then drops them).
export async function withPictures(data) {
  if (!data || typeof data !== "object" || !Array.isArray(data.cats)) return { data, missing: 0 };
  const names = picturesOf(data).filter((v) => NAME.test(v) && !pictureOf.has(v));
  if (names.length > 0) {
    const found = await api("/api/pictures", { names });
    for (const [name, picture] of Object.entries(found)) if (typeof picture === "string") learn(picture, name);
  }
  let missing = 0;
  const out = mapPictures(data, (v) => {
    if (!NAME.test(v)) return v;
    if (!pictureOf.has(v)) missing++;
    return pictureOf.get(v) || v;
  });
  return { data: out, missing };
}

// The Word document's model with its pictures named in the store, where they
// are (storedQuiz sent them): a model of many pictures stays small.
export function storedDoc(doc) {
  const run = (r) => (r && typeof r.img === "string" && nameOf.has(r.img) ? { ...r, img: nameOf.get(r.img) } : r);
  return { ...doc, blocks: doc.blocks.map((b) => ({
    ...b,
    ...(b.runs ? { runs: b.runs.map(run) } : {}),
    ...(b.rows ? { rows: b.rows.map((row) => row.map((cell) => ({ ...cell, paras: cell.paras.map((p) => p.map(run)) }))) } : {}),
  })) };
}

// Packed quizzes: the form in which game pages carry their quiz.
// The bytes are scrambled with a key so that the answers cannot be read by
// opening a page as text; it hides them from casual reading only.
// Pictures travel beside the scrambled text, each once, in the list `pics`,
// and a question names its picture by "#" and its place there: base64 hides
// them as well as scrambling would, and scrambling them again would make the
// page a third larger and slower to open. A quiz without pictures packs as
// it always did, without `pics`.

import { normalize, textOf } from "./model.js";

// First part of the key. Every build that is to read another's games needs the same one.
const PACK_KEY_PREFIX = "Zf9#qLm2!vRw";

// Key bytes: the prefix followed by the text of the quiz's length.
function packKey(n) {
  const text = PACK_KEY_PREFIX + textOf(n);
  const key = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) key[i] = text.charCodeAt(i);
  return key;
}

function scramble(bytes, key) {
  for (let i = 0; i < bytes.length; i++) bytes[i] ^= key[i % key.length];
}

function toBase64(bytes) {
  const parts = [];
  for (let i = 0; i < bytes.length; i += 0x8000) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
  }
  return btoa(parts.join(""));
}

// Standard alphabet with "=" padding only; no white space or other leniency.
function isBase64(s) {
  if (s.length % 4 !== 0) return false;
  const body = s.endsWith("==") ? s.slice(0, -2) : s.endsWith("=") ? s.slice(0, -1) : s;
  return !/[^A-Za-z0-9+/]/.test(body);
}

function fromBase64(s) {
  const bin = atob(s);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return bytes;
}

const PICTURE_MEMBERS = ["img", "aimg"];
const PICTURE_PLACE = /^#\d+$/;

// The quiz with its pictures named by their place in `pics`.
function setAside(d) {
  const pics = [];
  if (!d || typeof d !== "object" || !Array.isArray(d.cats)) return { data: d, pics };
  const places = new Map();
  const place = (v) => {
    if (!places.has(v)) {
      places.set(v, pics.length);
      pics.push(v);
    }
    return "#" + places.get(v);
  };
  const cats = d.cats.map((c) => {
    if (!c || !Array.isArray(c.qs) || !c.qs.some((x) => x && PICTURE_MEMBERS.some((k) => typeof x[k] === "string"))) return c;
    return { ...c, qs: c.qs.map((x) => {
      if (!x || !PICTURE_MEMBERS.some((k) => typeof x[k] === "string")) return x;
      const out = { ...x };
      for (const k of PICTURE_MEMBERS) if (typeof x[k] === "string") out[k] = place(x[k]);
      return out;
    }) };
  });
  return pics.length ? { data: { ...d, cats }, pics } : { data: d, pics };
}

// The pictures put back in their places (in data of its own, just parsed).
function putBack(data, pics) {
  if (!Array.isArray(pics) || !data || typeof data !== "object" || !Array.isArray(data.cats)) return data;
  for (const c of data.cats) {
    for (const x of c && Array.isArray(c.qs) ? c.qs : []) {
      if (!x || typeof x !== "object") continue;
      for (const k of PICTURE_MEMBERS) {
        if (typeof x[k] === "string" && PICTURE_PLACE.test(x[k])) x[k] = pics[Number(x[k].slice(1))];
      }
    }
  }
  return data;
}

export function pack(d) {
  const { data, pics } = setAside(d);
  const json = JSON.stringify(data);
  const text = json === undefined ? "null" : json;
  const n = text.length;
  const bytes = new TextEncoder().encode(text);
  scramble(bytes, packKey(n));
  const out = { packed: toBase64(bytes), n };
  if (pics.length) out.pics = pics;
  return out;
}

// Packed quiz, plain quiz data or nothing in; a normalised quiz out. Throws on
// packed data that cannot be read, never returning part of it.
export function unpack(p) {
  const packed = p === null || p === undefined ? undefined : p.packed;
  if (packed === undefined || packed === null || packed === "") return normalize(p);
  if (typeof packed !== "string" || !isBase64(packed)) {
    throw new Error("Core.unpack: the packed quiz is not valid base64");
  }
  const bytes = fromBase64(packed);
  scramble(bytes, packKey(p.n));
  let text;
  try {
    text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch (e) {
    throw new Error("Core.unpack: the packed quiz does not unscramble to UTF-8 text (wrong length n?)");
  }
  let data;
  try {
    data = JSON.parse(text);
  } catch (e) {
    throw new Error("Core.unpack: the packed quiz does not unscramble to JSON (wrong length n?)");
  }
  return normalize(putBack(data, p.pics));
}

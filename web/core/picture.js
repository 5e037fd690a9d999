// Pictures of questions and answers. In a quiz a picture is a PNG or JPEG
// image as a base64 data address, "data:image/png;base64,..." or
// "data:image/jpeg;base64,...". Normalisation keeps only addresses whose type
// and first bytes agree, in standard base64 within the size limit, and drops
// anything else (SVG, remote addresses, garbage): a picture can run no script
// and make no request.

// The largest picture in bytes: a screenshot of 1600 pixels kept as PNG fits.
export const PICTURE_BYTES = 4 * 1024 * 1024;

const ADDRESS = /^data:image\/(png|jpeg);base64,/;
// 1 for each character of the base64 alphabet (a loop over this table reads
// a long text faster than a regular expression).
const ALPHABET = new Uint8Array(128);
for (const c of "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") ALPHABET[c.charCodeAt(0)] = 1;
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const JPEG_START = [0xff, 0xd8, 0xff];

// The bytes of base64 text (whole groups of four).
function decoded(text) {
  const bin = atob(text);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return bytes;
}

function startsWith(bytes, head) {
  return head.every((b, i) => bytes[i] === b);
}

// Whether the text from `from` on is standard base64: the alphabet, then at
// most two "=" at the very end.
function isBase64(v, from) {
  const pad = v.endsWith("==") ? 2 : v.endsWith("=") ? 1 : 0;
  const end = v.length - pad;
  for (let i = from; i < end; i++) if (ALPHABET[v.charCodeAt(i)] !== 1) return false;
  return true;
}

// Pictures found good, so that a quiz normalised again (cleaned for output,
// loaded again) is not read through once more; forgotten when it grows large.
const good = new Set();
const GOOD_KEPT = 512;

// Whether `v` is a picture a quiz may hold.
export function isPicture(v) {
  if (typeof v !== "string") return false;
  if (good.has(v)) return true;
  const m = ADDRESS.exec(v);
  if (!m) return false;
  const n = v.length - m[0].length;
  if (n < 12 || n % 4 !== 0) return false;
  const pad = v.endsWith("==") ? 2 : v.endsWith("=") ? 1 : 0;
  if ((n / 4) * 3 - pad > PICTURE_BYTES) return false;
  const head = decoded(v.substr(m[0].length, 12));
  if (!startsWith(head, m[1] === "png" ? PNG_SIGNATURE : JPEG_START) || !isBase64(v, m[0].length)) return false;
  if (good.size >= GOOD_KEPT) good.clear();
  good.add(v);
  return true;
}

// "png" or "jpeg", the type a picture's address names.
export function pictureType(address) {
  const m = ADDRESS.exec(address);
  return m ? m[1] : "";
}

// The bytes of a picture.
export function pictureBytes(address) {
  const m = ADDRESS.exec(address);
  return m ? decoded(address.slice(m[0].length)) : new Uint8Array(0);
}

const big16 = (b, i) => (b[i] << 8) | b[i + 1];
const big32 = (b, i) => ((b[i] << 24) >>> 0) + ((b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]);

// The orientation an EXIF segment (from its "Exif" on, `end` its end) gives, 1 to 8, or 1.
function exifOrientation(b, at, end) {
  const tiff = at + 6;
  if (end - tiff < 8) return 1;
  const little = b[tiff] === 0x49;
  const u16 = (i) => (little ? b[i] | (b[i + 1] << 8) : (b[i] << 8) | b[i + 1]);
  const u32 = (i) => (little ? u16(i) + u16(i + 2) * 65536 : u16(i) * 65536 + u16(i + 2));
  const ifd = tiff + u32(tiff + 4);
  if (ifd + 2 > end) return 1;
  for (let k = 0, n = u16(ifd); k < n && ifd + 2 + k * 12 + 12 <= end; k++) {
    const entry = ifd + 2 + k * 12;
    if (u16(entry) === 0x0112) return u16(entry + 8) || 1;
  }
  return 1;
}

// The first start-of-frame segment of a JPEG's bytes: its width and height as
// stored, and the orientation an EXIF segment before it gives; null when the
// bytes do not tell.
export function jpegSize(b) {
  let orientation = 1;
  let i = 2;
  while (i + 3 < b.length) {
    if (b[i] !== 0xff) return null;
    while (i < b.length && b[i] === 0xff) i++;
    const marker = b[i++];
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
    if (marker === 0xd9 || marker === 0xda || i + 2 > b.length) return null;
    const length = big16(b, i);
    const frame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (frame) return i + 7 <= b.length ? { w: big16(b, i + 5), h: big16(b, i + 3), orientation } : null;
    if (length < 2) return null;
    if (marker === 0xe1 && b[i + 2] === 0x45 && b[i + 3] === 0x78 && b[i + 4] === 0x69 && b[i + 5] === 0x66) {
      orientation = exifOrientation(b, i + 2, Math.min(b.length, i + length));
    }
    i += length;
  }
  return null;
}

// The width and height in pixels that the first bytes of a PNG or JPEG image
// give (PNG IHDR; JPEG start of frame, sides swapped where EXIF turns it a
// quarter), or null when they do not tell.
export function imageSize(b) {
  if (startsWith(b, PNG_SIGNATURE)) {
    const size = b.length >= 24 ? { w: big32(b, 16), h: big32(b, 20) } : null;
    return size && size.w > 0 && size.h > 0 ? size : null;
  }
  if (!startsWith(b, JPEG_START)) return null;
  const size = jpegSize(b);
  if (!size || size.w === 0 || size.h === 0) return null;
  return size.orientation >= 5 && size.orientation <= 8 ? { w: size.h, h: size.w } : { w: size.w, h: size.h };
}

// A picture's width and height in pixels from its header, or null when the
// header does not tell. Only the first part of the address is decoded,
// unless the header lies further in.
export function pictureSize(address) {
  const m = ADDRESS.exec(address);
  if (!m) return null;
  const body = address.slice(m[0].length);
  for (const part of [body.slice(0, 4096), body.slice(0, 131072), body]) {
    const size = imageSize(decoded(part));
    if (size) return size;
    if (part.length === body.length) break; // the whole of it was read
  }
  return null;
}

// The size of a picture of w by h fitted into a box of at most maxW by maxH,
// its sides in proportion, in whole units.
export function fitted(size, maxW, maxH) {
  const scale = Math.min(maxW / size.w, maxH / size.h);
  return { w: Math.max(1, Math.round(size.w * scale)), h: Math.max(1, Math.round(size.h * scale)) };
}

// The most a quiz may weigh as JSON text, in bytes. A quiz goes out whole (a
// quiz file, the game, the kit) in one request, and the process takes at most
// 40 MiB in one: 1 MiB is left for its texts to grow and for the request's
// other members.
export const QUIZ_BYTES = 39 * 1024 * 1024;

const PICTURE_MEMBERS = ["img", "aimg"];

// How many pictures a quiz has, and what it weighs as JSON text in bytes.
export function quizSize(quiz) {
  let pictures = 0;
  let bytes = 0;
  const bare = { ...quiz, cats: quiz.cats.map((c) => ({ ...c, qs: c.qs.map((x) => {
    if (x.img === undefined && x.aimg === undefined) return x;
    const rest = { ...x };
    for (const k of PICTURE_MEMBERS) {
      if (typeof x[k] !== "string") continue;
      pictures++;
      bytes += x[k].length + k.length + 6; // ,"img":"..."
      delete rest[k];
    }
    return rest;
  }) })) };
  return { pictures, bytes: bytes + new TextEncoder().encode(JSON.stringify(bare)).length };
}

// Pictures on a page. Markup never holds a picture: it names one by a short
// key (`data-pic`), and after drawing, the page gives each such image its
// object address (URL.createObjectURL of a Blob of the picture's bytes), made
// once per picture and kept, so a redraw costs no decoding, no copy and no
// long text in markup.
import { pictureBytes, pictureType } from "./picture.js";

const keyOf = new Map(); // picture (its data address) -> key
const byKey = new Map(); // key -> { picture, url }

// The key of a picture; `blob`, when the page has the picture's bytes as one already, spares decoding them.
export function pictureKey(picture, blob) {
  let key = keyOf.get(picture);
  if (key === undefined) {
    key = "p" + (keyOf.size + 1);
    keyOf.set(picture, key);
    byKey.set(key, { picture, url: "" });
  }
  const entry = byKey.get(key);
  if (blob && !entry.url) entry.url = URL.createObjectURL(blob);
  return key;
}

// The object address of the picture of a key ("" for a key of no picture).
export function pictureURL(key) {
  const entry = byKey.get(key);
  if (!entry) return "";
  if (!entry.url) {
    entry.url = URL.createObjectURL(new Blob([pictureBytes(entry.picture)], { type: "image/" + pictureType(entry.picture) }));
  }
  return entry.url;
}

// Gives every image under `root` that names a picture its object address.
export function showPictures(root) {
  for (const img of root.querySelectorAll("img[data-pic]")) {
    const url = pictureURL(img.dataset.pic);
    if (url && img.getAttribute("src") !== url) img.src = url;
  }
}

// Pictures decoded ahead: an image element per key, whose picture is decoded
// in idle time, so that showing it later paints at once.
const decodedImages = new Map();

function whenIdle(run) {
  if (typeof requestIdleCallback === "function") requestIdleCallback(run, { timeout: 1000 });
  else setTimeout(run, 0);
}

// Decodes the pictures of `keys`, one per idle moment, those not decoded yet.
export function decodeAhead(keys) {
  const queue = keys.filter((k) => byKey.has(k) && !decodedImages.has(k));
  const next = () => {
    const key = queue.shift();
    if (key === undefined) return;
    const img = new Image();
    img.decoding = "async";
    img.src = pictureURL(key);
    decodedImages.set(key, img);
    img.decode().catch(() => decodedImages.delete(key)).finally(() => whenIdle(next));
  };
  whenIdle(next);
}

// The image element of a key decoded ahead, or null.
export function decodedImage(key) {
  return decodedImages.get(key) || null;
}

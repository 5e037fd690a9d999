// A picture made from an image the user gives (a file, a pasted screenshot
// or photo, a dropped file): decoded by the browser, scaled to at most
// PICTURE_SIDE pixels on its long side, and encoded as JPEG; as PNG where it
// has transparency, or where it has few colours (a diagram, a screenshot) and
// PNG comes out smaller. The original is never kept. Decoding, scaling and
// encoding run off the page's thread (createImageBitmap, convertToBlob).
import { PICTURE_BYTES, isPicture, imageSize, jpegSize } from "./picture.js";

export const PICTURE_SIDE = 1600;
const JPEG_QUALITY = 0.85;
// A sample of the pixels with fewer colours than this is worth trying as PNG.
const FEW_COLOURS = 2048;
const SAMPLE = 65536;

// Why an image could not become a picture: "notImage", "undecodable" or "tooBig".
export class PictureError extends Error {
  constructor(reason) {
    super(reason);
    this.reason = reason;
  }
}

function asAddress(blob) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}

// The first bytes of a file, where its header (and a camera's EXIF) lie.
const HEAD_BYTES = 131072;

// A JPEG at least twice as large as a picture, stored upright (a camera's
// photo): decoded at a fraction of its size, which the decoder makes in its
// transform for a part of the cost of the whole, in eighths of each side. The
// largest fraction within PICTURE_SIDE is the picture as it stands when it
// keeps at least SMALLEST_SIDE (a 12-megapixel photo of 4000 x 3000 comes out
// at 1500 x 1125, with no second scaling); otherwise the fewest eighths that
// still give PICTURE_SIDE are scaled to it exactly. Null where the browser
// cannot, or the decoder gave another size than asked: the whole is decoded.
const SMALLEST_SIDE = (PICTURE_SIDE * 7) / 8;
async function reducedBitmap(file, head) {
  const jpeg = jpegSize(head);
  if (!jpeg || jpeg.orientation !== 1 || typeof ImageDecoder !== "function") return null;
  const long = Math.max(jpeg.w, jpeg.h);
  if (long < 2 * PICTURE_SIDE) return null;
  const within = Math.floor((PICTURE_SIDE * 8) / long);
  const asIs = within >= 1 && (long * within) / 8 >= SMALLEST_SIDE;
  const eighths = asIs ? within : Math.ceil((PICTURE_SIDE * 8) / long);
  const want = { w: Math.ceil((jpeg.w * eighths) / 8), h: Math.ceil((jpeg.h * eighths) / 8) };
  let decoder = null;
  let frame = null;
  try {
    decoder = new ImageDecoder({ data: await file.arrayBuffer(), type: "image/jpeg", desiredWidth: want.w, desiredHeight: want.h });
    frame = (await decoder.decode()).image;
    const w = frame.displayWidth;
    const h = frame.displayHeight;
    if (Math.abs(w / h - jpeg.w / jpeg.h) > 0.01) return null;
    if (asIs) return Math.abs(w - want.w) <= 1 && Math.abs(h - want.h) <= 1 ? await createImageBitmap(frame) : null;
    if (Math.max(w, h) < PICTURE_SIDE) return null;
    const scale = PICTURE_SIDE / Math.max(w, h);
    return await createImageBitmap(frame, { resizeWidth: Math.max(1, Math.round(w * scale)),
      resizeHeight: Math.max(1, Math.round(h * scale)), resizeQuality: "high" });
  } catch (e) {
    return null;
  } finally {
    if (frame) frame.close();
    if (decoder) decoder.close();
  }
}

// The image decoded and scaled to at most PICTURE_SIDE on its long side. When
// the header tells the size, in one step off the page's thread, the long
// side given and the other kept in proportion by the browser (so a header
// that misjudged the turn costs a second step, not a distorted picture).
async function scaledBitmap(file, head) {
  const reduced = await reducedBitmap(file, head);
  if (reduced) return reduced;
  const size = imageSize(head);
  let bitmap;
  try {
    const long = size && Math.max(size.w, size.h) > PICTURE_SIDE ? (size.w >= size.h ? "resizeWidth" : "resizeHeight") : null;
    bitmap = await createImageBitmap(file, long ? { [long]: PICTURE_SIDE, resizeQuality: "high" } : {});
  } catch (e) {
    throw new PictureError("undecodable");
  }
  const scale = Math.min(1, PICTURE_SIDE / Math.max(bitmap.width, bitmap.height));
  if (scale === 1) return bitmap;
  const small = await createImageBitmap(bitmap, { resizeWidth: Math.max(1, Math.round(bitmap.width * scale)),
    resizeHeight: Math.max(1, Math.round(bitmap.height * scale)), resizeQuality: "high" });
  bitmap.close();
  return small;
}

// Whether any pixel is not fully opaque, and whether an even sample of the
// pixels has few colours.
function looks(data) {
  let transparent = false;
  for (let i = 3; i < data.length; i += 4) {
    if (data[i] !== 255) {
      transparent = true;
      break;
    }
  }
  const pixels = data.length / 4;
  const step = Math.max(1, Math.floor(pixels / SAMPLE));
  const colours = new Set();
  for (let p = 0; p < pixels && colours.size < FEW_COLOURS; p += step) {
    const i = p * 4;
    colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
  }
  return { transparent, few: colours.size < FEW_COLOURS };
}

function canvasOf(w, h) {
  if (typeof OffscreenCanvas === "function") return new OffscreenCanvas(w, h);
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
}

function encode(canvas, type, quality) {
  if (canvas.convertToBlob) return canvas.convertToBlob({ type, quality });
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

// The canvas on white: JPEG has no transparency, and would make it black.
function onWhite(canvas) {
  const white = canvasOf(canvas.width, canvas.height);
  const ctx = white.getContext("2d");
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, white.width, white.height);
  ctx.drawImage(canvas, 0, 0);
  return white;
}

// The picture of an image: { picture (its data address), blob, width, height }.
// Rejects with a PictureError.
export async function makePicture(file) {
  if (!file || (file.type && !file.type.startsWith("image/")) || file.type === "image/svg+xml") throw new PictureError("notImage");
  const head = new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
  const bitmap = await scaledBitmap(file, head);
  const w = bitmap.width;
  const h = bitmap.height;
  const canvas = canvasOf(w, h);
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  ctx.drawImage(bitmap, 0, 0);
  bitmap.close();

  let blob;
  const photo = head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff; // JPEG has no transparency
  const { transparent, few } = photo ? { transparent: false, few: false } : looks(ctx.getImageData(0, 0, w, h).data);
  if (transparent) {
    blob = await encode(canvas, "image/png");
    if (blob.size > PICTURE_BYTES) blob = await encode(onWhite(canvas), "image/jpeg", JPEG_QUALITY);
  } else {
    blob = await encode(canvas, "image/jpeg", JPEG_QUALITY);
    if (few) {
      const png = await encode(canvas, "image/png");
      if (png.size < blob.size) blob = png;
    }
  }
  const picture = await asAddress(blob);
  if (!isPicture(picture)) throw new PictureError("tooBig");
  return { picture, blob, width: w, height: h };
}

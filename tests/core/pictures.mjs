// Small pictures for the core's tests: a PNG of any size made with zlib, and a
// baseline grey JPEG of 16 by 8 pixels written byte by byte (its frame, one
// DC-only scan), each also as a data address.
import { deflateSync } from 'node:zlib';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), 8 + data.length);
  return out;
}

// An RGBA PNG of w by h pixels; colour(x, y) gives [r, g, b, a].
export function makePNG(w, h, colour = () => [40, 120, 200, 255]) {
  const raw = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) Buffer.from(colour(x, y)).copy(raw, y * (w * 4 + 1) + 1 + x * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; // bits per sample
  ihdr[9] = 6; // RGBA
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// A dark block beside a middle grey one; `before` goes between the start and the first table.
export function makeJPEG(before = Buffer.alloc(0)) {
  const bits = '01' + '0111111111' + '0' + '01' + '1000000000' + '0';
  const padded = bits.padEnd(Math.ceil(bits.length / 8) * 8, '1');
  const scan = [];
  for (let i = 0; i < padded.length; i += 8) scan.push(parseInt(padded.slice(i, i + 8), 2));
  return Buffer.concat([
    Buffer.from([0xff, 0xd8]), before,
    Buffer.from([0xff, 0xdb, 0x00, 0x43, 0x00]), Buffer.alloc(64, 1),
    Buffer.from([0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x08, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00]),
    Buffer.from([0xff, 0xc4, 0x00, 0x15, 0x00, 0x00, 0x02]), Buffer.alloc(14), Buffer.from([0x00, 0x0a]),
    Buffer.from([0xff, 0xc4, 0x00, 0x14, 0x10, 0x01]), Buffer.alloc(15), Buffer.from([0x00]),
    Buffer.from([0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00]), Buffer.from(scan),
    Buffer.from([0xff, 0xd9]),
  ]);
}

export const pngAddress = (bytes) => 'data:image/png;base64,' + Buffer.from(bytes).toString('base64');
export const jpegAddress = (bytes) => 'data:image/jpeg;base64,' + Buffer.from(bytes).toString('base64');

// A red PNG and a grey JPEG, ready to put into a quiz.
export const PNG = pngAddress(makePNG(6, 4, (x) => (x < 3 ? [220, 30, 30, 255] : [250, 250, 250, 255])));
export const JPEG = jpegAddress(makeJPEG());

// Pictures in the quiz: what normalisation keeps, what it drops, and what a
// picture's header tells.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import { isPicture, pictureSize, pictureBytes, imageSize, fitted, PICTURE_BYTES } from '../../web/core/picture.js';
import { makePNG, makeJPEG, pngAddress, jpegAddress, PNG, JPEG } from './pictures.mjs';

const Core = loadCore();
const question = (x) => Core.normalize({ cats: [{ qs: [{ q: 'שאלה', ...x }] }] }).cats[0].qs[0];

// A JPEG of exactly n bytes: comment segments before its tables.
function jpegOfSize(n) {
  const base = makeJPEG().length;
  const parts = [];
  let left = n - base;
  while (left > 0) {
    let seg = Math.min(left, 2 + 65535);
    if (left - seg > 0 && left - seg < 4) seg -= 4;
    const b = Buffer.alloc(seg, 0x63);
    b[0] = 0xff; b[1] = 0xfe; b.writeUInt16BE(seg - 2, 2);
    parts.push(b);
    left -= seg;
  }
  return makeJPEG(Buffer.concat(parts));
}

test('normalisation keeps a PNG or JPEG data address and drops anything else', () => {
  const png = makePNG(2, 2);
  const cases = [
    ['a PNG', PNG, true],
    ['a JPEG', JPEG, true],
    ['a JPEG of the largest size', jpegAddress(jpegOfSize(PICTURE_BYTES)), true],
    ['a JPEG a byte over it', jpegAddress(jpegOfSize(PICTURE_BYTES + 1)), false],
    ['a PNG called JPEG', jpegAddress(png), false],
    ['a JPEG called PNG', pngAddress(makeJPEG()), false],
    ['SVG', 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>').toString('base64'), false],
    ['SVG as text', 'data:image/svg+xml,<svg/>', false],
    ['GIF', 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', false],
    ['a remote address', 'https://example.com/cat.png', false],
    ['a path of the picture store', 'pictures/' + 'a'.repeat(64) + '.jpg', false],
    ['script', 'javascript:alert(1)', false],
    ['garbage', 'hello', false],
    ['garbage after a good start', PNG.slice(0, 40) + '!!!!' + PNG.slice(44), false],
    ['a blank inside', PNG.slice(0, 60) + ' ' + PNG.slice(61), false],
    ['cut short of whole base64', PNG.slice(0, -1), false],
    ['the type in capitals', PNG.replace('image/png', 'image/PNG'), false],
    ['no base64 marker', PNG.replace(';base64', ''), false],
    ['only the prefix', 'data:image/png;base64,', false],
    ['not text', 42, false],
    ['an object', { src: PNG }, false],
    ['null', null, false],
  ];
  for (const [what, value, kept] of cases) {
    assert.equal(isPicture(value), kept, what);
    const x = question({ img: value, aimg: value });
    if (kept) {
      assert.equal(x.img, value, what);
      assert.equal(x.aimg, value, what);
    } else {
      assert.ok(!('img' in x) && !('aimg' in x), what + ': the members are dropped');
    }
  }
});

test('a question without pictures has no picture members; with them, they come last in their order', () => {
  assert.deepEqual(Object.keys(question({})), ['q', 'a', 'opts', 'correct', 'type', 'pts', 'note']);
  assert.deepEqual(Object.keys(question({ aimg: JPEG, img: PNG, note: 'n' })), ['q', 'a', 'opts', 'correct', 'type', 'pts', 'note', 'img', 'aimg']);
  assert.deepEqual(Object.keys(question({ aimg: JPEG })), ['q', 'a', 'opts', 'correct', 'type', 'pts', 'note', 'aimg']);
  // Cleaning and packing carry them.
  const quiz = { title: 't', cats: [{ name: 'c', qs: [{ q: 'x', a: 'y', img: PNG, aimg: JPEG }, { q: '' , img: PNG }] }] };
  const clean = Core.clean(quiz);
  assert.equal(clean.cats[0].qs.length, 1);
  assert.equal(clean.cats[0].qs[0].img, PNG);
  assert.deepEqual(Core.unpack(Core.pack(clean)), clean);
});

test('the header tells a picture\'s size; the bytes come back whole', () => {
  assert.deepEqual(pictureSize(pngAddress(makePNG(300, 17))), { w: 300, h: 17 });
  assert.deepEqual(pictureSize(JPEG), { w: 16, h: 8 });
  // A JPEG whose frame comes after a long application segment (as a camera's EXIF with its thumbnail).
  const exif = Buffer.alloc(60000, 0x41);
  exif[0] = 0xff; exif[1] = 0xe1; exif.writeUInt16BE(exif.length - 2, 2);
  assert.deepEqual(pictureSize(jpegAddress(makeJPEG(exif))), { w: 16, h: 8 });
  assert.equal(pictureSize('data:image/png;base64,AAAA'), null);
  // A camera's photo turned a quarter by its EXIF orientation (6): the sides as shown.
  const turned = (orientation, little) => {
    const tiff = little ? [0x49, 0x49, 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, orientation, 0, 0, 0, 0, 0]
      : [0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0];
    const body = [0x45, 0x78, 0x69, 0x66, 0, 0, ...tiff];
    return makeJPEG(Buffer.from([0xff, 0xe1, 0, body.length + 2, ...body]));
  };
  assert.deepEqual(imageSize(turned(6, false)), { w: 8, h: 16 });
  assert.deepEqual(imageSize(turned(8, true)), { w: 8, h: 16 });
  assert.deepEqual(imageSize(turned(3, true)), { w: 16, h: 8 });
  assert.deepEqual(imageSize(makePNG(5, 9)), { w: 5, h: 9 });
  assert.equal(imageSize(Buffer.from('GIF89a')), null);
  assert.deepEqual([...pictureBytes(JPEG)], [...makeJPEG()]);
  assert.deepEqual(fitted({ w: 1600, h: 900 }, 160, 120), { w: 160, h: 90 });
  assert.deepEqual(fitted({ w: 300, h: 1200 }, 160, 120), { w: 30, h: 120 });
});

test('a quiz\'s size is what its JSON text weighs', () => {
  const quiz = Core.normalize({ title: 'חידון', cats: [{ name: 'c', qs: [{ q: 'x', img: PNG, aimg: JPEG }, { q: 'y', aimg: PNG }] }] });
  assert.deepEqual(Core.quizSize(quiz), { pictures: 3, bytes: Buffer.byteLength(JSON.stringify(quiz)) });
  const bare = Core.normalize({ title: 'חידון' });
  assert.deepEqual(Core.quizSize(bare), { pictures: 0, bytes: Buffer.byteLength(JSON.stringify(bare)) });
  assert.ok(Core.QUIZ_BYTES < 40 * 1024 * 1024);
});

test('a quiz without pictures carries no trace of them in any form or output', async () => {
  const { holidayQuiz } = await import('./kit-quizzes.mjs');
  const q = holidayQuiz();
  const outputs = {
    normalize: Core.normalize(q), clean: Core.clean(q), pack: Core.pack(Core.clean(q)), kit: Core.kitParts(q), doc: Core.kitDoc(q),
  };
  for (const [what, out] of Object.entries(outputs)) {
    const text = JSON.stringify(out);
    for (const trace of ['"img"', '"aimg"', '"pics"', 'data-pic', '.gp{', '.cp{']) assert.ok(!text.includes(trace), what + ' holds ' + trace);
  }
  assert.deepEqual(Object.keys(outputs.pack), ['packed', 'n']);
});

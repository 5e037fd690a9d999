// Reading a printed kit back from its PDF with poppler's tools, for the tests
// of the kit on paper (the browser's PDF and the Word document as a word
// processor prints it): page sizes, the text of each page, where each part
// starts, and the colours of a page.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { holidayQuiz, fullQuiz } from '../core/kit-quizzes.mjs';
import { makePNG, makeJPEG, pngAddress, jpegAddress } from '../core/pictures.mjs';

export const havePoppler = existsSync('/usr/bin/pdfinfo') && existsSync('/usr/bin/pdftotext') && existsSync('/usr/bin/pdftoppm');

export const CREDIT_START = 'הוכן בחינם בתוכנה';
const GUIDE = 'מדריך למנחה';
const SHEET = 'דף תשובות';
const SCORES = 'טבלת ניקוד';
const DIPLOMA = 'תעודת הוקרה';
const HOST_LABEL = 'למנחה';

// The two quizzes printed, each with how to find a team's name on a page
// (the long mixed names of the full quiz come out of pdftotext reordered, so
// they are found by their number), and how many rows of a card sheet each of
// its cards takes in the browser's kit (every card of the full quiz is too full
// for one row even at its smallest type, so it takes two: four to a page).
export function paperQuizzes(Core) {
  const holiday = Core.clean(holidayQuiz());
  const full = Core.clean(fullQuiz(Core));
  return [
    { name: 'holiday', data: holiday, teamMark: (i) => holiday.teams[i].name, cardRows: 1 },
    { name: 'full', data: full, teamMark: (i) => 'team' + i, cardRows: 2 },
  ];
}

// The holiday quiz with three pictures, each of a size of its own: the first
// question's (120 by 90) and its answer's (16 by 8), and the third question
// of the second category's (64 by 48).
export function picturedQuiz(Core) {
  const d = Core.clean(holidayQuiz());
  const stripes = (w, h) => pngAddress(makePNG(w, h, (x, y) => ((x >> 3) + (y >> 3)) % 2 ? [200, 40, 40, 255] : [250, 220, 60, 255]));
  d.cats[0].qs[0] = { ...d.cats[0].qs[0], img: stripes(120, 90), aimg: jpegAddress(makeJPEG()) };
  d.cats[1].qs[2] = { ...d.cats[1].qs[2], img: stripes(64, 48) };
  return { name: 'pictured', data: d, teamMark: (i) => d.teams[i].name, cardRows: 1 };
}

// The pictures drawn on each page, as "width x height", from poppler's list.
export function pdfImages(path) {
  const list = execFileSync('pdfimages', ['-list', path], { encoding: 'utf8' });
  const pages = {};
  for (const line of list.split('\n').slice(2)) {
    const f = line.trim().split(/\s+/);
    if (f.length < 5 || f[2] === 'smask') continue;
    (pages[Number(f[0])] ??= []).push(f[3] + 'x' + f[4]);
  }
  return pages;
}

// The pictures on the pages of a part (those it starts and those it runs on to).
export function picturesOfPart(images, kinds, kind) {
  let part = '';
  return kinds.flatMap((k, i) => {
    if (k !== 'more') part = k;
    return part === kind ? images[i + 1] ?? [] : [];
  });
}

const BIDI = /[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

export function pdfPageSizes(path) {
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '10000', path], { encoding: 'utf8' });
  return [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Number(m[1]), Number(m[2])]);
}

export const isA4 = ([w, h]) => Math.abs(w - 595.28) <= 1.5 && Math.abs(h - 841.89) <= 1.5;

// The text of every page, without the direction marks pdftotext puts around runs.
export function pdfPageTexts(path) {
  const text = execFileSync('pdftotext', ['-enc', 'UTF-8', path, '-'], { encoding: 'utf8', maxBuffer: 64 << 20 });
  const pages = text.replace(BIDI, '').split('\f');
  if (pages.at(-1).trim() === '') pages.pop();
  return pages;
}

const count = (text, word) => text.split(word).length - 1;

// How many question cards a page holds: each card's foot names the host.
export const cardsOn = (text) => count(text, HOST_LABEL) - count(text, GUIDE);

// What starts on each page: a part ('guide', 'sheet', 'cards', 'scores',
// 'diploma'), or 'more' when the page goes on with the part before it.
export function pageKinds(texts) {
  return texts.map((t) => {
    if (t.includes(GUIDE)) return 'guide';
    if (t.includes(SHEET)) return 'sheet';
    if (t.includes(SCORES)) return 'scores';
    if (t.includes(DIPLOMA)) return 'diploma';
    if (cardsOn(t) > 0) return 'cards';
    return 'more';
  });
}

// The parts a whole kit of the quiz starts, in order: the guide, a sheet per
// team, a card page per `perPage` questions, the score table, a diploma per team.
export function expectedStarts(d, perPage = 8) {
  const questions = d.cats.reduce((n, c) => n + c.qs.length, 0);
  return ['guide', ...d.teams.map(() => 'sheet'), ...Array(Math.ceil(questions / perPage)).fill('cards'), 'scores',
    ...d.teams.map(() => 'diploma')];
}

// How many pixels of a page, rendered at `dpi`, lie within `tolerance` of each colour ("#rrggbb").
export function colourCounts(path, page, colours, { dpi = 20, tolerance = 8 } = {}) {
  const ppm = execFileSync('pdftoppm', ['-r', String(dpi), '-f', String(page), '-l', String(page), path], { maxBuffer: 64 << 20 });
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.toString('latin1', 0, 40));
  if (!header) throw new Error('pdftoppm gave no P6 picture');
  const pixels = ppm.subarray(header[0].length);
  const want = colours.map((c) => c.match(/[0-9a-f]{2}/gi).map((h) => parseInt(h, 16)));
  const counts = colours.map(() => 0);
  for (let i = 0; i + 2 < pixels.length; i += 3) {
    want.forEach(([r, g, b], k) => {
      if (Math.abs(pixels[i] - r) <= tolerance && Math.abs(pixels[i + 1] - g) <= tolerance && Math.abs(pixels[i + 2] - b) <= tolerance) counts[k]++;
    });
  }
  return { counts, total: pixels.length / 3 };
}

// Checks shared by both kinds of PDF: A4 pages, the credit on every page, the
// parts starting in order each on a page of its own, cards eight to a page
// and never split, each team on its own sheet and diploma page. A word
// processor lets a card row grow with its text, so where `cardsFit` is false
// the cards are only counted, at most eight to a page; the browser's kit gives
// a card too full for one row two rows (the quiz's `cardRows`). Returns the page texts
// and kinds for further checks.
export function assertKitOnPaper(assert, path, quiz, { cardsFit = true } = {}) {
  const { data: d, teamMark } = quiz;
  const cardsAPage = cardsFit ? 8 / quiz.cardRows : 8;
  const sizes = pdfPageSizes(path);
  assert.ok(sizes.length > 0);
  sizes.forEach((s, i) => assert.ok(isA4(s), `page ${i + 1} is ${s.join(' x ')} pts`));
  const texts = pdfPageTexts(path);
  assert.equal(texts.length, sizes.length);
  texts.forEach((t, i) => assert.ok(t.includes(CREDIT_START) && t.includes('Velmora'), `no credit on page ${i + 1}`));

  const kinds = pageKinds(texts);
  const oneCardRun = (list) => list.filter((k, i) => cardsFit || k !== 'cards' || list[i - 1] !== 'cards');
  assert.deepEqual(oneCardRun(kinds.filter((k) => k !== 'more')), oneCardRun(expectedStarts(d, cardsAPage)), kinds.join(' '));
  assert.equal(kinds[0], 'guide');

  // Cards: consecutive pages of eight, the last with the rest, nothing running over.
  const questions = d.cats.reduce((n, c) => n + c.qs.length, 0);
  const cardPages = kinds.flatMap((k, i) => (k === 'cards' ? [i] : []));
  const perPage = cardPages.map((i) => cardsOn(texts[i]));
  if (cardsFit) {
    assert.deepEqual(perPage, Array.from({ length: cardPages.length }, (_, i) => Math.min(cardsAPage, questions - cardsAPage * i)));
  } else {
    assert.equal(perPage.reduce((a, b) => a + b, 0), questions);
    assert.ok(perPage.every((n) => n <= 8), perPage.join(' '));
  }
  assert.ok(cardPages.every((p, i) => i === 0 || p === cardPages[i - 1] + 1), 'card pages are not consecutive');
  assert.equal(kinds[cardPages.at(-1) + 1], 'scores', 'the last card page is followed by the score table');

  // Each team's sheet starts a page with its name alone; each diploma is one page with its team alone.
  const teamsOn = (t) => d.teams.map((_, i) => i).filter((i) => t.includes(teamMark(i)));
  const sheetPages = kinds.flatMap((k, i) => (k === 'sheet' ? [i] : []));
  assert.deepEqual(sheetPages.map((i) => teamsOn(texts[i])), d.teams.map((_, i) => [i]));
  const diplomaPages = kinds.flatMap((k, i) => (k === 'diploma' ? [i] : []));
  assert.deepEqual(diplomaPages.map((i) => teamsOn(texts[i])), d.teams.map((_, i) => [i]));
  assert.equal(diplomaPages.at(-1), texts.length - 1, 'a diploma ran over its page');
  assert.ok(diplomaPages.every((p, i) => i === 0 || p === diplomaPages[i - 1] + 1), 'a diploma ran over its page');
  return { texts, kinds };
}

// The pictured quiz on paper: its pictures small in the guide beside their
// questions and answers, the questions' pictures on their cards, and none
// anywhere else (sizes as the fixture makes them).
export function assertPicturesInPlace(assert, path, quiz) {
  const { kinds } = assertKitOnPaper(assert, path, quiz);
  const images = pdfImages(path);
  const on = (kind) => picturesOfPart(images, kinds, kind);
  assert.deepEqual(on('guide').sort(), ['120x90', '16x8', '64x48']);
  assert.deepEqual(on('cards').sort(), ['120x90', '64x48']);
  assert.equal(Object.values(images).flat().length, 5, 'pictures only where the quiz puts them');
}

// The kit on paper as "/api/pdf" makes it with the real headless browser: a
// holiday quiz of the usual size and the fullest quiz the editor allows, all
// five parts, read back from the PDF with poppler's tools.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, writeFileSync, mkdtempSync, chmodSync, rmSync, mkdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp } from './harness.mjs';
import { loadCore } from '../core/load-core.mjs';
import { havePoppler, paperQuizzes, picturedQuiz, assertKitOnPaper, assertPicturesInPlace, colourCounts } from './kit-paper.mjs';
import { placeCards } from '../../web/kit/fit.js';

const Core = loadCore();
const haveChromium = existsSync('/usr/bin/chromium') && havePoppler;

describe('the kit as PDF', { skip: !haveChromium && 'chromium or poppler-utils missing' }, () => {
  let app;
  let dir;
  const quizzes = [...paperQuizzes(Core), picturedQuiz(Core)];
  const printed = {};

  before(async () => {
    // Root needs --no-sandbox, which the program never adds; window calls are dropped.
    dir = mkdtempSync(join(tmpdir(), 'zelfira-kitpdf-'));
    const wrapper = join(dir, 'browser');
    writeFileSync(wrapper, '#!/bin/sh\ncase " $* " in *" --headless=new "*) exec /usr/bin/chromium --no-sandbox "$@";; esac\nexit 0\n');
    chmodSync(wrapper, 0o755);
    app = await startApp({ browser: wrapper });
    for (const q of quizzes) {
      const r = await app.request('/api/pdf', {
        method: 'POST', body: JSON.stringify({ name: q.name, data: q.data, parts: [] }),
        headers: { 'Content-Type': 'application/json' }, timeout: 130_000,
      });
      assert.equal(r.status, 200, r.text);
      printed[q.name] = r.json().path;
    }
  });

  after(async () => {
    await app?.stop();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  for (const q of quizzes) {
    it(`${q.name} quiz: A4, the credit on every page, parts in order, eight cards a page, a page per team`, () => {
      assertKitOnPaper(assert, printed[q.name], q);
    });
  }

  it('the pictures: small in the guide beside their questions and answers, the questions\' on their cards', () => {
    assertPicturesInPlace(assert, printed.pictured, quizzes[2]);
  });

  it('right-to-left text comes out in reading order', () => {
    const { texts } = assertKitOnPaper(assert, printed.holiday, quizzes[0]);
    const all = texts.join('\n');
    for (const phrase of ['מי הנהיג את המרד נגד היוונים?', 'נס גדול היה פה', 'על השתתפות מצוינת בחידון חנוכה',
      'מדריך למנחה · כיתה ה׳', 'שאלה אחת מוסתרת בלוח', 'חג אורים שמח לכל הקבוצות!']) {
      assert.ok(all.includes(phrase), phrase);
    }
  });

  it('prints the design\'s colours: the header band, its title, the card pills, the diploma', () => {
    const path = printed.holiday;
    const { kinds } = assertKitOnPaper(assert, path, quizzes[0]);
    const { a, b, paper } = Core.THEMES.chanukah;
    const page = (kind) => kinds.indexOf(kind) + 1;
    const [band, title] = colourCounts(path, page('guide'), [b, a], { dpi: 30 }).counts;
    assert.ok(band > 2000, `header band: ${band} pixels of ${b}`);
    assert.ok(title > 40, `title: ${title} pixels of ${a}`);
    const [pills] = colourCounts(path, page('cards'), [a], { dpi: 30 }).counts;
    assert.ok(pills > 8 * 20, `pills: ${pills} pixels of ${a}`);
    const diploma = colourCounts(path, page('diploma'), [paper, a], { dpi: 30, tolerance: 3 });
    assert.ok(diploma.counts[0] > diploma.total / 2, `diploma: ${diploma.counts[0]} of ${diploma.total} pixels of ${paper}`);
    assert.ok(diploma.counts[1] > 1000, `diploma border: ${diploma.counts[1]} pixels of ${a}`);
  });

  // Each card and each diploma of the fullest quiz holds all its text inside its
  // box on paper: the text poppler finds within the box, less its frame and
  // padding, is the box's whole text, character for character (in any order:
  // the direction marks and runs come out as poppler puts them).
  it('the fullest quiz: every card and diploma keeps all its text inside its box', () => {
    const path = printed.full;
    const q = quizzes[1];
    const { kinds } = assertKitOnPaper(assert, path, q);
    const MM = 72 / 25.4;
    const PX = 0.75;
    const chars = (t) => [...t.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '')].sort().join('');
    const plain = (html) => html.replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
      .replace(/&#39;/g, "'").replace(/&amp;/g, '&');
    const within = (page, [x, y, w, h]) => execFileSync('pdftotext', ['-enc', 'UTF-8', '-f', String(page), '-l', String(page), '-r', '72',
      '-x', String(Math.floor(x)), '-y', String(Math.floor(y)), '-W', String(Math.ceil(w)), '-H', String(Math.ceil(h)), path, '-'], { encoding: 'utf8' });
    const body = Core.kitParts(q.data, ['cards', 'diplomas']).body;
    // A4 less its margins (13 mm, 16 mm at the foot): two columns of cards, rows of 64 mm, the first column on the right.
    const cards = [...body.matchAll(/<div class="card">(.*?)<\/div><\/div>(?=<div class="card">|\s*<\/div>|\s*$)/gs)].map((m) => plain(m[1]));
    const questions = q.data.cats.reduce((n, c) => n + c.qs.length, 0);
    assert.equal(cards.length, questions);
    const cardPages = kinds.flatMap((k, i) => (k === 'cards' ? [i + 1] : []));
    const out = [];
    placeCards(cards.map(() => q.cardRows)).forEach((p, i) => {
      const left = 13 + (1 - p.column) * 92;
      const box = [left * MM + (1.2 + 12) * PX, (13 + p.row * 64) * MM + (1.2 + 9) * PX, 92 * MM - 2 * (1.2 + 12) * PX, p.span * 64 * MM - (2.4 + 17) * PX];
      if (chars(within(cardPages[p.sheet], box)) !== chars(cards[i])) out.push(i);
    });
    assert.deepEqual(out, [], 'cards whose text is not all inside them');
    const diplomas = body.split('<div class="dip">').slice(1).map(plain);
    const diplomaPages = kinds.flatMap((k, i) => (k === 'diploma' ? [i + 1] : []));
    const inner = [35 * MM, 35 * MM, 140 * MM, 218 * MM];
    assert.deepEqual(diplomas.map((t, i) => chars(within(diplomaPages[i], inner)) === chars(t)), diplomas.map(() => true), 'diplomas');
    // The pages as pictures, for a look by eye.
    mkdirSync('build/screens', { recursive: true });
    for (const [what, page] of [['guide', 1], ['sheet', kinds.indexOf('sheet') + 1], ['cards', cardPages[0]], ['scores', kinds.indexOf('scores') + 1], ['diploma', diplomaPages[0]]]) {
      execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', '-f', String(page), '-l', String(page), path, `build/screens/kit-pdf-full-${what}`]);
    }
  });
});

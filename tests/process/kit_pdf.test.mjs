// The kit on paper as "/api/pdf" makes it with the real headless browser: a
// holiday quiz of the usual size and the fullest quiz the editor allows, all
// five parts, read back from the PDF with poppler's tools.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, writeFileSync, mkdtempSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp } from './harness.mjs';
import { loadCore } from '../core/load-core.mjs';
import { havePoppler, paperQuizzes, picturedQuiz, pdfImages, picturesOfPart, assertKitOnPaper, colourCounts } from './kit-paper.mjs';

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
    const { kinds } = assertKitOnPaper(assert, printed.pictured, quizzes[2]);
    const images = pdfImages(printed.pictured);
    const on = (kind) => picturesOfPart(images, kinds, kind);
    assert.deepEqual(on('guide').sort(), ['120x90', '16x8', '64x48']);
    assert.deepEqual(on('cards').sort(), ['120x90', '64x48']);
    assert.equal(Object.values(images).flat().length, 5, 'pictures only where the quiz puts them');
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
});

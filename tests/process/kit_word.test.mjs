// The kit as a Word document, end to end: the document model the editor
// builds goes to "/api/docx", the file it writes is opened by LibreOffice
// (headless, a profile of its own) and printed to PDF, and that PDF holds the
// same parts in the same order as the browser's kit, on A4 with the credit.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { tmpdir } from 'node:os';
import { join, basename } from 'node:path';
import { startApp } from './harness.mjs';
import { loadCore } from '../core/load-core.mjs';
import { havePoppler, paperQuizzes, picturedQuiz, assertKitOnPaper, assertPicturesInPlace, colourCounts, pdfPageTexts } from './kit-paper.mjs';

const Core = loadCore();
const haveOffice = existsSync('/usr/bin/soffice') && havePoppler;

describe('the kit as a Word document', { skip: !haveOffice && 'libreoffice or poppler-utils missing' }, () => {
  let app;
  let dir;
  const quizzes = [...paperQuizzes(Core), picturedQuiz(Core)];
  const printed = {};

  before(async () => {
    app = await startApp();
    dir = mkdtempSync(join(tmpdir(), 'zelfira-kitword-'));
    const files = [];
    for (const q of quizzes) {
      const r = await app.api('/api/docx', { name: q.name, doc: Core.kitDoc(q.data, []) });
      assert.equal(r.status, 200, r.text);
      files.push(r.json().path);
      printed[q.name] = join(dir, basename(r.json().path).replace(/\.docx$/, '.pdf'));
    }
    await promisify(execFile)('soffice', ['--headless', `-env:UserInstallation=file://${join(dir, 'profile')}`,
      '--convert-to', 'pdf', '--outdir', dir, ...files], { timeout: 300_000 });
  });

  after(async () => {
    await app?.stop();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  for (const q of quizzes) {
    // The full quiz's cards hold texts at their limits: their rows grow past a quarter page.
    const cardsFit = q.name !== 'full';
    it(`${q.name} quiz: A4, the credit on every page, parts in order, ${cardsFit ? 'eight' : 'up to eight'} cards a page, a page per team`, () => {
      assert.ok(existsSync(printed[q.name]), 'LibreOffice made no PDF');
      assertKitOnPaper(assert, printed[q.name], q, { cardsFit });
    });
  }

  it('the pictures in place: in the guide beside their questions and answers, the questions\' on their cards', () => {
    assertPicturesInPlace(assert, printed.pictured, quizzes[2]);
  });

  it('right-to-left text in reading order, and the guide\'s header row shaded in the design\'s ink', () => {
    const { texts } = assertKitOnPaper(assert, printed.holiday, quizzes[0]);
    const all = texts.join('\n');
    for (const phrase of ['מי הנהיג את המרד נגד היוונים?', 'נס גדול היה פה', 'על השתתפות מצוינת בחידון חנוכה',
      'מדריך למנחה · כיתה ה׳', 'שאלה אחת מוסתרת בלוח', 'חג אורים שמח לכל הקבוצות!']) {
      assert.ok(all.includes(phrase), phrase);
    }
    const [ink] = colourCounts(printed.holiday, 1, [Core.THEMES.chanukah.ink], { dpi: 30 }).counts;
    assert.ok(ink > 500, `${ink} pixels of the ink colour on the first page`);
  });

  // The options of the fullest quiz run over several lines in the guide and on the cards:
  // no line holds an option's letter alone, as a word processor breaks them.
  it('an option\'s letter stays on the line of its text', () => {
    const lines = pdfPageTexts(printed.full).join('\n').split('\n').map((l) => l.trim());
    // pdftotext writes a right-to-left line from its end: the letter comes out as ".ד".
    const letter = /\.[אבגד](\s|$)|(^|\s)[אבגד]\./;
    const found = lines.filter((l) => letter.test(l)).length;
    assert.ok(found >= 30, `the options are found on ${found} lines`);
    assert.deepEqual(lines.filter((l) => /^([אבגד]\.|\.[אבגד])$/.test(l)), []);
  });
});

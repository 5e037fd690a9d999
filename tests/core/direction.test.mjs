// Which way a quiz's text runs: its first strong character decides, and a text
// without one keeps the pages' right-to-left direction.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';

const Core = loadCore();

test('a text runs the way its first strong character does; without one, right to left', () => {
  const cases = [
    ['What color is the sky?', 'ltr'],
    ['מה צבע השמיים?', 'rtl'],
    ['השיר Yellow Submarine של הביטלס?', 'rtl'], // Hebrew with English inside
    ['DNA הוא חומר התורשה?', 'ltr'], // the first strong character is Latin
    ['כמה זה 7 × 8?', 'rtl'],
    ['1945', 'rtl'],
    ['1+2+3+4+5+6+7+8', 'rtl'],
    ['3 apples', 'ltr'],
    ['"Hello", she said', 'ltr'],
    ['(?) ״שלום״', 'rtl'],
    ['״Hi״', 'rtl'], // gershayim count as Hebrew
    ['\u200fabc', 'rtl'], // a right-to-left mark first
    ['\u200eשלום', 'ltr'], // a left-to-right mark first
    ['كم عمرك؟', 'rtl'],
    ['Привет', 'ltr'],
    ['', 'rtl'],
    ['   \n\t', 'rtl'],
    ['?!', 'rtl'],
  ];
  for (const [text, dir] of cases) assert.equal(Core.textDir(text), dir, JSON.stringify(text));
  assert.equal(Core.textDir(null), 'rtl');
});

test('a name inside a sentence is set apart by the isolate marks and nothing else', () => {
  assert.equal(Core.isolate('English Quiz.quiz'), '\u2068English Quiz.quiz\u2069');
  assert.equal(Core.EDITOR.remove('Team A'), 'מחיקת \u2068Team A\u2069');
  assert.equal(Core.EDITOR.fileSaved('Quizzes'), 'קובץ החידון נשמר בתיקייה "\u2068Quizzes\u2069". אפשר לשלוח אותו למארגן אחר.');
});

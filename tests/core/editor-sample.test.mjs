// The ready-made Hanukkah quiz: the rows and places it must have, complete, and
// already in the form normalisation gives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import { sample } from '../../web/editor/sample.js';

const Core = { ...loadCore(), sample };

const CATS = ['סיפור הנס', 'הלכות ההדלקה', 'מנהגים ומאכלים', 'מספרים בחג', 'גיבורי החג'];
// [category, question] of the multiple-choice questions with their correct option, and of the notes.
const CHOICE = { '0-0': 0, '1-3': 0, '3-1': 1, '4-3': 1 };
const NOTES = ['1-2', '1-4', '2-1', '2-2', '3-1', '3-2', '3-4', '4-3'];

test('the sample quiz: settings, teams, five categories of five questions', () => {
  const d = Core.sample();
  assert.deepEqual({ ...d, teams: undefined, cats: undefined }, {
    v: 1, kind: 'quiz', title: 'החידון הגדול של חנוכה', audience: 'לכל המשפחה', theme: 'chanukah', mode: 'board',
    seconds: 30, negative: false, double: true, step: 100, finalMsg: 'חנוכה שמח! כל הכבוד לכל הקבוצות',
    teams: undefined, cats: undefined,
  });
  assert.deepEqual(d.teams, [
    { name: 'המכבים', color: Core.TEAM_COLORS[0] },
    { name: 'החשמונאים', color: Core.TEAM_COLORS[1] },
    { name: 'פך השמן', color: Core.TEAM_COLORS[3] },
  ]);
  assert.deepEqual(d.cats.map((c) => c.name), CATS);
  assert.ok(d.cats.every((c) => c.qs.length === 5));
  assert.equal(Core.summary(d), '5 קטגוריות · 25 שאלות · 3 קבוצות');
});

test('the sample quiz: question forms, notes and the given rows', () => {
  const d = Core.sample();
  d.cats.forEach((c, ci) => c.qs.forEach((x, qi) => {
    const key = ci + '-' + qi;
    assert.equal(x.pts, 0, key);
    assert.equal(x.note !== '', NOTES.includes(key), `note of ${key}`);
    assert.ok(x.q.trim() && x.a.trim(), key);
    if (key in CHOICE) {
      assert.equal(x.type, 'choice', key);
      assert.equal(x.correct, CHOICE[key], key);
      assert.ok(x.opts.every((o) => o.trim() !== ''), key);
      assert.equal(x.a, x.opts[x.correct], key);
    } else {
      assert.equal(x.type, 'open', key);
      assert.deepEqual([x.opts, x.correct], [['', '', '', ''], 0], key);
    }
  }));
  const find = (ci, q) => d.cats[ci].qs.find((x) => x.q === q);
  assert.deepEqual(find(0, 'מי היה המלך היווני שגזר גזירות על עם ישראל בימי חנוכה?').opts, ['אנטיוכוס', 'אחשוורוש', 'נבוכדנצר', 'פרעה']);
  assert.equal(d.cats[0].qs[0].q, 'מי היה המלך היווני שגזר גזירות על עם ישראל בימי חנוכה?');
  assert.deepEqual([find(0, 'באיזו עיר התחילו מתתיהו ובניו את המרד?').a, find(0, 'באיזו עיר התחילו מתתיהו ובניו את המרד?').note], ['מודיעין', '']);
  const dreidel = find(2, 'אילו אותיות כתובות על הסביבון בארץ ישראל?');
  assert.deepEqual([dreidel.a, dreidel.note], ['נ ג ה פ', 'נס גדול היה פה']);
  const candles = d.cats[3].qs[1];
  assert.deepEqual([candles.q, candles.opts, candles.correct, candles.note],
    ['כמה נרות מדליקים בכל ימי החג יחד, בלי השמשים?', ['32', '36', '40', '44'], 1, '1+2+3+4+5+6+7+8']);
});

test('the sample quiz is complete, normalised, and new on every call', () => {
  const d = Core.sample();
  assert.deepEqual(Core.problems(d), { list: [], places: [], marks: {}, count: 25 });
  assert.deepEqual(Core.normalize(d), d);
  assert.deepEqual(Object.keys(Core.normalize(d)), Object.keys(d));
  d.cats[0].qs[0].opts[0] = 'x';
  d.teams.pop();
  assert.equal(Core.sample().cats[0].qs[0].opts[0], 'אנטיוכוס');
  assert.equal(Core.sample().teams.length, 3);
});

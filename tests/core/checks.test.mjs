// What the editor and the game read off a quiz: problems, clean copies, points and the summary line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';

const Core = loadCore();
const CAT = 'קטגוריה ';
const NO_Q = 'חסרה השאלה';
const FEW_OPTS = 'בשאלה אמריקאית צריך לפחות שתי אפשרויות';
const EMPTY_CORRECT = 'התשובה הנכונה שסימנתם ריקה';
const NO_A = 'חסרה התשובה';
// A name inside a sentence is set apart, so that its own direction keeps to itself.
const iso = (s) => '\u2068' + s + '\u2069';

const open = (q, a) => ({ q, a });
const choice = (q, opts, correct) => ({ q, type: 'choice', opts, correct });

test('problems of the blank quiz: no name, then each of the nine questions lacks its text', () => {
  const p = Core.problems(Core.blank());
  const expected = ['לחידון אין שם.'];
  const places = [{ title: true }];
  const marks = {};
  for (let c = 0; c < 3; c++) {
    for (let q = 0; q < 3; q++) {
      expected.push(`"${iso(CAT + (c + 1))}", שאלה ${q + 1}: ${NO_Q}.`);
      places.push({ cat: c, q });
      marks[`${c}-${q}`] = NO_Q;
    }
  }
  assert.deepEqual(p, { list: expected, places, marks, count: 9 });
});

test('problems name each missing piece, first reason only, in order', () => {
  const d = Core.normalize({
    title: '  Quiz  ',
    cats: [
      { name: '', qs: [] },
      { name: 'Sport', qs: [
        open('Who?', 'Me'),
        open('  ', ''),
        choice('Pick', ['only', '', ' ', ''], 0),
        choice('Pick', ['one', 'two', '  ', ''], 2),
        choice('Pick', ['one', 'two', '', ''], 1),
        open('Why?', ' \t'),
        choice('', ['', '', '', ''], 0),
      ] },
      { name: '   ', qs: [open('Q', 'A')] },
      { name: '', qs: [open('Q', '')] },
    ],
  });
  const p = Core.problems(d);
  assert.deepEqual(p.list, [
    'לקטגוריה 1 אין שם.',
    `בקטגוריה "${iso(1)}" אין שאלות.`,
    `"${iso('Sport')}", שאלה 2: ${NO_Q}.`,
    `"${iso('Sport')}", שאלה 3: ${FEW_OPTS}.`,
    `"${iso('Sport')}", שאלה 4: ${EMPTY_CORRECT}.`,
    `"${iso('Sport')}", שאלה 6: ${NO_A}.`,
    `"${iso('Sport')}", שאלה 7: ${NO_Q}.`,
    'לקטגוריה 3 אין שם.',
    'לקטגוריה 4 אין שם.',
    `"${iso(CAT + 4)}", שאלה 1: ${NO_A}.`,
  ]);
  // Each line with the place it points at, so that nothing need read the wording to find it.
  assert.deepEqual(p.places, [{ cat: 0 }, { cat: 0 }, { cat: 1, q: 1 }, { cat: 1, q: 2 }, { cat: 1, q: 3 }, { cat: 1, q: 5 }, { cat: 1, q: 6 },
    { cat: 2 }, { cat: 3 }, { cat: 3, q: 0 }]);
  assert.deepEqual(p.marks, { '1-1': NO_Q, '1-2': FEW_OPTS, '1-3': EMPTY_CORRECT, '1-5': NO_A, '1-6': NO_Q, '3-0': NO_A });
  assert.equal(p.count, 9);
});

test('problems of a quiz without questions say so last', () => {
  const p = Core.problems(Core.normalize({ title: 'T', cats: [{ name: 'A' }, { name: 'B', qs: [] }] }));
  assert.deepEqual(p, { list: [`בקטגוריה "${iso('A')}" אין שאלות.`, `בקטגוריה "${iso('B')}" אין שאלות.`, 'אין עדיין שאלות.'], places: [{ cat: 0 }, { cat: 1 }, {}],
    marks: {}, count: 0 });
  const complete = Core.normalize({ title: 'T', cats: [{ name: 'A', qs: [open('Q', 'A'), choice('C', ['x', 'y'], 1)] }] });
  assert.deepEqual(Core.problems(complete), { list: [], places: [], marks: {}, count: 2 });
});

test('clean keeps only questions with text and categories that still have some', () => {
  const input = {
    title: 'T', _summary: 'old', _app: 'VelmoraQuiz',
    cats: [
      { name: 'A', qs: [open('', 'lost'), open(' Q1 ', ''), open(' \n ', 'x')] },
      { name: 'B', qs: [open('', 'a'), open('  ', 'b')] },
      { name: 'C', qs: [choice('Q2', ['y', 'z'], 1)] },
    ],
  };
  const before = JSON.stringify(input);
  const c = Core.clean(input);
  assert.equal(JSON.stringify(input), before);
  assert.equal(c.title, 'T');
  assert.equal('_summary' in c || '_app' in c, false);
  assert.deepEqual(c.cats.map((k) => [k.name, k.qs.map((x) => x.q)]), [['A', [' Q1 ']], ['C', ['Q2']]]);
  assert.equal(c.cats[1].qs[0].a, 'z');

  assert.deepEqual(Core.clean(Core.blank()).cats, []);
  assert.deepEqual(Core.clean(undefined).cats, []);
  const cyclic = { title: 'loop', cats: [{ qs: [{ q: 'Q' }] }] };
  cyclic.self = cyclic;
  assert.equal(Core.clean(cyclic).cats[0].qs[0].q, 'Q');
});

test('points: fixed points win, else the row times the step', () => {
  const d = Core.normalize({ step: 50 });
  const cases = [[2, { pts: 0 }, 150], [0, { pts: 0 }, 50], [9, { pts: 0 }, 500], [0, { pts: 70 }, 70], [7, { pts: 70 }, 70], [3, undefined, 200]];
  for (const [row, x, want] of cases) assert.equal(Core.points(d, row, x), want, `row ${row} ${JSON.stringify(x)}`);
});

test('isChoice only for the multiple-choice type', () => {
  for (const [x, want] of [[{ type: 'choice' }, true], [{ type: 'open' }, false], [{ type: 'Choice' }, false], [{}, false], [null, false]]) {
    assert.equal(Core.isChoice(x), want);
  }
});

test('summary counts categories, questions and teams, always with the plural words', () => {
  const five = Array.from({ length: 5 }, () => ({ qs: Array.from({ length: 5 }, () => ({})) }));
  assert.equal(Core.summary(Core.normalize({ cats: five, teams: [{}, {}, {}] })), '5 קטגוריות · 25 שאלות · 3 קבוצות');
  assert.equal(Core.summary(Core.normalize({ cats: [{ qs: [{}] }] })), '1 קטגוריות · 1 שאלות · 2 קבוצות');
  assert.equal(Core.summary(Core.clean(Core.blank())), '0 קטגוריות · 0 שאלות · 2 קבוצות');
});

test('a quiz title and a category label: one rule for every page and file', () => {
  for (const [title, shown] of [['', 'חידון'], ['   ', 'חידון'], [' \t', 'חידון'], ['  חג  ', 'חג'], ['חג', 'חג']]) {
    const d = Core.normalize({ title, cats: [{ name: title, qs: [open('Q', '')] }] });
    assert.equal(Core.quizTitle(d), shown, JSON.stringify(title));
    assert.equal(Core.kitParts(d).title, shown, 'the kit: ' + JSON.stringify(title));
    assert.equal(Core.kitDoc(d).title, shown, 'the Word document: ' + JSON.stringify(title));
    const label = title.trim() === '' ? CAT + 1 : title;
    assert.equal(Core.catLabel(d.cats[0], 0), label);
    assert.equal(Core.problems(d).list.at(-1), `"${iso(label)}", שאלה 1: ${NO_A}.`);
    const empty = Core.normalize({ title, cats: [{ name: title, qs: [] }] });
    assert.equal(Core.problems(empty).list.at(-2), `בקטגוריה "${iso(title.trim() === '' ? 1 : title)}" אין שאלות.`);
  }
});

// Every edit of a quiz as a table: the quiz before, the action, the quiz after.
// Each case also runs on a frozen input, so an edit that changed the quiz it
// was given would throw; an edit that cannot be done gives the same quiz back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import { EDIT_TYPES, typedPoints } from '../../web/core/edit.js';
import { PNG, JPEG } from './pictures.mjs';

const Core = loadCore();
const question = (q, more = {}) => ({ ...Core.blankQuestion(), q, a: q ? 'A ' + q : '', ...more });
const category = (name, n, prefix = name) => ({ name, qs: Array.from({ length: n }, (_, i) => question(`${prefix}${i + 1}`)) });
const team = (name, color) => ({ name, color });
const quiz = (more = {}) => ({ ...Core.blank(), title: 'T', cats: [category('a', 2), category('b', 1)], ...more });
const teams = (n) => Array.from({ length: n }, (_, i) => team('t' + i, Core.TEAM_COLORS[i]));

function deepFreeze(o) {
  if (o && typeof o === 'object' && !Object.isFrozen(o)) {
    Object.freeze(o);
    for (const v of Object.values(o)) deepFreeze(v);
  }
  return o;
}

const texts = (d) => d.cats.map((c) => c.name + ':' + c.qs.map((x) => x.q).join(','));
const same = Symbol('the same quiz');

// [name, quiz before, action, expected: a function of the result to check, or `same`]
const CASES = [
  ['load normalises what comes from outside', quiz(), { type: 'load', data: { title: 7, seconds: '45', cats: 'x', extra: 1 } },
    (d) => assert.deepEqual(d, { ...Core.normalize({}), title: '7', seconds: 45 })],
  ['load of nothing is the blank quiz', quiz(), { type: 'load', data: null }, (d) => assert.deepEqual(d, Core.blank())],

  ['set a text of the form', quiz(), { type: 'set', key: 'title', value: '  new ' }, (d) => assert.equal(d.title, '  new ')],
  ['set the time, the step, a switch, the form, the design', quiz(), { type: 'set', key: 'step', value: 50 }, (d) => assert.equal(d.step, 50)],
  ['set a flag', quiz(), { type: 'set', key: 'negative', value: true }, (d) => assert.equal(d.negative, true)],
  ['set the value it has already', quiz(), { type: 'set', key: 'mode', value: 'board' }, same],
  ['set a member that is no setting', quiz(), { type: 'set', key: 'cats', value: [] }, same],

  ['add a team: the next number and the first colour no team has', quiz({ teams: [team('x', '#E94F4F'), team('y', '#2bb673')] }), { type: 'addTeam' },
    (d) => assert.deepEqual(d.teams[2], { name: 'קבוצה 3', color: '#2f7fe8' })],
  ['add a team when every colour is taken: the first colour', quiz({ teams: Core.TEAM_COLORS.slice(0, 7).map((c, i) => team('t' + i, c)) }),
    { type: 'addTeam' }, (d) => assert.deepEqual(d.teams[7], { name: 'קבוצה 8', color: Core.TEAM_COLORS[7] })],
  ['add a ninth team', quiz({ teams: teams(8) }), { type: 'addTeam' }, same],
  ['rename a team', quiz(), { type: 'renameTeam', i: 1, name: 'הכוכבים' }, (d) => assert.equal(d.teams[1].name, 'הכוכבים')],
  ['recolour a team', quiz(), { type: 'recolorTeam', i: 0, color: '#123456' }, (d) => assert.deepEqual(d.teams[0], team('קבוצה 1', '#123456'))],
  ['rename a team that is not there', quiz(), { type: 'renameTeam', i: 2, name: 'x' }, same],
  ['delete a team', quiz({ teams: teams(3) }), { type: 'deleteTeam', i: 1 }, (d) => assert.deepEqual(d.teams.map((t) => t.name), ['t0', 't2'])],
  ['delete one of two teams', quiz(), { type: 'deleteTeam', i: 0 }, same],
  ['restore a team at its place', quiz({ teams: teams(2) }), { type: 'restoreTeam', at: 1, team: team('back', '#000000') },
    (d) => assert.deepEqual(d.teams.map((t) => t.name), ['t0', 'back', 't1'])],
  ['restore a team beyond the end: last', quiz({ teams: teams(2) }), { type: 'restoreTeam', at: 5, team: team('back', '#000000') },
    (d) => assert.deepEqual(d.teams.map((t) => t.name), ['t0', 't1', 'back'])],
  ['restore a team into eight', quiz({ teams: teams(8) }), { type: 'restoreTeam', at: 0, team: team('back', '#000000') }, same],

  ['add a category: no name, three blank questions', quiz(), { type: 'addCat' },
    (d) => assert.deepEqual(d.cats[2], { name: '', qs: [Core.blankQuestion(), Core.blankQuestion(), Core.blankQuestion()] })],
  ['add a seventh category', quiz({ cats: Array.from({ length: 6 }, (_, i) => category('c' + i, 1)) }), { type: 'addCat' }, same],
  ['rename a category', quiz(), { type: 'renameCat', ci: 1, name: 'חדש' }, (d) => assert.deepEqual(texts(d), ['a:a1,a2', 'חדש:b1'])],
  ['move a category towards the start', quiz(), { type: 'moveCat', ci: 1, d: 1 }, (d) => assert.deepEqual(texts(d), ['b:b1', 'a:a1,a2'])],
  ['move a category towards the end', quiz(), { type: 'moveCat', ci: 0, d: -1 }, (d) => assert.deepEqual(texts(d), ['b:b1', 'a:a1,a2'])],
  ['move the first category towards the start', quiz(), { type: 'moveCat', ci: 0, d: 1 }, same],
  ['move the last category towards the end', quiz(), { type: 'moveCat', ci: 1, d: -1 }, same],
  ['delete a category', quiz(), { type: 'deleteCat', ci: 0 }, (d) => assert.deepEqual(texts(d), ['b:b1'])],
  ['delete the only category', quiz({ cats: [category('a', 1)] }), { type: 'deleteCat', ci: 0 }, same],
  ['restore a category at its place', quiz(), { type: 'restoreCat', at: 1, cat: category('r', 1) },
    (d) => assert.deepEqual(texts(d), ['a:a1,a2', 'r:r1', 'b:b1'])],
  ['restore a category into six', quiz({ cats: Array.from({ length: 6 }, (_, i) => category('c' + i, 1)) }),
    { type: 'restoreCat', at: 0, cat: category('r', 1) }, same],

  ['add a question', quiz(), { type: 'addQuestion', ci: 1 }, (d) => assert.deepEqual(d.cats[1].qs[1], Core.blankQuestion())],
  ['add an eleventh question', quiz({ cats: [category('a', 10)] }), { type: 'addQuestion', ci: 0 }, same],
  ['add a question to a category that is not there', quiz(), { type: 'addQuestion', ci: 2 }, same],
  ['type a question text', quiz(), { type: 'editQuestion', ci: 0, qi: 1, field: 'q', value: 'new?' },
    (d) => assert.deepEqual(texts(d), ['a:a1,new?', 'b:b1'])],
  ['type an answer and a note', quiz(), { type: 'editQuestion', ci: 1, qi: 0, field: 'note', value: 'why' }, (d) => assert.equal(d.cats[1].qs[0].note, 'why')],
  ['type points', quiz(), { type: 'editQuestion', ci: 0, qi: 0, field: 'pts', value: '350 points' }, (d) => assert.equal(d.cats[0].qs[0].pts, 350)],
  ['empty the points: automatic', quiz({ cats: [{ name: 'a', qs: [question('x', { pts: 70 })] }] }),
    { type: 'editQuestion', ci: 0, qi: 0, field: 'pts', value: '' }, (d) => assert.equal(d.cats[0].qs[0].pts, 0)],
  ['type the correct option: the answer follows', quiz({ cats: [{ name: 'a', qs: [question('x', { type: 'choice', correct: 1 })] }] }),
    { type: 'editQuestion', ci: 0, qi: 0, field: 'opt', k: 1, value: 'q2' },
    (d) => assert.deepEqual([d.cats[0].qs[0].opts, d.cats[0].qs[0].a], [['', 'q2', '', ''], 'q2'])],
  ['type another option: the answer stays', quiz({ cats: [{ name: 'a', qs: [question('x', { type: 'choice', correct: 1, a: 'b' })] }] }),
    { type: 'editQuestion', ci: 0, qi: 0, field: 'opt', k: 0, value: 'p2' },
    (d) => assert.deepEqual([d.cats[0].qs[0].opts, d.cats[0].qs[0].a], [['p2', '', '', ''], 'b'])],
  ['choose the correct option', quiz({ cats: [{ name: 'a', qs: [question('x', { type: 'choice', opts: ['p', 'q', 'r', ''] })] }] }),
    { type: 'editQuestion', ci: 0, qi: 0, field: 'correct', value: 2 }, (d) => assert.deepEqual([d.cats[0].qs[0].correct, d.cats[0].qs[0].a], [2, 'r'])],
  ['type into a question that is not there', quiz(), { type: 'editQuestion', ci: 1, qi: 4, field: 'q', value: 'x' }, same],
  ['type into no field', quiz(), { type: 'editQuestion', ci: 0, qi: 0, field: 'type', value: 'choice' }, same],

  ['put a picture to a question', quiz(), { type: 'setPicture', ci: 0, qi: 1, which: 'img', value: PNG },
    (d) => assert.deepEqual([d.cats[0].qs[1].img, d.cats[0].qs[0].img], [PNG, undefined])],
  ['put the question\'s picture beside the answer\'s: the question\'s comes first',
    quiz({ cats: [{ name: 'a', qs: [question('x', { aimg: JPEG })] }] }), { type: 'setPicture', ci: 0, qi: 0, which: 'img', value: PNG },
    (d) => assert.deepEqual(Object.keys(d.cats[0].qs[0]).slice(-2), ['img', 'aimg'])],
  ['replace a picture', quiz({ cats: [{ name: 'a', qs: [question('x', { img: PNG })] }] }),
    { type: 'setPicture', ci: 0, qi: 0, which: 'img', value: JPEG }, (d) => assert.equal(d.cats[0].qs[0].img, JPEG)],
  ['take the answer\'s picture away: no member left', quiz({ cats: [{ name: 'a', qs: [question('x', { img: PNG, aimg: JPEG })] }] }),
    { type: 'setPicture', ci: 0, qi: 0, which: 'aimg', value: null },
    (d) => assert.deepEqual([d.cats[0].qs[0].img, 'aimg' in d.cats[0].qs[0]], [PNG, false])],
  ['take away a picture that is not there', quiz(), { type: 'setPicture', ci: 0, qi: 0, which: 'img', value: '' }, same],
  ['put what is no picture', quiz(), { type: 'setPicture', ci: 0, qi: 0, which: 'img', value: 'data:image/svg+xml,<svg/>' }, same],
  ['put the picture it has', quiz({ cats: [{ name: 'a', qs: [question('x', { img: PNG })] }] }),
    { type: 'setPicture', ci: 0, qi: 0, which: 'img', value: PNG }, same],
  ['put a picture into a member that holds none', quiz(), { type: 'setPicture', ci: 0, qi: 0, which: 'note', value: PNG }, same],
  ['put a picture to a question that is not there', quiz(), { type: 'setPicture', ci: 1, qi: 3, which: 'img', value: PNG }, same],
  ['undo an addition while the picture is there', quiz({ cats: [{ name: 'a', qs: [question('x', { img: PNG })] }] }),
    { type: 'setPicture', ci: 0, qi: 0, which: 'img', value: null, was: PNG }, (d) => assert.ok(!('img' in d.cats[0].qs[0]))],
  ['undo an addition after another picture came in its place', quiz({ cats: [{ name: 'a', qs: [question('x', { img: JPEG })] }] }),
    { type: 'setPicture', ci: 0, qi: 0, which: 'img', value: null, was: PNG }, same],
  ['undo a removal', quiz(), { type: 'setPicture', ci: 0, qi: 0, which: 'aimg', value: PNG, was: undefined },
    (d) => assert.equal(d.cats[0].qs[0].aimg, PNG)],
  ['undo a removal after a picture came in', quiz({ cats: [{ name: 'a', qs: [question('x', { aimg: JPEG })] }] }),
    { type: 'setPicture', ci: 0, qi: 0, which: 'aimg', value: PNG, was: undefined }, same],

  ['switch to choice: the answer becomes option א', quiz({ cats: [{ name: 'a', qs: [question('x', { a: 'ירושלים', correct: 2 })] }] }),
    { type: 'switchType', ci: 0, qi: 0, to: 'choice' },
    (d) => assert.deepEqual(d.cats[0].qs[0], { ...question('x'), a: 'ירושלים', type: 'choice', opts: ['ירושלים', '', '', ''], correct: 0 })],
  ['switch to choice with options written: they stay', quiz({ cats: [{ name: 'a', qs: [question('x', { a: 'y', opts: ['', 'o', '', ''], correct: 1 })] }] }),
    { type: 'switchType', ci: 0, qi: 0, to: 'choice' }, (d) => assert.deepEqual([d.cats[0].qs[0].opts, d.cats[0].qs[0].correct], [['', 'o', '', ''], 1])],
  ['switch to open with a blank answer: the correct option comes over', quiz({ cats: [{ name: 'a', qs: [question('x', { a: ' ', type: 'choice', opts: ['p', 'q', '', ''], correct: 1 })] }] }),
    { type: 'switchType', ci: 0, qi: 0, to: 'open' }, (d) => assert.deepEqual([d.cats[0].qs[0].type, d.cats[0].qs[0].a], ['open', 'q'])],
  ['switch to the type it has', quiz(), { type: 'switchType', ci: 0, qi: 0, to: 'open' }, same],

  ['move a question down', quiz(), { type: 'moveQuestion', ci: 0, qi: 0, d: 1 }, (d) => assert.deepEqual(texts(d), ['a:a2,a1', 'b:b1'])],
  ['move a question up', quiz(), { type: 'moveQuestion', ci: 0, qi: 1, d: -1 }, (d) => assert.deepEqual(texts(d), ['a:a2,a1', 'b:b1'])],
  ['move the first question up', quiz(), { type: 'moveQuestion', ci: 0, qi: 0, d: -1 }, same],
  ['move the last question down', quiz(), { type: 'moveQuestion', ci: 0, qi: 1, d: 1 }, same],
  ['copy a question: right after it, a copy of its own', quiz(), { type: 'copyQuestion', ci: 0, qi: 0 }, (d) => {
    assert.deepEqual(texts(d), ['a:a1,a1,a2', 'b:b1']);
    assert.notEqual(d.cats[0].qs[1].opts, d.cats[0].qs[0].opts);
  }],
  ['copy in a full category', quiz({ cats: [category('a', 10)] }), { type: 'copyQuestion', ci: 0, qi: 3 }, same],
  ['delete a question', quiz(), { type: 'deleteQuestion', ci: 0, qi: 0 }, (d) => assert.deepEqual(texts(d), ['a:a2', 'b:b1'])],
  ['delete the last question of a category: it stays, empty', quiz(), { type: 'deleteQuestion', ci: 1, qi: 0 }, (d) => assert.deepEqual(texts(d), ['a:a1,a2', 'b:'])],
  ['delete a question that is not there', quiz(), { type: 'deleteQuestion', ci: 1, qi: 1 }, same],
  ['restore a question at its place', quiz(), { type: 'restoreQuestion', ci: 0, at: 1, question: question('r') },
    (d) => assert.deepEqual(texts(d), ['a:a1,r,a2', 'b:b1'])],
  ['restore a question beyond the end: last', quiz(), { type: 'restoreQuestion', ci: 1, at: 3, question: question('r') },
    (d) => assert.deepEqual(texts(d), ['a:a1,a2', 'b:b1,r'])],
  ['restore a question into a full category', quiz({ cats: [category('a', 10)] }), { type: 'restoreQuestion', ci: 0, at: 0, question: question('r') }, same],

  ['paste into the room of the category', quiz(), { type: 'paste', ci: 1, questions: category('p', 3).qs },
    (d) => assert.deepEqual(texts(d), ['a:a1,a2', 'b:b1,p1,p2,p3'])],
  ['paste 25 in place of two questions: 10, then new categories of 10 and 5', quiz(), { type: 'paste', ci: 0, replace: true, questions: category('p', 25).qs },
    (d) => assert.deepEqual(d.cats.map((c) => [c.name, c.qs.length, c.qs[0].q]), [['a', 10, 'p1'], ['b', 1, 'b1'], ['', 10, 'p11'], ['', 5, 'p21']])],
  ['paste 25 beside three: 7 there, then 10 and 8', quiz({ cats: [category('a', 3)] }), { type: 'paste', ci: 0, questions: category('p', 25).qs },
    (d) => assert.deepEqual(d.cats.map((c) => c.qs.length), [10, 10, 8])],
  ['paste into a full quiz of six full categories', quiz({ cats: Array.from({ length: 6 }, (_, i) => category('c' + i, 10)) }),
    { type: 'paste', ci: 2, questions: category('p', 3).qs }, (d) => assert.deepEqual(d.cats.map((c) => c.qs.length), [10, 10, 10, 10, 10, 10])],
  ['paste nothing', quiz(), { type: 'paste', ci: 0, replace: true, questions: [] }, same],
  ['paste beyond six categories: the rest is left out', quiz({ cats: Array.from({ length: 5 }, (_, i) => category('c' + i, 10)) }),
    { type: 'paste', ci: 0, questions: category('p', 25).qs }, (d) => assert.deepEqual(d.cats.map((c) => c.qs.length), [10, 10, 10, 10, 10, 10])],
];

test('every edit, case by case, on frozen input', () => {
  for (const [name, before, action, expected] of CASES) {
    const input = deepFreeze(structuredClone(before));
    const snapshot = structuredClone(input);
    const after = Core.edit(input, deepFreeze(structuredClone(action)));
    assert.deepEqual(input, snapshot, name + ': the input is as it was');
    if (expected === same) {
      assert.equal(after, input, name + ': nothing to change gives the same quiz');
      continue;
    }
    assert.notEqual(after, input, name + ': a new quiz');
    expected(after);
  }
});

test('the table holds every edit', () => {
  assert.deepEqual([...new Set(CASES.map((c) => c[2].type))].sort(), [...EDIT_TYPES].sort());
  assert.throws(() => Core.edit(quiz(), { type: 'toString' }), /no edit named toString/);
});

test('an edit shares what it left alone', () => {
  const before = quiz();
  const after = Core.edit(before, { type: 'editQuestion', ci: 0, qi: 0, field: 'q', value: 'x' });
  assert.equal(after.cats[1], before.cats[1]);
  assert.equal(after.cats[0].qs[1], before.cats[0].qs[1]);
  assert.equal(after.teams, before.teams);
});

test('points as typed: the whole number at the start, or automatic', () => {
  for (const [text, pts] of [['', 0], ['abc', 0], ['-5', 0], ['0', 0], ['12.9', 12], [' 45 נקודות', 45], ['10000', 10000]]) {
    assert.equal(typedPoints(text), pts, text);
  }
});

test('quick paste reads tabs, bars and points, and skips what makes no question', () => {
  const qs = Core.parsePaste('שאלה\tתשובה\t200\r\nשאלה | תשובה\n  \n| רק תשובה\nלבד\nא\tב\t0\nג|ד|-3\nה\tו\tabc\nז\t\tח\n\tריק\nט|י|150 נק');
  assert.deepEqual(qs.map((x) => [x.q, x.a, x.pts, x.type]), [
    ['שאלה', 'תשובה', 200, 'open'], ['שאלה', 'תשובה', 0, 'open'], ['לבד', '', 0, 'open'], ['א', 'ב', 0, 'open'],
    ['ג', 'ד', 0, 'open'], ['ה', 'ו', 0, 'open'], ['ז', '', 0, 'open'], ['ט', 'י', 150, 'open'],
  ]);
  assert.deepEqual(Core.parsePaste(''), []);
});

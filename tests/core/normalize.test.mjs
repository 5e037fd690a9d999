// The quiz data object: blank values and the rules by which any input becomes a complete quiz.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { loadCore, coreSource } from './load-core.mjs';

const Core = loadCore();
const TEAM = 'קבוצה ';
const CAT = 'קטגוריה ';
const FINAL = 'כל הכבוד לכל הקבוצות!';

const QUIZ_KEYS = ['v', 'kind', 'title', 'audience', 'theme', 'mode', 'seconds', 'negative', 'double', 'step', 'finalMsg', 'teams', 'cats'];
const QUESTION_KEYS = ['q', 'a', 'opts', 'correct', 'type', 'pts', 'note'];

const question = (x) => Core.normalize({ cats: [{ qs: [x] }] }).cats[0].qs[0];
const teamsOf = (teams) => Core.normalize({ teams }).teams;

// Everything a normalised quiz promises, checked without trusting the code that made it.
function assertQuiz(d) {
  assert.deepEqual(Object.keys(d), QUIZ_KEYS);
  assert.equal(d.v, 1);
  assert.equal(d.kind, 'quiz');
  for (const [k, max] of [['title', 90], ['audience', 90], ['finalMsg', 300]]) {
    assert.ok(typeof d[k] === 'string' && d[k].length <= max, k);
  }
  assert.ok(Object.hasOwn(Core.THEMES, d.theme));
  assert.ok(d.mode === 'board' || d.mode === 'line');
  assert.ok(Number.isInteger(d.seconds) && d.seconds >= 0 && d.seconds <= 300);
  assert.ok(Number.isInteger(d.step) && d.step >= 1 && d.step <= 1000);
  assert.equal(typeof d.negative, 'boolean');
  assert.equal(typeof d.double, 'boolean');
  assert.ok(d.teams.length >= 2 && d.teams.length <= 8);
  for (const t of d.teams) {
    assert.deepEqual(Object.keys(t), ['name', 'color']);
    assert.ok(typeof t.name === 'string' && t.name.length > 0 && t.name.length <= 40);
    assert.match(t.color, /^#[0-9a-fA-F]{6}$/);
  }
  assert.ok(d.cats.length >= 1 && d.cats.length <= 6);
  for (const c of d.cats) {
    assert.deepEqual(Object.keys(c), ['name', 'qs']);
    assert.ok(typeof c.name === 'string' && c.name.length <= 40);
    assert.ok(Array.isArray(c.qs) && c.qs.length <= 10);
    for (const x of c.qs) {
      assert.deepEqual(Object.keys(x), QUESTION_KEYS);
      assert.ok(x.q.length <= 600 && x.a.length <= 300 && x.note.length <= 400);
      assert.equal(x.opts.length, 4);
      for (const o of x.opts) assert.ok(typeof o === 'string' && o.length <= 160);
      assert.ok([0, 1, 2, 3].includes(x.correct));
      assert.ok(x.type === 'open' || x.type === 'choice');
      assert.ok(Number.isInteger(x.pts) && x.pts >= 0 && x.pts <= 10000);
    }
  }
}

test('the core script defines exactly one global', async () => {
  const sandbox = { TextEncoder, TextDecoder, btoa, atob };
  const before = new Set(Object.keys(sandbox));
  vm.runInNewContext(await coreSource(), sandbox);
  assert.deepEqual(Object.keys(sandbox).filter((k) => !before.has(k)), ['Core']);
  assert.equal(typeof sandbox.Core.normalize, 'function');
});

test('blank quiz: the default quiz, a new object on every call', () => {
  const b = Core.blank();
  assertQuiz(b);
  assert.deepEqual(
    { title: b.title, theme: b.theme, mode: b.mode, seconds: b.seconds, negative: b.negative, double: b.double, step: b.step, finalMsg: b.finalMsg },
    { title: '', theme: 'general', mode: 'board', seconds: 30, negative: false, double: true, step: 100, finalMsg: FINAL });
  assert.deepEqual(b.teams, [{ name: TEAM + 1, color: '#e94f4f' }, { name: TEAM + 2, color: '#2f7fe8' }]);
  assert.deepEqual(b.cats.map((c) => c.name), [CAT + 1, CAT + 2, CAT + 3]);
  assert.deepEqual(b.cats[1].qs, [Core.blankQuestion(), Core.blankQuestion(), Core.blankQuestion()]);
  assert.deepEqual(Core.blankQuestion(), { q: '', a: '', opts: ['', '', '', ''], correct: 0, type: 'open', pts: 0, note: '' });
  assert.equal(Core.blankCat().name, '');
  assert.equal(Core.blankCat('Maths').name, 'Maths');

  b.teams.push({}); b.cats[0].qs[0].opts[0] = 'x'; b.title = 'changed';
  assert.deepEqual(Core.blank(), Core.normalize(null));
});

test('normalize of nothing is the blank quiz; of an empty object the same without the closing message', () => {
  for (const v of [null, undefined, 7, 'quiz', true, [], [{ title: 'x' }]]) assert.deepEqual(Core.normalize(v), Core.blank());
  assert.deepEqual(Core.normalize({}), { ...Core.blank(), finalMsg: '' });
  assert.deepEqual(Core.normalize(Core.blank()), Core.blank());
  // Key order is part of the stored form, so compare the JSON text too.
  assert.equal(JSON.stringify(Core.normalize(JSON.parse(JSON.stringify(Core.blank())))), JSON.stringify(Core.blank()));
});

test('top-level members follow their rules', () => {
  const cases = [
    ['seconds', '45', 45], ['seconds', 301, 300], ['seconds', -1, 0], ['seconds', 'abc', 30],
    ['seconds', 12.9, 12], ['seconds', '45 sec', 45], ['seconds', '  +20', 20], ['seconds', '', 30],
    ['seconds', true, 30], ['seconds', null, 30], ['seconds', [50], 50], ['seconds', [], 30],
    ['seconds', '0x1A', 0], ['seconds', 1e21, 1], ['seconds', '-0', 0], ['seconds', 'Infinity', 30],
    ['step', 0, 1], ['step', 5000, 1000], ['step', undefined, 100], ['step', '7.9', 7],
    ['double', 0, true], ['double', 'false', true], ['double', null, true], ['double', false, false],
    ['negative', 'false', true], ['negative', 0, false], ['negative', '', false], ['negative', {}, true], ['negative', 1, true],
    ['mode', 'LINE', 'board'], ['mode', 'line', 'line'], ['mode', ['line'], 'board'], ['mode', 7, 'board'],
    ['theme', 'purim', 'purim'], ['theme', 'PURIM', 'general'], ['theme', 'toString', 'general'],
    ['theme', '__proto__', 'general'], ['theme', ['torah'], 'general'],
    ['title', 'x'.repeat(95), 'x'.repeat(90)], ['title', 2024, '2024'], ['title', null, ''],
    ['title', 'a'.repeat(89) + '\u{1F600}', 'a'.repeat(89) + '\uD83D'],
    ['audience', 'y'.repeat(91), 'y'.repeat(90)],
    ['finalMsg', 'z'.repeat(301), 'z'.repeat(300)], ['finalMsg', undefined, ''],
  ];
  for (const [key, input, want] of cases) {
    const got = Core.normalize({ [key]: input })[key];
    assert.ok(Object.is(got, want), `${key} ${JSON.stringify(input)} gave ${JSON.stringify(got)}`);
  }
});

test('teams: up to eight, at least two, default names and colours by position', () => {
  const nine = Array.from({ length: 9 }, (_, i) => ({ name: 'T' + i, color: '#000000' }));
  assert.deepEqual(teamsOf(nine).map((t) => t.name), ['T0', 'T1', 'T2', 'T3', 'T4', 'T5', 'T6', 'T7']);
  assert.deepEqual(teamsOf([{ name: 'Solo', color: '#123456' }]), [{ name: 'Solo', color: '#123456' }, { name: 'קבוצה 2', color: '#2f7fe8' }]);
  const four = teamsOf([{ name: 'A' }, { name: 'B' }, { name: 'C' }, { name: '', color: 'red' }]);
  assert.deepEqual(four[3], { name: TEAM + 4, color: '#f2a93b' });
  assert.deepEqual(four[0].color, '#e94f4f');
  assert.deepEqual(teamsOf('two'), Core.blank().teams);
  assert.deepEqual(teamsOf([]), Core.blank().teams);

  const colours = [['#ABCDEF', '#ABCDEF'], ['#aBc123', '#aBc123'], ['#abcdef ', '#e94f4f'], ['#abc', '#e94f4f'],
    ['abcdef', '#e94f4f'], ['#abcdeg', '#e94f4f'], ['#abcdef\n', '#e94f4f'], [0xabcdef, '#e94f4f']];
  for (const [color, want] of colours) assert.equal(teamsOf([{ color }, {}])[0].color, want, JSON.stringify(color));

  const odd = teamsOf([null, 'x', 5, [], { name: '   ' }, { name: 'n'.repeat(41) }, {}, {}]);
  assert.deepEqual(odd.map((t) => t.name), [TEAM + 1, TEAM + 2, TEAM + 3, TEAM + 4, '   ', 'n'.repeat(40), TEAM + 7, TEAM + 8]);
  assert.deepEqual(odd.map((t) => t.color), ['#e94f4f', '#2f7fe8', '#2bb673', '#f2a93b', '#9b59d6', '#18b4c4', '#e85fa8', '#8a7f6b']);
});

test('questions: options, correct option, type, points and texts', () => {
  const cases = [
    [{ opts: ['1', '2', '3', '4', '5', '6'] }, { opts: ['1', '2', '3', '4'] }],
    [{ opts: ['a', 'b'] }, { opts: ['a', 'b', '', ''] }],
    [{ opts: [null, 5, undefined, 'o'.repeat(170)] }, { opts: ['', '5', '', 'o'.repeat(160)] }],
    [{ opts: 'abcd' }, { opts: ['', '', '', ''] }],
    [{ correct: 7 }, { correct: 3 }], [{ correct: -1 }, { correct: 0 }], [{ correct: '2' }, { correct: 2 }],
    [{ type: 'Choice' }, { type: 'open' }], [{ type: 'choice' }, { type: 'choice' }],
    [{ pts: 20000 }, { pts: 10000 }], [{ pts: '150 points' }, { pts: 150 }], [{ pts: -3 }, { pts: 0 }],
    [{ q: 'q'.repeat(601), a: 'a'.repeat(301), note: 'n'.repeat(401) }, { q: 'q'.repeat(600), a: 'a'.repeat(300), note: 'n'.repeat(400) }],
    // a multiple-choice answer is the text of the correct option, unless that option is empty
    [{ type: 'choice', correct: 2, a: 'old', opts: ['p', 'q', 'x', 'r'] }, { a: 'x' }],
    [{ type: 'choice', correct: 2, a: 'old', opts: ['p', 'q', '', 'r'] }, { a: 'old' }],
    [{ type: 'choice', correct: 9, a: 'old', opts: ['p', 'q', 'x', 'last'] }, { a: 'last', correct: 3 }],
    [{ type: 'choice', correct: 0, a: 'old', opts: [' '] }, { a: ' ' }],
    [{ type: 'open', correct: 1, a: 'mine', opts: ['p', 'q'] }, { a: 'mine' }],
  ];
  for (const [input, want] of cases) {
    const got = question(input);
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${JSON.stringify(input)} -> ${k}`);
  }
  assert.deepEqual(question(null), Core.blankQuestion());
  assert.deepEqual(Object.keys(question({ note: 1, pts: 1, zzz: 1, q: 1 })), QUESTION_KEYS);
});

test('categories: up to six of up to ten questions, blank ones only when none is left', () => {
  const many = (n, f) => Array.from({ length: n }, (_, i) => f(i));
  assert.deepEqual(Core.normalize({ cats: many(7, (i) => ({ name: 'c' + i })) }).cats.map((c) => c.name), ['c0', 'c1', 'c2', 'c3', 'c4', 'c5']);
  assert.deepEqual(Core.normalize({ cats: [{ qs: many(11, (i) => ({ q: 'q' + i })) }] }).cats[0].qs.map((x) => x.q), many(10, (i) => 'q' + i));
  assert.deepEqual(Core.normalize({ cats: [{ name: 'Empty' }, { name: 'Odd', qs: 'x' }] }).cats, [{ name: 'Empty', qs: [] }, { name: 'Odd', qs: [] }]);
  assert.deepEqual(Core.normalize({ cats: [null] }).cats, [{ name: '', qs: [] }]);
  assert.deepEqual(Core.normalize({ cats: [{ name: 'n'.repeat(41), qs: [null] }] }).cats, [{ name: 'n'.repeat(40), qs: [Core.blankQuestion()] }]);
  for (const cats of [[], undefined, {}, 'cats', 3]) assert.deepEqual(Core.normalize({ cats }).cats, Core.blank().cats);
});

test('unknown members, including the file markers, are dropped', () => {
  const d = Core.normalize({ ...Core.blank(), _summary: 's', _app: 'VelmoraQuiz', extra: 1,
    teams: [{ name: 'A', x: 1 }, { name: 'B' }], cats: [{ name: 'C', id: 4, qs: [{ q: 'Q', hint: 'h' }] }] });
  assert.deepEqual(Object.keys(d), QUIZ_KEYS);
  assert.deepEqual(Object.keys(d.teams[0]), ['name', 'color']);
  assert.deepEqual(Object.keys(d.cats[0]), ['name', 'qs']);
  assert.deepEqual(Object.keys(d.cats[0].qs[0]), QUESTION_KEYS);
});

// Random JSON made of the quiz's own words, so that the odd values land in real places.
function randomJson(rand, depth) {
  const keys = [...QUIZ_KEYS, ...QUESTION_KEYS, 'name', 'color', 'qs', '__proto__', 'length'];
  const leaves = [null, true, false, 0, -1, 1.5, 1e300, '', ' ', '12abc', 'choice', 'line', 'purim', '#ABCDEF', 'x'.repeat(700)];
  const r = rand();
  if (depth <= 0 || r < 0.35) return leaves[Math.floor(rand() * leaves.length)];
  if (r < 0.6) return Array.from({ length: Math.floor(rand() * 12) }, () => randomJson(rand, depth - 1));
  const o = {};
  for (let n = Math.floor(rand() * 8); n > 0; n--) o[keys[Math.floor(rand() * keys.length)]] = randomJson(rand, depth - 1);
  return o;
}

test('normalize never throws, never changes its input, and is stable on its own output', () => {
  let s = 7;
  const rand = () => ((s = (s * 48271) % 2147483647) / 2147483647);
  const deep = [];
  let cur = deep;
  for (let i = 0; i < 200000; i++) cur = cur[0] = [];
  cur.push('x'); // too deep to be turned into text
  const odd = [
    [], [[]], { cats: [[]] }, { cats: [[], 'x', 5, true, { qs: [[], 'q', 0] }] }, { teams: [1, 'a', null, [], true] },
    { title: deep, cats: [{ name: deep, qs: [{ q: deep, opts: deep, pts: deep }] }] },
    { title: 'h'.repeat(5e6), cats: [{ qs: [{ q: 'q'.repeat(5e6) }] }] },
    { cats: Array.from({ length: 10000 }, () => ({ qs: Array.from({ length: 12 }, () => ({ q: 'x' })) })) },
    JSON.parse('{"__proto__": {"title": "inherited"}, "cats": {"length": 3}}'),
  ];
  for (let i = 0; i < 300; i++) odd.push(randomJson(rand, 5));
  for (const input of odd) {
    const before = JSON.stringify(input, (k, v) => (v === deep ? 'deep' : v));
    const once = Core.normalize(input);
    assertQuiz(once);
    assert.deepEqual(Core.normalize(once), once);
    assert.equal(JSON.stringify(input, (k, v) => (v === deep ? 'deep' : v)), before);
  }
  assert.equal(Core.normalize({ title: deep }).title, '');
});

test('esc makes any value safe as HTML text', () => {
  const cases = [
    [null, ''], [undefined, ''], [0, '0'], [false, 'false'], ['plain', 'plain'],
    [`<img src="x" onerror='a&b'>`, '&lt;img src=&quot;x&quot; onerror=&#39;a&amp;b&#39;&gt;'],
    ['&amp;', '&amp;amp;'], [['<a>', 1], '&lt;a&gt;,1'],
  ];
  for (const [input, want] of cases) assert.equal(Core.esc(input), want);
});

test('design and colour tables', () => {
  // Names and colours as the designs were drawn, in the order the editor offers them.
  const designs = {
    chanukah: { name: 'חנוכה', a: '#f0c04f', b: '#0b1d49', c: '#1a4fc4', ink: '#0b1d49', paper: '#fffaf0' },
    purim: { name: 'פורים', a: '#ff8a3d', b: '#3b0f5c', c: '#8e2bd1', ink: '#3b0f5c', paper: '#fff7f2' },
    pesach: { name: 'פסח', a: '#d9a441', b: '#5a1020', c: '#a3263c', ink: '#5a1020', paper: '#fffaf3' },
    torah: { name: 'תורה ופרשה', a: '#e6c27a', b: '#2a1b0e', c: '#7a4a1f', ink: '#2a1b0e', paper: '#fffbf3' },
    general: { name: 'כללי', a: '#38d39f', b: '#06283d', c: '#1363a8', ink: '#06283d', paper: '#f6fbff' },
  };
  assert.deepEqual(Object.keys(Core.THEMES), Object.keys(designs));
  for (const [key, t] of Object.entries(Core.THEMES)) {
    assert.deepEqual(Object.keys(t), ['name', 'a', 'b', 'c', 'ink', 'paper']);
    assert.deepEqual({ ...t }, designs[key], key);
  }
  assert.deepEqual(Core.LIMITS, { cats: 6, qs: 10, teams: 8 });
  assert.equal(Core.TEAM_COLORS.length, 8);
  assert.equal(Core.LETTERS.join(''), 'אבגד');
});

// The printable kit as markup: which parts, in which order, with which texts,
// and the style sheet of each design. The layout on paper is checked in the
// browser and PDF tests.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import { holidayQuiz } from './kit-quizzes.mjs';

const Core = loadCore();
const ALL = ['guide', 'sheets', 'cards', 'scores', 'diplomas'];
const GUIDE_SUB = 'מדריך למנחה · ';

// A quiz whose categories have the given numbers of open questions.
const sized = (sizes, extra = {}) => ({
  teams: [{ name: 'א' }, { name: 'ב' }],
  cats: sizes.map((n, c) => ({ name: 'ק' + c, qs: Array.from({ length: n }, (_, i) => ({ q: `q${c}-${i}`, a: `a${c}-${i}` })) })),
  ...extra,
});

// The body's top-level pieces (joined by line feeds), each named by what it is.
function pieces(body) {
  if (body === '') return [];
  return body.split('\n').map((html) => {
    let kind = '?';
    if (html.startsWith('<div class="cards">')) kind = 'cards';
    else if (html.startsWith('<div class="dip">')) kind = 'diploma';
    else if (html.includes(GUIDE_SUB)) kind = 'guide';
    else if (html.includes('<p>דף תשובות</p>')) kind = 'sheet';
    else if (html.includes('<p>טבלת ניקוד</p>')) kind = 'scores';
    return { kind, html };
  });
}

const kinds = (body) => pieces(body).map((p) => p.kind);
// The inner markup of every element that opens with `open`, e.g. '<h2>' or '<div class="co">'.
function inner(html, open, close) {
  const out = [];
  for (let at = html.indexOf(open); at >= 0; at = html.indexOf(open, at + 1)) {
    out.push(html.slice(at + open.length, html.indexOf(close, at + open.length)));
  }
  return out;
}

test('parts come in the fixed order; none given, or an empty list, gives all five; unknown ids are ignored', () => {
  assert.deepEqual(Core.PARTS.map((p) => p.id), ALL);
  for (const p of Core.PARTS) assert.ok(p.name && p.hint, p.id);
  const whole = ['guide', 'sheet', 'sheet', 'cards', 'scores', 'diploma', 'diploma'];
  const cases = [
    [['diplomas', 'guide'], ['guide', 'diploma', 'diploma']],
    [undefined, whole],
    [null, whole],
    [[], whole],
    [['scores', 'nope', 'scores'], ['scores']],
    [['nope'], []],
  ];
  for (const [parts, want] of cases) {
    assert.deepEqual(kinds(Core.kitParts(sized([3]), parts).body), want, JSON.stringify(parts));
  }
});

test('the credit line names the program and the maker, then the site', () => {
  assert.match(Core.CREDIT, /^הוכן בחינם בתוכנה "Zelfira" של Velmora · [a-z0-9-]+(\.[a-z0-9-]+)+$/);
});

test('the rules of the game, and the doubles told by the count the game hides', () => {
  const BOARD = 'לוח קטגוריות. כל קבוצה בתורה בוחרת קטגוריה וניקוד.';
  const ONE = 'שאלה אחת מוסתרת בלוח, ושווה פי שניים';
  const TWO = 'שתי שאלות מוסתרות בלוח, וכל אחת שווה פי שניים';
  const cases = [
    // sizes, settings, [form, time, wrong answer, double], doubles the game hides
    [[5, 5, 5, 5], {}, [BOARD, '30 שניות', 'לא מורידים נקודות', ONE], 1], // 16 candidates
    [[5, 5, 5, 5, 5, 4], { seconds: 45, negative: true }, [BOARD, '45 שניות', 'מורידים את הנקודות של השאלה', ONE], 1], // 23
    [[5, 5, 5, 5, 5, 5], {}, [BOARD, '30 שניות', 'לא מורידים נקודות', TWO], 2], // 24
    [[10, 10, 10, 10, 10, 10], {}, [BOARD, '30 שניות', 'לא מורידים נקודות', TWO], 2],
    [[1, 1, 1], {}, [BOARD, '30 שניות', 'לא מורידים נקודות', 'אין'], 0], // nothing below the first row
    [[5, 5], { double: false }, [BOARD, '30 שניות', 'לא מורידים נקודות', 'אין'], 0],
    [[5, 5, 5, 5, 5, 5], { mode: 'line', seconds: 0 }, ['שאלה אחרי שאלה, לפי הסדר.', 'בלי הגבלה', 'לא מורידים נקודות', 'אין'], 0],
  ];
  const labels = ['צורת המשחק', 'זמן לשאלה', 'תשובה לא נכונה', 'שאלה כפולה'];
  for (const [sizes, settings, texts, hidden] of cases) {
    const d = sized(sizes, settings);
    assert.equal(Object.keys(Core.pickDoubles(Core.normalize(d))).length, hidden, `${sizes}`);
    const box = inner(Core.kitParts(d, ['guide']).body, '<div class="rules">', '</div></div>')[0] + '</div>';
    assert.deepEqual(inner(box, '<div>', '</div>'), labels.map((l, i) => `<b>${l}:</b> ${texts[i]}`), `${sizes}`);
    const doc = Core.kitDoc(d, ['guide']).blocks.filter((b) => b.space === 2);
    assert.deepEqual(doc.map((b) => b.runs.map((r) => r.text)), labels.map((l, i) => [l + ': ', texts[i]]), `${sizes}`);
  }
});

test('score columns: categories in board form, question numbers up to 12 then one column for the rest in line form', () => {
  const nums = (n) => Array.from({ length: n }, (_, i) => String(i + 1));
  const cases = [
    [sized([1, 1, 1]), ['ק0', 'ק1', 'ק2']],
    [{ cats: [{ name: 'א', qs: [{ q: 'x' }] }, { name: '', qs: [{ q: 'y' }] }] }, ['א', '—']],
    [sized([6, 6], { mode: 'line' }), nums(12)],
    [sized([10, 3], { mode: 'line' }), [...nums(12), '13–13']],
    [sized([10, 10, 5], { mode: 'line' }), [...nums(12), '13–25']],
    [sized([2], { mode: 'line' }), nums(2)],
  ];
  for (const [d, cols] of cases) {
    const [scores] = pieces(Core.kitParts(d, ['scores']).body);
    const heads = [...scores.html.matchAll(/<th(?: class="[^"]*")?>(.*?)<\/th>/g)].map((m) => m[1]);
    assert.deepEqual(heads, ['הקבוצה', ...cols, 'סה״כ'], JSON.stringify(cols));
    const rows = inner(scores.html, '<tr><td class="tn">', '</tr>');
    assert.equal(rows.length, 2);
    for (const row of rows) assert.equal((row.match(/<td/g) ?? []).length, cols.length + 1); // plus the name cell opened above
    assert.ok(rows.every((row) => row.endsWith('<td class="tot"></td>')));
  }
});

test('cards: eight to a sheet in quiz order, the last sheet with what is left', () => {
  for (const [sizes, perSheet] of [[[8], [8]], [[5, 4], [8, 1]], [[10, 7], [8, 8, 1]], [[3], [3]]]) {
    const sheets = pieces(Core.kitParts(sized(sizes), ['cards']).body);
    assert.deepEqual(sheets.map((s) => s.kind), perSheet.map(() => 'cards'), `${sizes}`);
    assert.deepEqual(sheets.map((s) => s.html.split('<div class="card">').length - 1), perSheet, `${sizes}`);
    // The questions ("q0-1") run left to right, and their blocks say so.
    const order = sheets.flatMap((s) => inner(s.html, '<div class="cq tx" dir="ltr">', '</div>'));
    assert.deepEqual(order, sized(sizes).cats.flatMap((c) => c.qs.map((x) => x.q)));
  }
});

test('an unnamed category, a blank option and fixed points, in the guide, on the sheets and on the cards', () => {
  const d = {
    step: 50,
    cats: [
      { name: 'שם', qs: [{ q: 'open', a: 'ans', note: 'why' }] },
      { name: '', qs: [{ q: 'first', a: 'x' }, { q: 'pick', type: 'choice', opts: ['x', '  ', 'z', 'w'], correct: 2, pts: 70 }] },
    ],
  };
  const [guide, sheet, , cards] = pieces(Core.kitParts(d).body);
  assert.deepEqual(inner(guide.html, '<h2>', '</h2>'), ['שם', 'קטגוריה 2']);
  assert.deepEqual(inner(sheet.html, '<h3>', '</h3>'), ['שם', 'קטגוריה 2']);
  assert.deepEqual(inner(sheet.html, '<div class="wl"><b>', '</b>'), ['50', '50', '70']);
  assert.deepEqual(inner(guide.html, '<td class="pts">', '</td>'), ['50', '50', '70']);
  // Each letter joined to its option by a no-break space; the options ("x") run left to right.
  const ltr = (t) => `<span dir="ltr">${t}</span>`;
  assert.deepEqual(inner(guide.html, '<div class="opts">', '</div>'), [`א.\u00a0${ltr('x')} · <b>ג.\u00a0${ltr('z')}</b> · ד.\u00a0${ltr('w')}`]);
  assert.deepEqual(inner(guide.html, '<td class="ans tx">', '</td>'), ['<div dir="ltr">ans</div><div class="note" dir="ltr">why</div>',
    '<div dir="ltr">x</div>', `ג.\u00a0${ltr('z')}`]);
  assert.deepEqual(inner(cards.html, '<div class="ct"><span>', '</span>'), ['שם', '', '']);
  assert.deepEqual(inner(cards.html, '<span class="pill">', '</span>'), ['50 נק׳', '50 נק׳', '70 נק׳']);
  assert.deepEqual(inner(cards.html, '<div class="co">', '</div></div>'), [`<div>א.\u00a0${ltr('x')}</div><div>ג.\u00a0${ltr('z')}</div><div>ד.\u00a0${ltr('w')}`]);
  assert.deepEqual(inner(cards.html, '<div class="cf tx">', '</div>'),
    [`✂ למנחה: <b>${ltr('ans')}</b>`, `✂ למנחה: <b>${ltr('x')}</b>`, `✂ למנחה: <b>ג.\u00a0${ltr('z')}</b>`]);
});

test('answer sheets: a box per category in board form, numbered lines for the whole quiz in line form', () => {
  const line = pieces(Core.kitParts(sized([2, 3], { mode: 'line' }), ['sheets']).body);
  assert.equal(line.length, 2);
  for (const [i, s] of line.entries()) {
    assert.ok(s.html.includes(`${'הקבוצה: '}${'אב'[i]}</div>`));
    assert.equal(s.html.includes('class="box"'), false);
    assert.deepEqual(inner(s.html, '<div class="wl"><b>', '</b>'), ['1.', '2.', '3.', '4.', '5.']);
  }
  const board = pieces(Core.kitParts(sized([2, 3]), ['sheets']).body);
  assert.deepEqual(board.map((s) => (s.html.match(/class="box"/g) ?? []).length), [2, 2]);
  assert.deepEqual(inner(board[0].html, '<div class="wl"><b>', '</b>'), ['100', '200', '100', '200', '300']);
  assert.match(board[1].html, /<span class="dot" style="background:#2f7fe8"><\/span>/);
});

test('quiz name, subtitle and closing message', () => {
  const cases = [
    // title, audience, closing message, header title, guide subtitle, the title in a line of the kit
    ['חידון א', 'כיתה ג', 'סוף טוב', 'חידון א', 'כיתה ג · 1 קטגוריות · 2 שאלות · 2 קבוצות', 'חידון א'],
    ['', '', '', 'חידון', '1 קטגוריות · 2 שאלות · 2 קבוצות', 'חידון'],
    ['x', '', '   ', 'x', '1 קטגוריות · 2 שאלות · 2 קבוצות', '<span dir="ltr">x</span>'],
  ];
  for (const [title, audience, finalMsg, name, sub, shown] of cases) {
    const kit = Core.kitParts(sized([2], { title, audience, finalMsg }));
    assert.equal(kit.title, name);
    const [guide, ...rest] = pieces(kit.body);
    assert.deepEqual(inner(guide.html, '<h1>', '</h1>'), [shown]);
    assert.deepEqual(inner(guide.html, '<p>', '</p>'), [GUIDE_SUB + sub]);
    const diplomas = rest.filter((p) => p.kind === 'diploma');
    assert.equal(diplomas.length, 2);
    const closing = finalMsg.trim() !== '';
    assert.equal(guide.html.includes('<h2>בסוף המשחק</h2>'), closing, title);
    for (const [i, dip] of diplomas.entries()) {
      assert.ok(dip.html.includes('<div class="dn">' + 'אב'[i] + '</div>'));
      assert.ok(dip.html.includes('על השתתפות מצוינת ב' + shown + '</div>'));
      assert.equal(dip.html.includes('class="dm'), closing, title);
    }
    if (closing) assert.ok(rest.at(-1).html.endsWith(`<div class="dm tx">${finalMsg}</div></div>`));
  }
});

test('every quiz text is escaped in the markup; the title comes back as plain text', () => {
  const bad = '<img src=x onerror=alert(1)>&"\'';
  const safe = '&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;';
  const d = {
    title: bad, audience: bad, finalMsg: bad, teams: [{ name: bad, color: '#123456' }, { name: bad }],
    cats: [{ name: bad, qs: [{ q: bad, a: bad, note: bad }, { q: bad, type: 'choice', opts: [bad, bad, '', ''], correct: 1 }] }],
  };
  const kit = Core.kitParts(d);
  assert.equal(kit.title, bad);
  assert.equal(kit.body.includes('<img'), false);
  assert.equal(kit.body.includes(`"'`), false);
  assert.ok(kit.body.split(safe).length > 20);
});

test('the style sheet of each design: its colours, and the credit as a CSS string in the bottom margin of every page', () => {
  const unquote = (s) => s.slice(1, -1).replace(/\\(.)/g, '$1');
  for (const [key, t] of Object.entries(Core.THEMES)) {
    const { css } = Core.kitParts({ ...holidayQuiz(), theme: key });
    for (const colour of [t.a, t.b, t.c, t.ink, t.paper]) assert.ok(css.includes(colour), `${key} ${colour}`);
    const m = /@bottom-center\{content:("(?:[^"\\]|\\.)*")/.exec(css);
    assert.ok(m, css.slice(0, 300));
    assert.equal(unquote(m[1]), Core.CREDIT);
  }
});

test('a quiz without a question gives no card sheet, and data in any form gives a kit', () => {
  assert.deepEqual(kinds(Core.kitParts({ cats: [{ name: 'x', qs: [] }] }, ['cards', 'scores']).body), ['scores']);
  for (const d of [null, undefined, 7, 'text', [], { cats: 'no' }]) {
    // The blank quiz: three categories of three questions.
    assert.deepEqual(kinds(Core.kitParts(d).body), ['guide', 'sheet', 'sheet', 'cards', 'cards', 'scores', 'diploma', 'diploma']);
  }
});

test('pictures: named by key in the guide\'s rows and on the cards, never as addresses in the markup', async () => {
  const { PNG, JPEG } = await import('./pictures.mjs');
  const d = { title: 't', cats: [{ name: 'c', qs: [{ q: 'one', a: 'x', img: PNG, aimg: JPEG }, { q: 'two', a: 'y' }] }] };
  const { body } = Core.kitParts(d, ['guide', 'cards']);
  assert.ok(!body.includes('data:image'), 'no picture inside the markup');
  const keys = [...body.matchAll(/<img class="(\w+)" data-pic="(p\d+)" alt="">/g)].map((m) => [m[1], m[2]]);
  assert.deepEqual(keys, [['gp', Core.pictureKey(PNG)], ['gp', Core.pictureKey(JPEG)], ['cp', Core.pictureKey(PNG)]]);
  assert.equal(Core.pictureKey(PNG), Core.pictureKey(PNG.slice(0)), 'one key per picture');
  const [guide] = pieces(body).filter((p) => p.kind === 'guide');
  // (An English text stands in a block of its own direction.)
  assert.match(guide.html, new RegExp('<td class="tx"><img class="gp" data-pic="' + Core.pictureKey(PNG) + '" alt="">(<div dir="ltr">)?one'),
    'the question\'s picture beside its text');
  assert.equal(Core.kitParts(holidayQuiz()).body.includes('<img'), false);
});


// The kit as the document model of a Word file: a whole small document block
// by block, then the arithmetic (widths, page breaks, card rows, numbering)
// and the promises every document keeps (texts, colours, keys).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import { holidayQuiz, fullQuiz } from './kit-quizzes.mjs';

const Core = loadCore();

const sized = (sizes, extra = {}) => ({
  cats: sizes.map((n, c) => ({ name: 'ק' + c, qs: Array.from({ length: n }, (_, i) => ({ q: `q${c}-${i}`, a: 'a' })) })),
  ...extra,
});

const run = (text, o = {}) => ({ text, ...o });
const para = (...runs) => ({ t: 'p', runs });
const one = (...runs) => ({ paras: [runs] });
const empty = { paras: [[]] };
const BREAK = { t: 'break' };

test('a small quiz, block by block', () => {
  const d = {
    title: 'ת', theme: 'purim', seconds: 20, step: 10, finalMsg: 'סוף',
    teams: [{ name: 'א', color: '#ABCDEF' }, { name: 'ב' }],
    cats: [{ name: '', qs: [
      { q: 'q1', a: 'a1' },
      { q: 'q2', type: 'choice', opts: ['x', '', 'z', 'w'], correct: 2, note: 'n', pts: 70 },
    ] }],
  };
  const ink = '3b0f5c';
  const second = '8e2bd1';
  const title = (sub) => [{ t: 'h1', runs: [run('ת', { color: ink })] }, para(run(sub, { color: '555555' }))];
  const rule = (label, text) => ({ t: 'p', space: 2, runs: [run(label + ': ', { b: true }), run(text)] });
  const headCell = (text) => ({ paras: [[run(text, { b: true, color: 'FFFFFF' })]], shade: ink });
  const sheet = (name, colour) => [
    BREAK, ...title('דף תשובות'),
    { t: 'h2', runs: [run('הקבוצה: ' + name, { color: colour })] },
    { t: 'p', space: 2, keep: true, runs: [run('קטגוריה 1', { b: true, color: ink })] },
    { t: 'table', widths: [12, 88], height: 18, keep: true, rows: [[one(run('10', { b: true })), empty], [one(run('70', { b: true })), empty]] },
  ];
  const card = (points, q, answer, opts) => ({ paras: [
    [run(' · ' + points + ' נק׳', { b: true, size: 10, color: ink })],
    [run(q, { b: true, size: 13 })],
    ...(opts ? [[run(opts, { size: 11 })]] : []),
    [run('✂ למנחה: ', { size: 9, color: '666666' }), run(answer, { b: true, size: 9, color: '0F5132' })],
  ] });
  const shaded = (text, o = {}) => ({ paras: [[run(text, { b: true, ...o })]], shade: 'EEEEEE' });
  const centred = (text, o) => ({ t: 'p', align: 'center', space: 10, runs: [run(text, o)] });
  const diploma = (name) => [
    BREAK,
    centred('\n\n\n', { size: 12 }),
    centred('תעודת הוקרה', { size: 40, color: ink, b: true }),
    centred('מוענקת לקבוצה', { size: 16 }),
    centred(name, { size: 30, color: second, b: true }),
    centred('על השתתפות מצוינת בת', { size: 16 }),
    centred('\nמקום: ______________', { size: 16 }),
    centred('ניקוד: ______________', { size: 16 }),
    centred('סוף', { size: 16, color: second, b: true }),
  ];

  assert.deepEqual(Core.kitDoc(d), {
    title: 'ת',
    credit: Core.CREDIT,
    blocks: [
      ...title('מדריך למנחה · 1 קטגוריות · 2 שאלות · 2 קבוצות'),
      rule('צורת המשחק', 'לוח קטגוריות. כל קבוצה בתורה בוחרת קטגוריה וניקוד.'),
      rule('זמן לשאלה', '20 שניות'),
      rule('תשובה לא נכונה', 'לא מורידים נקודות'),
      rule('שאלה כפולה', 'שאלה אחת מוסתרת בלוח, ושווה פי שניים'),
      { t: 'h2', runs: [run('קטגוריה 1', { color: ink })] },
      { t: 'table', head: true, widths: [10, 55, 35], rows: [
        [headCell('נק׳'), headCell('השאלה'), headCell('התשובה')],
        [one(run('10', { b: true })), one(run('q1')), one(run('a1', { b: true, color: '0F5132' }))],
        [one(run('70', { b: true })),
          { paras: [[run('q2')], [run('א.\u00a0x   ג.\u00a0z   ד.\u00a0w', { size: 10, color: '555555' })]] },
          { paras: [[run('ג.\u00a0z', { b: true, color: '0F5132' })], [run('n', { size: 9, color: '6B6B78' })]] }],
      ] },
      { t: 'h2', runs: [run('בסוף המשחק', { color: ink })] },
      para(run('סוף')),
      ...sheet('א', 'ABCDEF'),
      ...sheet('ב', '2f7fe8'),
      BREAK,
      { t: 'table', border: 'dashed', widths: [50, 50], height: 170, rows: [[card(10, 'q1', 'a1'), card(70, 'q2', 'ג.\u00a0z', 'א.\u00a0x   ג.\u00a0z   ד.\u00a0w')]] },
      BREAK, ...title('טבלת ניקוד'),
      { t: 'table', head: true, height: 26, widths: [34, 33, 33], rows: [
        [shaded('הקבוצה'), shaded('—', { size: 10 }), shaded('סה״כ')],
        [one(run('א', { b: true })), empty, empty],
        [one(run('ב', { b: true })), empty, empty],
      ] },
      ...diploma('א'),
      ...diploma('ב'),
    ],
  });
});

test('card tables: eight questions each, two to a row, an empty cell after an odd last one; no break before the first block', () => {
  for (const [sizes, rowsPerTable] of [[[9], [4, 1]], [[8], [4]], [[5, 2], [4]], [[3], [2]], [[10, 10, 1], [4, 4, 3]]]) {
    const { blocks } = Core.kitDoc(sized(sizes), ['cards']);
    const tables = blocks.filter((b) => b.t === 'table');
    assert.deepEqual(blocks.map((b) => b.t), rowsPerTable.flatMap((_, i) => (i ? ['break', 'table'] : ['table'])), `${sizes}`);
    assert.deepEqual(tables.map((t) => t.rows.length), rowsPerTable, `${sizes}`);
    const n = sizes.reduce((a, b) => a + b, 0);
    const cells = tables.flatMap((t) => t.rows.flat());
    assert.ok(tables.every((t) => t.rows.every((r) => r.length === 2)));
    assert.deepEqual(cells.slice(n), n % 2 ? [empty] : []);
    assert.deepEqual(cells.slice(0, n).map((c) => c.paras[1][0].text), sized(sizes).cats.flatMap((c) => c.qs.map((x) => x.q)));
  }
});

test('parts in the fixed order whatever the order asked; unknown ids ignored; none asked gives all five', () => {
  const starts = (parts) => {
    const { blocks } = Core.kitDoc(sized([2], { teams: [{ name: 'x' }, { name: 'y' }] }), parts);
    return [blocks[0], ...blocks.filter((b, i) => i > 0 && blocks[i - 1].t === 'break')]
      .map((b) => (b.t === 'table' ? 'cards' : b.t === 'p' ? 'diploma' : blocks[blocks.indexOf(b) + 1].runs[0].text));
  };
  const whole = ['מדריך למנחה · 1 קטגוריות · 2 שאלות · 2 קבוצות', 'דף תשובות', 'דף תשובות', 'cards', 'טבלת ניקוד', 'diploma', 'diploma'];
  assert.deepEqual(starts(['diplomas', 'guide']), [whole[0], 'diploma', 'diploma']);
  assert.deepEqual(starts(['cards', 'nope']), ['cards']);
  for (const none of [undefined, null, []]) assert.deepEqual(starts(none), whole);
});

test('score table widths: 34 for the team, then 66 shared in whole per cents by the columns and the total', () => {
  const cases = [
    [sized([1, 1, 1, 1, 1]), [34, 11, 11, 11, 11, 11, 11]],
    [sized([1, 1, 1, 1, 1, 1]), [34, 9, 9, 9, 9, 9, 9, 9]],
    [sized([10, 10, 5], { mode: 'line' }), [34, ...Array(14).fill(4)]],
    [sized([1]), [34, 33, 33]],
  ];
  for (const [d, widths] of cases) {
    const table = Core.kitDoc(d, ['scores']).blocks.find((b) => b.t === 'table');
    assert.deepEqual(table.widths, widths);
    assert.ok(table.rows.every((r) => r.length === widths.length));
  }
});

test('line-form answer sheets number the whole quiz; board-form sheets have a kept heading and table per category', () => {
  const line = Core.kitDoc(sized([3, 2], { mode: 'line' }), ['sheets']).blocks;
  const lineTables = line.filter((b) => b.t === 'table');
  assert.equal(lineTables.length, 2);
  for (const t of lineTables) {
    assert.deepEqual([t.widths, t.height, t.keep], [[10, 90], 22, undefined]);
    assert.deepEqual(t.rows.map((r) => r[0].paras[0][0].text), ['1.', '2.', '3.', '4.', '5.']);
  }
  const board = Core.kitDoc(sized([3, 2]), ['sheets']).blocks;
  assert.deepEqual(board.map((b) => b.t), ['h1', 'p', 'h2', 'p', 'table', 'p', 'table', 'break', 'h1', 'p', 'h2', 'p', 'table', 'p', 'table']);
  assert.deepEqual(board.filter((b) => b.keep).map((b) => b.t), ['p', 'table', 'p', 'table', 'p', 'table', 'p', 'table']);
  assert.deepEqual(board[6].rows.map((r) => r[0].paras[0][0].text), ['100', '200']);
});

test('answer cells hold a note only when there is one; the question cell of a choice holds its options', () => {
  const d = { cats: [{ name: 'x', qs: [
    { q: 'open', a: 'a' },
    { q: 'open with note', a: 'a', note: 'n' },
    { q: 'open, blank note', a: 'a', note: '  ' },
    { q: 'choice with note', type: 'choice', opts: ['1', '2', '', ''], correct: 1, note: 'n' },
  ] }] };
  const rows = Core.kitDoc(d, ['guide']).blocks.find((b) => b.t === 'table').rows.slice(1);
  assert.deepEqual(rows.map((r) => [r[1].paras.length, r[2].paras.length]), [[1, 1], [1, 2], [1, 1], [2, 2]]);
  assert.deepEqual(rows[3][1].paras[1], [{ text: 'א.\u00a01   ב.\u00a02', size: 10, color: '555555' }]);
});

test('an empty closing message leaves out the closing heading and paragraph and the diploma\'s last line', () => {
  for (const finalMsg of ['', '  ']) {
    const { blocks } = Core.kitDoc(sized([2], { finalMsg }), ['guide', 'diplomas']);
    assert.equal(blocks.some((b) => b.t === 'h2' && b.runs[0].text === 'בסוף המשחק'), false);
    const diplomaLines = blocks.filter((b) => b.align === 'center');
    assert.equal(diplomaLines.length, 2 * 7);
    assert.equal(diplomaLines.at(-1).runs[0].text, 'ניקוד: ______________');
  }
});

test('every document: texts as text, colours as six hex digits, only the keys the writer is given, breaks between pages', () => {
  const BLOCK_KEYS = ['t', 'runs', 'align', 'space', 'keep', 'rows', 'head', 'widths', 'height', 'border'];
  const RUN_KEYS = ['text', 'b', 'color', 'size'];
  const HEX = /^[0-9A-Fa-f]{6}$/;
  for (const d of [holidayQuiz(), fullQuiz(Core), sized([1], { mode: 'line' }), { teams: [{ name: 7, color: '#AbCdEf' }] }]) {
    const doc = Core.kitDoc(d);
    assert.equal(typeof doc.title, 'string');
    assert.equal(doc.credit, Core.CREDIT);
    const runs = [];
    for (const b of doc.blocks) {
      for (const k of Object.keys(b)) assert.ok(BLOCK_KEYS.includes(k), k);
      runs.push(...(b.runs ?? []));
      for (const cell of (b.rows ?? []).flat()) {
        for (const k of Object.keys(cell)) assert.ok(k === 'paras' || (k === 'shade' && HEX.test(cell.shade)), k);
        runs.push(...cell.paras.flat());
      }
    }
    for (const r of runs) {
      if ('img' in r) {
        assert.deepEqual(Object.keys(r), ['img', 'w', 'h']);
        continue;
      }
      for (const k of Object.keys(r)) assert.ok(RUN_KEYS.includes(k), k);
      assert.equal(typeof r.text, 'string');
      if ('color' in r) assert.match(r.color, HEX);
      if ('size' in r) assert.ok(Number.isInteger(r.size));
    }
    const types = doc.blocks.map((b) => b.t);
    assert.notEqual(types[0], 'break');
    assert.notEqual(types.at(-1), 'break');
    assert.ok(!types.join(' ').includes('break break'));
    const n = Core.normalize(d);
    const questions = n.cats.reduce((a, c) => a + c.qs.length, 0);
    const pages = 1 + n.teams.length + Math.ceil(questions / 8) + 1 + n.teams.length;
    assert.equal(types.filter((t) => t === 'break').length, pages - 1);
  }
  // Team colours keep the letter case the quiz holds them in.
  const sheet = Core.kitDoc({ teams: [{ name: 'x', color: '#AbCdEf' }] }, ['sheets']).blocks;
  assert.equal(sheet.find((b) => b.t === 'h2').runs[0].color, 'AbCdEf');
});

test('pictures: small in the guide beside the question and the answer, fitted to the card; none where a quiz has none', async () => {
  const { makePNG, pngAddress, JPEG } = await import('./pictures.mjs');
  const wide = pngAddress(makePNG(400, 100));
  const d = { title: 't', cats: [{ name: 'c', qs: [
    { q: 'with both', a: 'x', img: wide, aimg: JPEG }, { q: 'none', a: 'y' }, { q: 'answer only', a: 'z', aimg: wide },
  ] }] };
  const doc = Core.kitDoc(d, ['guide', 'cards']);
  const tables = doc.blocks.filter((b) => b.t === 'table');
  const [guide, cards] = tables;
  const pictures = (paras) => paras.flat().filter((r) => 'img' in r);
  const rows = guide.rows.slice(1);
  // Fitted into the guide's box of 72 by 54 points: a picture of 400 by 100 and one of 16 by 8 both fill it across.
  assert.deepEqual(pictures(rows[0][1].paras), [{ img: wide, w: 72, h: 18 }]);
  assert.deepEqual(pictures(rows[0][2].paras), [{ img: JPEG, w: 72, h: 36 }]);
  assert.deepEqual(pictures(rows[1][1].paras).concat(pictures(rows[1][2].paras)), []);
  assert.deepEqual(pictures(rows[2][1].paras), []);
  assert.deepEqual(pictures(rows[2][2].paras), [{ img: wide, w: 72, h: 18 }]);
  // The picture follows the question's text on its card; a card shows no answer picture.
  const card = cards.rows[0][0].paras;
  assert.deepEqual(card[2], [{ img: wide, w: 200, h: 50 }]);
  assert.deepEqual(pictures(cards.rows[1][0].paras), []);
  // A picture whose header tells no size stays out rather than be drawn wrong.
  assert.equal(JSON.stringify(Core.kitDoc(holidayQuiz())).includes('img'), false);
});


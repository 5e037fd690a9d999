// The editor's state as pure functions: where the selection goes after each
// action, and where a deleted question's category stands for its undo.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';
import { reduce, followCat } from '../../web/editor/state.js';

const Core = loadCore();
const category = (name, n) => ({ name, qs: Array.from({ length: n }, () => ({ ...Core.blankQuestion(), q: name })) });
const quiz = (n) => ({ ...Core.blank(), cats: Array.from({ length: n }, (_, i) => category('c' + i, 2)) });
const at = (n, cat, curId = 'x') => ({ Q: quiz(n), curId, cat });

test('the selection after each action', () => {
  const cases = [
    ['select', at(3, 0), { type: 'select', ci: 2 }, 2],
    ['select beyond the last', at(3, 0), { type: 'select', ci: 7 }, 2],
    ['a new category is selected', at(3, 0), { type: 'addCat' }, 3],
    ['the selection follows its category towards the start', at(3, 1), { type: 'moveCat', ci: 1, d: 1 }, 0],
    ['and towards the end', at(3, 1), { type: 'moveCat', ci: 1, d: -1 }, 2],
    ['after a deletion, the category before', at(3, 2), { type: 'deleteCat', ci: 2 }, 1],
    ['after deleting the first, the first', at(3, 0), { type: 'deleteCat', ci: 0 }, 0],
    ['a category put back is selected', at(2, 0), { type: 'restoreCat', at: 1, cat: category('r', 1) }, 1],
    ['a question put back selects its category', at(3, 0), { type: 'restoreQuestion', ci: 2, at: 0, question: Core.blankQuestion() }, 2],
    ['a paste keeps the selection', at(2, 1), { type: 'paste', ci: 1, questions: category('p', 12).qs }, 1],
    ['typing keeps it', at(3, 2), { type: 'editQuestion', ci: 2, qi: 0, field: 'q', value: 'x' }, 2],
    ['a load selects the first', at(3, 2), { type: 'load', data: quiz(4), id: 'y' }, 0],
    ['a quiz brought back keeps its own', at(1, 0), { type: 'bringBack', Q: quiz(4), curId: 'z', cat: 3 }, 3],
  ];
  for (const [name, s, action, cat] of cases) assert.equal(reduce(s, action).cat, cat, name);
});

test('an action that changes nothing gives the same state; the library id follows loads and saves', () => {
  const s = at(1, 0);
  assert.equal(reduce(s, { type: 'deleteCat', ci: 0 }), s);
  assert.equal(reduce(s, { type: 'addQuestion', ci: 3 }), s);
  assert.equal(reduce(s, { type: 'load', data: quiz(2), id: 'y' }).curId, 'y');
  assert.equal(reduce(s, { type: 'load', data: quiz(2) }).curId, '');
  assert.equal(reduce(s, { type: 'saved', id: 'n', quiz: s.Q }).curId, 'n');
  assert.equal(reduce(s, { type: 'forget' }).curId, '');
  assert.deepEqual(reduce(s, { type: 'load', data: { cats: 'no' } }).Q, Core.normalize({}));
});

test('where a category stands after each action, for the undo of a question deleted from it', () => {
  const before = quiz(4);
  const cases = [
    [{ type: 'moveCat', ci: 1, d: 1 }, [1, 0, 2, 3]],
    [{ type: 'moveCat', ci: 1, d: -1 }, [0, 2, 1, 3]],
    [{ type: 'deleteCat', ci: 1 }, [0, -1, 1, 2]],
    [{ type: 'restoreCat', at: 1, cat: category('r', 1) }, [0, 2, 3, 4]],
    [{ type: 'restoreCat', at: 9, cat: category('r', 1) }, [0, 1, 2, 3]],
    [{ type: 'addCat' }, [0, 1, 2, 3]],
    [{ type: 'paste', ci: 0, questions: [] }, [0, 1, 2, 3]],
    [{ type: 'load', data: null }, [-1, -1, -1, -1]],
  ];
  for (const [action, expected] of cases) {
    assert.deepEqual([0, 1, 2, 3].map((ci) => followCat(ci, action, before)), expected, JSON.stringify(action));
  }
});

// How the page modules under web/ import each other: never in a loop, and the
// editor's areas and dialogs reach the rest of the page only through its state.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const WEB = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');

function modules(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return modules(path);
    return /\.m?js$/.test(e.name) ? [path] : [];
  });
}

// Relative imports and re-exports of each module, as files.
function graph() {
  const edges = new Map();
  for (const file of modules(WEB)) {
    const text = readFileSync(file, 'utf8');
    const targets = [...text.matchAll(/(?:^|\n)\s*(?:import|export)\s[^;]*?from\s*["'](\.{1,2}\/[^"']+)["']/g)]
      .map((m) => resolve(dirname(file), m[1]));
    for (const t of targets) assert.ok(existsSync(t), relative(WEB, file) + ' imports ' + relative(WEB, t) + ', which is not there');
    edges.set(file, targets);
  }
  return edges;
}

// Every loop, each as the list of modules it passes.
export function loops(edges) {
  const found = [];
  const state = new Map();
  const visit = (file, stack) => {
    state.set(file, 'open');
    stack.push(file);
    for (const next of edges.get(file) || []) {
      if (state.get(next) === 'open') found.push(stack.slice(stack.indexOf(next)).concat(next));
      else if (!state.has(next)) visit(next, stack);
    }
    stack.pop();
    state.set(file, 'done');
  };
  for (const file of edges.keys()) if (!state.has(file)) visit(file, []);
  return found;
}

test('the loop finder finds a loop', () => {
  const edges = new Map([['a', ['b']], ['b', ['c']], ['c', ['a']], ['d', ['a']]]);
  assert.deepEqual(loops(edges), [['a', 'b', 'c', 'a']]);
  assert.deepEqual(loops(new Map([['a', ['b']], ['b', []], ['c', ['a', 'b']]])), []);
});

test('no module under web/ imports another that imports it back', () => {
  const found = loops(graph()).map((l) => l.map((f) => relative(WEB, f)).join(' -> '));
  assert.deepEqual(found, []);
});

test('the editor: areas and dialogs import the state, never each other; one entry wires them', () => {
  const edges = graph();
  const editor = join(WEB, 'editor');
  const entry = join(editor, 'editor.js');
  const allowed = new Set([join(editor, 'state.js'), join(editor, 'sample.js'), join(WEB, 'core', 'core.js'), join(WEB, 'shell', 'base.js'),
    join(WEB, 'shell', 'token.js')]);
  for (const [file, targets] of edges) {
    if (dirname(file) !== editor || file === entry) continue;
    for (const t of targets) assert.ok(allowed.has(t), relative(WEB, file) + ' imports ' + relative(WEB, t));
  }
  // Pages reach the core and the shell through their entries, which the page has as globals.
  for (const [file, targets] of edges) {
    if (!/^(editor|game|kit)$/.test(relative(WEB, dirname(file)))) continue;
    for (const t of targets) {
      const where = relative(WEB, t);
      if (where.startsWith('core/')) assert.equal(where, 'core/core.js', relative(WEB, file) + ' imports ' + where);
    }
  }
});

// Loads the core script the way the program serves it: every web/core/*.js in
// name order, joined into one text and run as a classic script.
import { readFileSync, readdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const dir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'core');

export function coreSource() {
  return readdirSync(dir)
    .filter((f) => f.endsWith('.js'))
    .sort()
    .map((f) => readFileSync(join(dir, f), 'utf8'))
    .join('');
}

// Runs the script in this realm (so its objects compare with the tests' own) and returns `Core`.
export function loadCore() {
  if (!globalThis.Core) vm.runInThisContext(coreSource(), { filename: 'core.js' });
  return globalThis.Core;
}

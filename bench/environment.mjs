// A program environment of its own for a benchmark's starts: HOME with the
// XDG folders inside it, no browser, and xdg-open a no-op.
import { mkdtempSync, writeFileSync, chmodSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function environment() {
  const home = mkdtempSync(join(tmpdir(), 'zelfira-bench-'));
  const bin = join(home, 'bin');
  mkdirSync(bin);
  writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
  chmodSync(join(bin, 'xdg-open'), 0o755);
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_CACHE_HOME: join(home, '.cache'),
    PATH: `${bin}:${process.env.PATH}`, ZELFIRA_BROWSER: join(home, 'no-browser') };
  return { home, env };
}

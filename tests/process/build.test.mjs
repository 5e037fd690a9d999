// The build does not depend on where the checkout lies: a path holding "+", "="
// and a blank still configures and makes the texts the program holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

const SOURCE = process.env.ZELFIRA_SOURCE ?? process.cwd();

test('a checkout path with "+", "=" and a blank builds the embedded texts', { timeout: 300_000 }, () => {
  const top = mkdtempSync(join(tmpdir(), 'zelfira-path-'));
  try {
    const src = join(top, 'a+b=c d');
    const files = execFileSync('git', ['ls-files', '-z', '--cached', '--others', '--exclude-standard'], { cwd: SOURCE })
      .toString().split('\0').filter((f) => f && !f.startsWith('node_modules/') && existsSync(join(SOURCE, f)));
    for (const f of files) {
      mkdirSync(dirname(join(src, f)), { recursive: true });
      cpSync(join(SOURCE, f), join(src, f));
    }
    symlinkSync(join(SOURCE, 'node_modules'), join(src, 'node_modules'));
    const build = join(src, 'build');
    execFileSync('cmake', ['-S', src, '-B', build, '-G', 'Ninja'], { stdio: 'pipe' });
    execFileSync('ninja', ['-C', build, 'gen/content.cc'], { stdio: 'pipe' });
    const content = readFileSync(join(build, 'gen', 'content.cc'), 'utf8');
    for (const name of ['editorPage', 'gamePage', 'kitPage', 'coreJS', 'baseJS', 'baseHTML', 'baseCSS', 'sigHTML']) {
      assert.match(content, new RegExp(`const std::string_view ${name}\\{${name}Bytes, [1-9]\\d*\\}`), name);
    }
  } finally {
    rmSync(top, { recursive: true, force: true });
  }
});

// Time of "/api/pdf" end to end with the real headless browser: the request,
// the job, the browser loading the kit page and printing it, the checks and the
// rename. The quiz is the largest one, with all five kit parts. The first print
// starts on an empty print profile; the others reuse it.
// Run after building: node bench/pdf_bench.mjs [runs]
import { largestQuiz } from './largest-quiz.mjs';
import { mkdtempSync, writeFileSync, chmodSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadCore } from '../tests/core/load-core.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
process.env.ZELFIRA_BIN ||= join(root, 'build', 'zelfira');
const { startApp } = await import('../tests/process/harness.mjs');

const runs = Number(process.argv[2] ?? 7);
const Core = loadCore();
const quiz = largestQuiz(Core);
const body = JSON.stringify({ name: 'bench', data: quiz, parts: ['guide', 'sheets', 'cards', 'scores', 'diplomas'] });

// Root needs --no-sandbox, which the program never adds; window calls are dropped.
const dir = mkdtempSync(join(tmpdir(), 'zelfira-pdfbench-'));
const wrapper = join(dir, 'browser');
writeFileSync(wrapper, '#!/bin/sh\ncase " $* " in *" --headless=new "*) exec /usr/bin/chromium --no-sandbox "$@";; esac\nexit 0\n');
chmodSync(wrapper, 0o755);

const app = await startApp({ browser: wrapper });
const times = [];
let size = 0;
try {
  for (let i = 0; i <= runs; i++) {
    const t0 = process.hrtime.bigint();
    const r = await app.request('/api/pdf', {
      method: 'POST', body, headers: { 'Content-Type': 'application/json' }, timeout: 130_000,
    });
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    if (r.status !== 200) throw new Error(`run ${i}: ${r.status} ${r.text}`);
    size = statSync(r.json().path).size;
    times.push(ms);
  }
} finally {
  await app.stop();
  rmSync(dir, { recursive: true, force: true });
}

const [cold, ...warm] = times;
warm.sort((a, b) => a - b);
const median = warm[Math.floor(warm.length / 2)];
console.log(`"/api/pdf", largest quiz, all parts, ${warm.length} runs on a used profile: ` +
  `median ${median.toFixed(0)} ms, max ${warm.at(-1).toFixed(0)} ms, min ${warm[0].toFixed(0)} ms; ` +
  `first print on an empty profile ${cold.toFixed(0)} ms; PDF ${size} bytes`);

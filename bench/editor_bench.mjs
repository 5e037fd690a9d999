// Figures of the editor page, not a test, with the largest quiz (6 categories of
// 10 questions with every text at its limit, 8 teams) in headless Chromium:
//   keystroke: the time of the update after one input event in a question's
//     text (what typing costs in script), and the same with the style and
//     layout of the next frame;
//   opening: the quiz opened as a quiz file, from its text to the whole form
//     drawn (script, and the layout that giving the focus back forces), the
//     first time in a new window and again in a window that has opened it.
// Run: node bench/editor_bench.mjs   (ZELFIRA_BIN picks the program; default build/zelfira)
// Each figure is given twice: wall-clock time in the page, which grows on a
// machine busy with other work, and the CPU time of the page's thread as the
// browser's trace records it for the same events, which does not.
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { largestQuiz } from './largest-quiz.mjs';
import { loadCore } from '../tests/core/load-core.mjs';
import { sample } from '../web/editor/sample.js';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.ZELFIRA_BIN ??= resolve(ROOT, 'build', 'zelfira');
const { launch, editorApp, openEditor } = await import('../tests/browser/editor-page.mjs');

const WINDOWS = 8;
const OPENINGS = 20;
const KEYSTROKES = 400;
const Core = loadCore();
const quiz = Core.normalize(largestQuiz(Core));
// Room for typing: the first question's text one unit short of its limit.
quiz.cats[0].qs[0].q = quiz.cats[0].qs[0].q.slice(0, -1);
const quizText = JSON.stringify(quiz);

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const p95 = (xs) => sorted(xs)[Math.floor(xs.length * 0.95)];
const best = (xs) => Math.min(...xs);
const ms = (x) => x.toFixed(2) + ' ms';

// Opens the quiz `times` times through the quiz file input, each time timing
// the handler of the file's text, which runs at once here.
function openAsFile({ text, times }) {
  const input = document.getElementById('fileInput');
  const files = new DataTransfer();
  files.items.add(new File([text], 'largest.quiz', { type: 'application/json' }));
  input.files = files.files;
  const out = [];
  const read = Blob.prototype.text;
  Blob.prototype.text = () => ({
    then(ok) {
      const t0 = performance.now();
      ok(text);
      out.push(performance.now() - t0);
    },
  });
  try {
    for (let i = 0; i < times; i++) input.dispatchEvent(new Event('change'));
  } finally {
    Blob.prototype.text = read;
  }
  if (document.querySelectorAll('.qcard').length !== 10) throw new Error('the form is not drawn');
  return out;
}

// The CPU times (ms) of the page's handlers of events of `type` while run() runs.
async function cpuTimes(browser, page, type, run) {
  await browser.startTracing(page, { categories: ['devtools.timeline'] });
  const result = await run();
  const { traceEvents } = JSON.parse((await browser.stopTracing()).toString());
  const cpu = traceEvents.filter((e) => e.ph === 'X' && e.name === 'EventDispatch' && e.args?.data?.type === type).map((e) => e.tdur / 1000);
  return { result, cpu };
}

const browser = await launch();
const app = await editorApp();
try {
  const first = [];
  const again = [];
  const firstCpu = [];
  const againCpu = [];
  for (let w = 0; w < WINDOWS; w++) {
    const page = await openEditor(browser, app, { draft: { id: '', data: sample() } });
    const { result: times, cpu } = await cpuTimes(browser, page, 'change', () => page.evaluate(openAsFile, { text: quizText, times: OPENINGS + 1 }));
    first.push(times[0]);
    again.push(...times.slice(1));
    firstCpu.push(cpu[0]);
    againCpu.push(...cpu.slice(1));
    if (page.errors.length) throw new Error(page.errors.join('\n'));
    await page.close();
  }

  const page = await openEditor(browser, app, { draft: { id: '', data: quiz } });
  const { result: keys, cpu: keysCpu } = await cpuTimes(browser, page, 'input', () => page.evaluate(async (n) => {
    const field = document.querySelector('#q0 textarea');
    field.focus();
    const script = [];
    const frame = [];
    const base = field.value;
    for (let i = 0; i < n; i++) {
      field.value = i % 2 ? base : base + 'א';
      const t0 = performance.now();
      field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'א' }));
      const t1 = performance.now();
      void document.body.offsetHeight;
      const t2 = performance.now();
      script.push(t1 - t0);
      frame.push(t2 - t0);
      if (i % 20 === 0) await new Promise((r) => setTimeout(r, 0));
    }
    return { script, frame };
  }, KEYSTROKES));
  if (page.errors.length) throw new Error(page.errors.join('\n'));

  console.log(`keystroke in a question of the largest quiz (${KEYSTROKES} input events): script median ${ms(median(keys.script))}, ` +
    `p95 ${ms(p95(keys.script))}, best ${ms(best(keys.script))}; with style and layout median ${ms(median(keys.frame))}; ` +
    `CPU median ${ms(median(keysCpu))}, p95 ${ms(p95(keysCpu))} (limit 2 ms script)`);
  console.log(`opening the largest quiz, first time in a window (${WINDOWS} windows): median ${ms(median(first))}, best ${ms(best(first))}; ` +
    `CPU median ${ms(median(firstCpu))}, worst ${ms(Math.max(...firstCpu))} (limit 50 ms)`);
  console.log(`opening it again (${again.length} times): median ${ms(median(again))}, p95 ${ms(p95(again))}, best ${ms(best(again))}; ` +
    `CPU median ${ms(median(againCpu))}, p95 ${ms(p95(againCpu))} (limit 50 ms)`);
} finally {
  await browser.close();
  await app.stop();
}

// Time of laying out the print kit of the largest quiz (6 categories of 10
// questions with every text at its limit, 8 teams, all five parts), once with
// its texts as they are (a character to escape in every six) and once with
// plain Hebrew texts of the same lengths: the kit's
// markup and style sheet (Core.kitParts, what the kit page runs) and the Word
// document model (Core.kitDoc, what the editor runs before "/api/docx").
// Each is timed on its first call in a fresh page of Debian's chromium (cold
// code: what a kit window or an editor action pays), then on warm calls. On a
// shared machine the least time is the figure that others' work disturbs least;
// the median is given beside it.
// Run: node bench/kit_bench.mjs [fresh pages, default 9]
import { chromium } from 'playwright-core';
import { largestQuiz } from './largest-quiz.mjs';
import { loadCore, coreSource } from '../tests/core/load-core.mjs';

const Core = loadCore();
const quiz = Core.clean(largestQuiz(Core));
const plain = JSON.parse(JSON.stringify(quiz).replace(/&|<|>|\\"|'/g, 'ש'));
const PAGES = Number(process.argv[2] ?? 9);
const WARM = 100;

// Runs in the page: the first call of each, then warm calls. Each call gets the
// quiz as fresh objects, as the page does from its JSON.
function inPage({ text, warm }) {
  const time = (fn) => {
    const quiz = JSON.parse(text);
    const t0 = performance.now();
    fn(quiz);
    return performance.now() - t0;
  };
  const parts = (q) => Core.kitParts(q);
  const doc = (q) => Core.kitDoc(q);
  const out = { firstParts: time(parts), firstDoc: time(doc), warmParts: [], warmDoc: [] };
  for (let i = 0; i < warm; i++) {
    out.warmParts.push(time(parts));
    out.warmDoc.push(time(doc));
  }
  return out;
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-gpu'],
});
const sorted = (list) => [...list].sort((a, b) => a - b);
const figures = (list) => {
  const s = sorted(list);
  return `least ${s[0].toFixed(2)} ms, median ${s[Math.floor(s.length / 2)].toFixed(2)} ms`;
};
try {
  for (const [label, q] of [['texts at their limits', quiz], ['plain texts', plain]]) {
    const text = JSON.stringify(q);
    const runs = [];
    for (let i = 0; i < PAGES; i++) {
      const page = await browser.newPage();
      await page.setContent('<!doctype html><script>' + (await coreSource()) + '</script>');
      runs.push(await page.evaluate(inPage, { text, warm: WARM }));
      await page.close();
    }
    const bytes = Core.kitParts(q).body.length;
    for (const [name, first, warm] of [['kitParts', 'firstParts', 'warmParts'], ['kitDoc', 'firstDoc', 'warmDoc']]) {
      console.log(`${name}, largest quiz, ${label}, all parts${name === 'kitParts' ? ` (${bytes} characters of markup)` : ''}: ` +
        `first call in a fresh page ${figures(runs.map((r) => r[first]))} (of ${PAGES}); ` +
        `warm ${figures(runs.flatMap((r) => r[warm]))} (limit 10 ms)`);
    }
  }
} finally {
  await browser.close();
}

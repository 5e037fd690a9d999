// Time of laying out the print kit of the largest quiz (6 categories of 10
// questions with every text at its limit, 8 teams, all five parts): the kit's
// markup and style sheet (Core.kitParts, what the kit page runs) and the Word
// document model (Core.kitDoc, what the editor runs before "/api/docx").
// Each is timed on its first call in a fresh page of Debian's chromium (no
// warm-up: what a kit window or an editor action pays), then as the median of
// warm calls, in the browser and in node.
// Run: node bench/kit_bench.mjs
import { chromium } from 'playwright-core';
import { largestQuiz } from './largest-quiz.mjs';
import { loadCore, coreSource } from '../tests/core/load-core.mjs';

const Core = loadCore();
const quiz = Core.clean(largestQuiz(Core));
const ROUNDS = 200;

function inPage({ quiz, rounds }) {
  const time = (fn) => {
    const t0 = performance.now();
    fn();
    return performance.now() - t0;
  };
  const median = (fn) => {
    const times = Array.from({ length: rounds }, () => time(fn)).sort((a, b) => a - b);
    return times[Math.floor(rounds / 2)];
  };
  const parts = () => Core.kitParts(JSON.parse(JSON.stringify(quiz)));
  const doc = () => Core.kitDoc(JSON.parse(JSON.stringify(quiz)));
  const firstParts = time(parts);
  const firstDoc = time(doc);
  return { firstParts, firstDoc, warmParts: median(parts), warmDoc: median(doc), bytes: parts().body.length };
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-gpu'],
});
const firsts = [];
let warm;
try {
  // Each round a new page, so that every first call starts from cold code.
  for (let i = 0; i < 5; i++) {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><script>' + (await coreSource()) + '</script>');
    const r = await page.evaluate(inPage, { quiz, rounds: ROUNDS });
    firsts.push(r);
    warm = r;
    await page.close();
  }
} finally {
  await browser.close();
}
const mid = (key) => firsts.map((r) => r[key]).sort((a, b) => a - b)[2];
const node = (globalThis.Core = Core, inPage({ quiz, rounds: ROUNDS }));
console.log(`kitParts, largest quiz, all parts (${warm.bytes} characters of markup): first call in chromium median ` +
  `${mid('firstParts').toFixed(2)} ms of 5; warm ${warm.warmParts.toFixed(2)} ms in chromium, ${node.warmParts.toFixed(2)} ms in node (limit 10 ms)`);
console.log(`kitDoc, largest quiz, all parts: first call in chromium median ${mid('firstDoc').toFixed(2)} ms of 5; ` +
  `warm ${warm.warmDoc.toFixed(2)} ms in chromium, ${node.warmDoc.toFixed(2)} ms in node (limit 10 ms)`);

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
// Then the kit page's own work after the markup is in place: fitting the
// cards and diplomas to their text (web/kit/fit.js), for the largest quiz and
// for the same in wide capitals (the worst the boxes meet), beside the time of
// the first layout of the whole kit for scale.
// Run: node bench/kit_bench.mjs [fresh pages, default 9]
import { readFileSync } from 'node:fs';
import { launch } from '../tests/browser/chromium.mjs';
import { largestQuiz } from './largest-quiz.mjs';
import { loadCore, coreSource } from '../tests/core/load-core.mjs';
import { capitalsQuiz } from '../tests/core/kit-quizzes.mjs';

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

const browser = await launch();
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

  // The kit page's fitting, in a page laid out as the kit page lays it out.
  const fitSource = readFileSync(new URL('../web/kit/fit.js', import.meta.url), 'utf8');
  const screen = /@media screen\{.*\}\}/.exec(readFileSync(new URL('../web/kit/kit.html', import.meta.url), 'utf8'))[0];
  for (const [label, q] of [['largest quiz', quiz], ['largest quiz in wide capitals', Core.clean(capitalsQuiz(Core))]]) {
    const kit = Core.kitParts(q);
    const layout = [];
    const fitting = [];
    let tall = 0;
    for (let i = 0; i < PAGES; i++) {
      const page = await browser.newPage();
      await page.setContent(`<!doctype html><html lang="he" dir="rtl"><head><style>${kit.css}</style><style>${screen}</style></head><body></body></html>`);
      await page.addScriptTag({ type: 'module', content: fitSource + '\nwindow.fitKit = fitKit;' });
      await page.waitForFunction(() => typeof window.fitKit === 'function');
      const r = await page.evaluate((body) => {
        const t0 = performance.now();
        document.body.innerHTML = body;
        document.body.getBoundingClientRect();
        const t1 = performance.now();
        window.fitKit(document.body);
        const t2 = performance.now();
        return { layout: t1 - t0, fitting: t2 - t1, tall: document.querySelectorAll('.card.tall').length };
      }, kit.body);
      layout.push(r.layout);
      fitting.push(r.fitting);
      tall = r.tall;
      await page.close();
    }
    console.log(`kit page, ${label}: markup put in and laid out ${figures(layout)}; ` +
      `cards and diplomas fitted ${figures(fitting)} (of ${PAGES}; ${tall} of 60 cards two rows tall)`);
  }
} finally {
  await browser.close();
}

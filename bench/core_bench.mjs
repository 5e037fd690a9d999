// Time of what the editor runs on every change (normalize, problems, summary)
// for the largest quiz: 6 categories of 10 questions with texts at their limits
// and 8 teams. Run: node bench/core_bench.mjs
import { largestQuiz } from './largest-quiz.mjs';
import { loadCore } from '../tests/core/load-core.mjs';

const Core = loadCore();
const quiz = largestQuiz(Core);
// As the editor holds it: the JSON text read back, not objects shared with earlier runs.
const input = JSON.parse(JSON.stringify(quiz));

let sink = 0;
function round(n) {
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < n; i++) {
    const d = Core.normalize(input);
    sink += Core.problems(d).count + Core.summary(d).length;
  }
  return Number(process.hrtime.bigint() - t0) / 1e6 / n;
}

round(2000); // warm up
const times = Array.from({ length: 7 }, () => round(2000)).sort((a, b) => a - b);
console.log(`normalize + problems + summary, largest quiz: median ${times[3].toFixed(4)} ms per call ` +
  `(best ${times[0].toFixed(4)}, worst ${times[6].toFixed(4)}; limit 0.2 ms)` + (sink < 0 ? '!' : ''));

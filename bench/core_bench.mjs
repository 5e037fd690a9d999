// Time of what the editor runs on every change (normalize, problems, summary)
// for the largest quiz: 6 categories of 10 questions with texts at their limits
// and 8 teams. Run: node bench/core_bench.mjs
import { loadCore } from '../tests/core/load-core.mjs';

const Core = loadCore();
const text = (n, seed) => ('תורה ופרשה ' + seed + ' "quiz" & <text> ').repeat(Math.ceil(n / 20)).slice(0, n);

const quiz = {
  ...Core.blank(),
  title: text(90, 'title'), audience: text(90, 'aud'), finalMsg: text(300, 'end'), theme: 'torah',
  teams: Array.from({ length: 8 }, (_, i) => ({ name: text(40, 'team' + i), color: Core.TEAM_COLORS[i] })),
  cats: Array.from({ length: 6 }, (_, c) => ({
    name: text(40, 'cat' + c),
    qs: Array.from({ length: 10 }, (_, q) => ({
      q: text(600, `${c}-${q}`), a: text(300, 'a'), opts: [0, 1, 2, 3].map((o) => text(160, 'opt' + o)),
      correct: q % 4, type: q % 2 ? 'choice' : 'open', pts: q === 9 ? 1000 : 0, note: text(400, 'note'),
    })),
  })),
};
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

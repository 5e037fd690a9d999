// Time of the storage routes as the editor meets them: "/api/state" (read at
// every start, lists the whole library) with 1,000 saved quizzes, and
// "/api/save" of a full quiz (6 categories of 10 questions, 8 teams).
// Run: node bench/storage_bench.mjs (ZELFIRA_BIN names the program; default
// build/zelfira).
import { startApp } from '../tests/process/harness.mjs';

const text = (n, seed) => (`שאלה על התורה ${seed} "quiz" & <text> `).repeat(Math.ceil(n / 30)).slice(0, n);

// A full quiz: every place filled, with texts of `scale` times their usual length.
function quiz(k, scale = 1) {
  const len = (n) => Math.round(n * scale);
  return {
    title: `חידון ${k} ${text(len(30), 'title')}`, audience: text(len(20), 'aud'), theme: 'torah', mode: 'board',
    time: 30, rowPts: [100, 200, 300, 400, 500, 600, 700, 800, 900, 1000], doubles: 2, penalty: true,
    finalMsg: text(len(80), 'end'),
    teams: Array.from({ length: 8 }, (_, i) => ({ name: text(len(12), 'team' + i), color: '#1f6feb' })),
    cats: Array.from({ length: 6 }, (_, c) => ({
      name: text(len(16), 'cat' + c),
      qs: Array.from({ length: 10 }, (_, q) => ({
        q: text(len(90), `${c}-${q}`), a: text(len(30), 'a'), opts: [0, 1, 2, 3].map((o) => text(len(25), 'opt' + o)),
        correct: q % 4, type: q % 2 ? 'choice' : 'open', pts: 0, note: '',
      })),
    })),
    _summary: '6 קטגוריות · 60 שאלות · 8 קבוצות',
  };
}

function figures(ms) {
  const s = [...ms].sort((a, b) => a - b);
  const at = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { p50: at(0.5), p99: at(0.99), min: s[0], max: s[s.length - 1] };
}
const fmt = (f) => `p50 ${f.p50.toFixed(2)} ms, p99 ${f.p99.toFixed(2)} ms (min ${f.min.toFixed(2)}, max ${f.max.toFixed(2)})`;

async function timed(fn) {
  const t0 = process.hrtime.bigint();
  const r = await fn();
  if (r.status !== 200) throw new Error(`${r.status} ${r.text}`);
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

// Saves of a full quiz, each under a new identifier.
const saver = await startApp();
try {
  const full = JSON.stringify({ id: '', data: quiz(0) });
  const largest = JSON.stringify({ id: '', data: quiz(0, 6) });
  for (let i = 0; i < 20; i++) await timed(() => saver.api('/api/save', full));  // warm up
  const saves = [];
  for (let i = 0; i < 500; i++) saves.push(await timed(() => saver.api('/api/save', full)));
  console.log(`/api/save, full quiz (${(Buffer.byteLength(full) / 1024).toFixed(0)} KiB): ${fmt(figures(saves))}`);
  const bigSaves = [];
  for (let i = 0; i < 200; i++) bigSaves.push(await timed(() => saver.api('/api/save', largest)));
  console.log(`/api/save, full quiz with long texts (${(Buffer.byteLength(largest) / 1024).toFixed(0)} KiB): ${fmt(figures(bigSaves))}`);
} finally {
  await saver.stop();
}

// The start-up state with a library of 1,000 full quizzes.
const app = await startApp();
try {
  for (let k = 0; k < 1000; k++) await app.api('/api/save', { id: '', data: quiz(k) });
  const count = (await app.api('/api/saved')).json().length;
  for (let i = 0; i < 5; i++) await timed(() => app.api('/api/state'));  // warm up
  const states = [];
  for (let i = 0; i < 50; i++) states.push(await timed(() => app.api('/api/state')));
  const f = figures(states);
  console.log(`/api/state with ${count} library entries (${(count * Buffer.byteLength(JSON.stringify(quiz(1))) / 1048576).toFixed(0)} MiB): ` +
    `${fmt(f)}; target 50 ms: ${f.p50 <= 50 ? 'met' : 'NOT met'}`);
} finally {
  await app.stop();
}

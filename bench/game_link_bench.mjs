// The host's window and the audience's, in headless Chromium on a page the
// program serves, with the largest quiz (6 x 10, eight teams, long texts): the
// time from a marking made in one window (a team right, clicked in the page)
// to the next frame drawn in the other with the new score in its score bar.
// Both windows read one clock (performance.timeOrigin + performance.now()).
// Half the markings are made in the host's window, half in the audience's.
// Limit: 100 ms.
// Run after building: node bench/game_link_bench.mjs
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { largestQuiz } from './largest-quiz.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
process.env.ZELFIRA_BIN ||= join(root, 'build', 'zelfira');
const { startGameApp, launch, Core } = await import('../tests/browser/game-page.mjs');

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { n: s.length, median: at(0.5), p95: at(0.95), max: s.at(-1) };
};
const ms = (x) => x.toFixed(1) + ' ms';

// In the window that watches: the time of the first frame after its score bar changed.
function watch() {
  window.__drawn = null;
  const bar = document.getElementById('scorebar');
  const seen = new MutationObserver(() => {
    seen.disconnect();
    requestAnimationFrame(() => { window.__drawn = performance.timeOrigin + performance.now(); });
  });
  seen.observe(bar, { childList: true, subtree: true, characterData: true });
}

const app = await startGameApp();
const browser = await launch();
try {
  const quiz = { ...largestQuiz(Core), double: false, seconds: 0 };
  const url = await app.playUrl(quiz);
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const aud = await context.newPage();
  await aud.goto(url);
  await aud.click('[data-act=new]');
  const [host] = await Promise.all([context.waitForEvent('page'), aud.click('#hostBtn')]);
  await host.waitForSelector('.host-badge');
  await host.setViewportSize({ width: 1366, height: 768 });
  const times = { host: [], audience: [] };
  const cells = [];
  for (let c = 0; c < 6; c++) for (let q = 0; q < 10; q++) cells.push(`${c}-${q}`);
  for (const [i, k] of cells.entries()) {
    const [from, to, name] = i % 2 ? [aud, host, 'audience'] : [host, aud, 'host'];
    await from.click(`[data-tile="${k}"]`);
    await to.waitForSelector(`#screen .q-screen`);
    await from.waitForSelector(`#screen .q-screen`);
    await to.evaluate(watch);
    const t0 = await from.evaluate(() => {
      const t = performance.timeOrigin + performance.now();
      document.querySelector('[data-win="0"]').click();
      return t;
    });
    await to.waitForFunction(() => window.__drawn !== null);
    times[name].push((await to.evaluate(() => window.__drawn)) - t0);
    await Promise.all([aud, host].map((p) => p.waitForSelector('#screen .board-screen, #screen .end'))); // the end after the last
  }
  for (const [name, list] of Object.entries(times)) {
    const s = stats(list);
    console.log(`a marking made in the ${name}'s window, drawn in the other: ${s.n} markings, ` +
      `median ${ms(s.median)}, p95 ${ms(s.p95)}, max ${ms(s.max)} (limit 100 ms)`);
  }
  await context.close();
} finally {
  await browser.close();
  await app.stop();
}

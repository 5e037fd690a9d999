// The game window in headless Chromium, on a page the program serves:
// 1. drawing the board of the largest quiz (6 x 10, eight teams, long texts):
//    the script time of one redraw (markup of the board and the score bar put
//    into the page), and the same with the layout forced after it; limit 5 ms
//    of scripting;
// 2. the confetti of the end screen with eight teams: the time between
//    animation frames (60 frames a second is 16.7 ms) and the script time of
//    each frame;
// 3. a team's buzzer on a question of the largest quiz (eight teams, buzzers
//    on): from the key's event (its time stamp, as the browser's input got it)
//    to the start of the buzzer's sound, and to the first frame drawn with the
//    team's colour around the question; limit 50 ms.
// Run after building: node bench/game_bench.mjs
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
const ms = (x) => x.toFixed(2) + ' ms';

// Times every animation-frame callback of the page, and keeps the frame times.
function frameSpy() {
  window.__frames = { starts: [], work: [] };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const t0 = performance.now();
    cb(t);
    window.__frames.work.push(performance.now() - t0);
  });
  const tick = (t) => {
    window.__frames.starts.push(t);
    raf(tick);
  };
  raf(tick);
}

const app = await startGameApp();
const browser = await launch();
try {
  const quiz = { ...largestQuiz(Core), double: true };
  const url = await app.playUrl(quiz);
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const page = await context.newPage();
  await page.addInitScript(frameSpy);
  await page.goto(url);
  await page.click('[data-act=new]');

  const board = await page.evaluate(() => {
    const redraw = document.getElementById('boardBtn'); // on the board, it draws the board again
    const script = [];
    const withLayout = [];
    for (let i = 0; i < 300; i++) {
      const t0 = performance.now();
      redraw.click();
      const t1 = performance.now();
      void document.body.offsetHeight;
      const t2 = performance.now();
      script.push(t1 - t0);
      withLayout.push(t2 - t0);
    }
    return { script, withLayout, tiles: document.querySelectorAll('[data-tile]').length };
  });
  const b = stats(board.script.slice(20));
  const bl = stats(board.withLayout.slice(20));
  console.log(`board of the largest quiz (${board.tiles} tiles, 8 teams), ${b.n} redraws:`);
  console.log(`  script:          median ${ms(b.median)}, p95 ${ms(b.p95)}, max ${ms(b.max)} (limit 5 ms)`);
  console.log(`  script + layout: median ${ms(bl.median)}, p95 ${ms(bl.p95)}, max ${ms(bl.max)}`);

  // The end screen, and the frames while its confetti falls.
  await page.click('#endBtn');
  const frames0 = await page.evaluate(() => window.__frames.starts.length);
  await page.click('#sureYes');
  await page.waitForTimeout(5300);
  const f = await page.evaluate((from) => ({
    starts: window.__frames.starts.slice(from),
    work: window.__frames.work,
    hidden: document.getElementById('confetti').hidden,
  }), frames0);
  // The frames of the confetti's five seconds, from the first one drawn.
  const during = f.starts.filter((t) => t < f.starts[0] + 5000);
  const gaps = during.slice(1).map((t, i) => t - during[i]);
  const g = stats(gaps);
  // The confetti's own frames are the timed callbacks past the counter's own (which do nothing).
  const w = stats(f.work.filter((x) => x > 0.01));
  const late = gaps.filter((x) => x > 1000 / 60 * 1.5).length;
  console.log(`confetti, 180 pieces, 8 teams, ${during.length} frames in its 5 s:`);
  console.log(`  frame interval:  median ${ms(g.median)}, p95 ${ms(g.p95)}, max ${ms(g.max)}; ` +
    `${(1000 / g.median).toFixed(1)} frames a second; ${late} of ${g.n} frames over 25 ms`);
  console.log(`  script a frame:  median ${ms(w.median)}, p95 ${ms(w.p95)}, max ${ms(w.max)}; canvas hidden after 5 s: ${f.hidden}`);
  await context.close();

  // A buzzer's press: the key as the browser's input gets it, on a question
  // drawn anew each time (the last team's key: the far end of the list).
  const buzzContext = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const bp = await buzzContext.newPage();
  await bp.addInitScript(() => {
    window.__buzz = [];
    let at = null;
    addEventListener('keydown', (e) => { at = { key: e.timeStamp }; }, true);
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (...args) {
      if (at && at.sound === undefined) at.sound = performance.now();
      return start.apply(this, args);
    };
    new MutationObserver(() => {
      const q = document.querySelector('.q-screen.buzzed');
      if (!q || !at || at.colour !== undefined) return;
      const mine = at;
      mine.colour = -1;
      // Drawn: the frame after the change has been painted when the next one begins.
      requestAnimationFrame(() => requestAnimationFrame(() => {
        mine.colour = performance.now();
        window.__buzz.push(mine);
      }));
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
  });
  await bp.goto(url);
  await bp.click('[data-act=new]');
  await bp.click('#buzzBtn');
  const cdp = await buzzContext.newCDPSession(bp);
  const tiles = await bp.$$eval('[data-tile]', (ts) => ts.map((t) => t.dataset.tile).filter((k) => k !== '0-0'));
  const RUNS = 40;
  for (let n = 0; n < RUNS; n++) {
    await bp.click(`[data-tile="${tiles[n % tiles.length]}"]`);
    await bp.waitForSelector('.q-screen');
    const key = { key: '/', code: 'Slash', windowsVirtualKeyCode: 191 };
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key, text: '/' });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    await bp.waitForFunction((i) => window.__buzz.length > i, n);
    await bp.keyboard.press('Escape');
    await bp.waitForSelector('.board-screen');
  }
  const presses = await bp.evaluate(() => window.__buzz);
  const sound = stats(presses.map((p) => p.sound - p.key));
  const colour = stats(presses.map((p) => p.colour - p.key));
  console.log(`a buzzer's press, 8 teams, ${presses.length} presses (limit 50 ms):`);
  console.log(`  key to its sound:            median ${ms(sound.median)}, p95 ${ms(sound.p95)}, max ${ms(sound.max)}`);
  console.log(`  key to its colour drawn:     median ${ms(colour.median)}, p95 ${ms(colour.p95)}, max ${ms(colour.max)}`);
  await buzzContext.close();
} finally {
  await browser.close();
  await app.stop();
}

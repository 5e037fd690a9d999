// The game window in headless Chromium, on a page the program serves:
// 0. fitting the screens of the largest quiz to a 1024 x 768 window: the
//    script time of drawing a question (its markup and the search for its
//    text's size, in one go), and of fitting each screen again when the
//    window changes size (the score bar and the screen, in one animation
//    frame); limit 5 ms of scripting;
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
// Each figure is given as wall-clock time in the page and as the CPU time of
// the page's thread from the browser's trace (the click's handler, or the
// animation frame); on a machine busy with other work only the second holds.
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
const line = (x) => `median ${ms(x.median)}, p95 ${ms(x.p95)}, max ${ms(x.max)}`;

// The CPU times (ms) of the page's trace events that `pick` keeps while run()
// runs: whole (cpu), and without the style and layout work that the browser
// does inside them (js: the script's own time).
const RENDERING = new Set(['Layout', 'UpdateLayoutTree']);
async function cpuTimes(browser, page, pick, run) {
  await browser.startTracing(page, { categories: ['devtools.timeline'] });
  const result = await run();
  const { traceEvents } = JSON.parse((await browser.stopTracing()).toString());
  const timed = traceEvents.filter((e) => e.ph === 'X' && e.tdur !== undefined);
  const picked = timed.filter(pick);
  const rendering = timed.filter((e) => RENDERING.has(e.name));
  const within = (o, e) => e.tid === o.tid && e.ts >= o.ts && e.ts + e.dur <= o.ts + o.dur;
  const js = picked.map((o) => (o.tdur - rendering.filter((e) => within(o, e)).reduce((t, e) => t + e.tdur, 0)) / 1000);
  return { result, cpu: picked.map((e) => e.tdur / 1000), js };
}
const clicks = (e) => e.name === 'EventDispatch' && e.args?.data?.type === 'click';
const frames = (e) => e.name === 'FireAnimationFrame';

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

  // 0. The fit, at 1024 x 768, on a quiz without doubles (no splash between the board and a question).
  const fitPage = await context.newPage();
  await fitPage.setViewportSize({ width: 1024, height: 768 });
  await fitPage.addInitScript(frameSpy);
  await fitPage.goto(await app.playUrl({ ...largestQuiz(Core), double: false, title: largestQuiz(Core).title.slice(0, -1) + 'F' }));
  await fitPage.click('[data-act=new]');
  const { result: asked, cpu: askedCpu, js: askedJs } = await cpuTimes(browser, fitPage, clicks, () => fitPage.evaluate(() => {
    const times = [];
    for (const key of [...document.querySelectorAll('[data-tile]')].map((t) => t.dataset.tile)) {
      const tile = document.querySelector(`[data-tile="${key}"]`);
      const t0 = performance.now();
      tile.click(); // the question's markup, and its text sized to the stage
      times.push(performance.now() - t0);
      document.querySelector('[data-act=back]').click();
    }
    return times;
  }));
  console.log(`fit at 1024x768, largest quiz (6 x 10, 8 teams, every text at its limit):`);
  console.log(`  a question drawn and fitted, ${asked.length} questions: wall ${line(stats(asked))}`);
  console.log(`    CPU ${line(stats(askedCpu.filter((_, i) => i % 2 === 0)))}`);
  console.log(`    of which script ${line(stats(askedJs.filter((_, i) => i % 2 === 0)))} (limit 5 ms)`);
  // A new window size: the bar and the screen are arranged again in the next animation frame.
  const refit = async () => {
    const times = [];
    const { cpu, js } = await cpuTimes(browser, fitPage, frames, async () => {
      for (let i = 0; i < 20; i++) {
        const from = await fitPage.evaluate(() => window.__frames.work.length);
        await fitPage.setViewportSize({ width: 1024 + ((i + 1) % 2), height: 768 });
        await fitPage.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const work = await fitPage.evaluate((k) => window.__frames.work.slice(k), from);
        times.push(Math.max(0, ...work));
      }
    });
    // The costliest frame of each resize: the one that fitted.
    const top = cpu.map((c, i) => [c, js[i]]).sort((x, y) => y[0] - x[0]).slice(0, times.length);
    return { wall: stats(times), cpu: stats(top.map((x) => x[0])), js: stats(top.map((x) => x[1])) };
  };
  const screens = [['board', async () => {}], ['question', async () => fitPage.click('[data-tile="0-0"]')],
    ['answer', async () => fitPage.keyboard.press('Space')], ['end', async () => { await fitPage.click('#endBtn'); await fitPage.click('#sureYes'); }]];
  for (const [name, go] of screens) {
    await go();
    const r = await refit();
    console.log(`  ${name.padEnd(8)} fitted again on a resize, ${r.wall.n} times: wall ${line(r.wall)}`);
    console.log(`    CPU ${line(r.cpu)}; of which script ${line(r.js)} (limit 5 ms)`);
  }
  await fitPage.close();

  const { result: board, cpu: boardCpu, js: boardJs } = await cpuTimes(browser, page, clicks, () => page.evaluate(() => {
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
  }));
  const b = stats(board.script.slice(20));
  const bl = stats(board.withLayout.slice(20));
  console.log(`board of the largest quiz (${board.tiles} tiles, 8 teams) at 1920x1080, ${b.n} redraws:`);
  console.log(`  script:          wall ${line(b)}; CPU ${line(stats(boardCpu.slice(20)))}`);
  console.log(`    of which script ${line(stats(boardJs.slice(20)))} (limit 5 ms)`);
  console.log(`  script + layout: wall ${line(bl)}`);

  // The end screen, and the frames while its confetti falls.
  await page.click('#endBtn');
  const frames0 = await page.evaluate(() => window.__frames.starts.length);
  const { result: f, cpu: confettiCpu } = await cpuTimes(browser, page, frames, async () => {
    await page.click('#sureYes');
    await page.waitForTimeout(5300);
    return page.evaluate((from) => ({
      starts: window.__frames.starts.slice(from),
      work: window.__frames.work,
      hidden: document.getElementById('confetti').hidden,
    }), frames0);
  });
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
  console.log(`  script a frame:  wall ${line(w)}; CPU of a frame ${line(stats(confettiCpu))}; canvas hidden after 5 s: ${f.hidden}`);
  await context.close();

  // A buzzer's press: the key as the browser's input gets it, on a question
  // drawn anew each time (the last team's key: the far end of the list).
  const buzzContext = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const bp = await buzzContext.newPage();
  await bp.addInitScript(() => {
    window.__buzz = [];
    let at = null;
    addEventListener('keydown', (e) => { at = { key: e.timeStamp }; }, true);
    // After the page's own handler (on the document): the press handled.
    addEventListener('keydown', () => { if (at) at.handled = performance.now(); });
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
      // Drawn: the frame with the change has been painted when the next one
      // begins (an upper bound, by up to one frame).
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
  const handled = stats(presses.map((p) => p.handled - p.key));
  const sound = stats(presses.map((p) => p.sound - p.key));
  const colour = stats(presses.map((p) => p.colour - p.key));
  console.log(`a buzzer's press, 8 teams, ${presses.length} presses (limit 50 ms):`);
  console.log(`  key to its handler's end:    median ${ms(handled.median)}, p95 ${ms(handled.p95)}, max ${ms(handled.max)}`);
  console.log(`  key to its sound:            median ${ms(sound.median)}, p95 ${ms(sound.p95)}, max ${ms(sound.max)}`);
  console.log(`  key to its colour drawn:     median ${ms(colour.median)}, p95 ${ms(colour.p95)}, max ${ms(colour.max)}`);
  await buzzContext.close();
} finally {
  await browser.close();
  await app.stop();
}

// The host's window beside the audience's (game-look.mjs): its board with the
// doubles, a question with its answer (open and multiple choice; with the
// question's picture and the answer's), a double and the answer shown, at the
// sizes of an old projector, a laptop and a monitor.
// It fits as the game does (no scrolling, controls whole and 44 px or more,
// texts at 12 px or more), and axe-core finds nothing in it. Screenshots go to
// the build folder's screens/game/host-*.png when asked for (shots.mjs).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { startGameApp, launch } from './game-page.mjs';
import { axeViolations } from './axe.mjs';
import { screenshot } from './shots.mjs';
import { DIR, QUIZZES, savedGame, bigScores, problems, summary } from './game-look.mjs';

describe('the host window at every computer size', () => {
  let app;
  let browser;
  let alive;
  before(async () => {
    mkdirSync(DIR, { recursive: true });
    const started = await Promise.allSettled([startGameApp(), launch()]);
    [app, browser] = started.map((r) => r.value);
    const failed = started.find((r) => r.status === 'rejected');
    if (failed) throw failed.reason;
    alive = setInterval(() => app.request('/alive').catch(() => {}), 5000);
  });
  after(async () => {
    clearInterval(alive);
    await browser?.close();
    await app?.stop();
  });

  it('fits each screen, and axe-core finds nothing in it', async () => {
    const quiz = QUIZZES.ordinary;
    const url = await app.playUrl(quiz);
    const found = [];
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const aud = await context.newPage();
    await aud.goto(url);
    await aud.evaluate(({ key, value }) => localStorage.setItem(key, value), savedGame(quiz, bigScores(quiz.teams.length)));
    await aud.reload();
    await aud.click('[data-act=resume]');
    const [host] = await Promise.all([context.waitForEvent('page'), aud.click('#hostBtn')]);
    host.errors = [];
    host.on('pageerror', (e) => host.errors.push(String(e)));
    await host.waitForSelector('.host-badge');
    await host.waitForSelector('.board-screen');
    for (const [width, height] of [[1024, 768], [1366, 768], [1920, 1080]]) {
      await host.setViewportSize({ width, height });
      const size = `${width}x${height}`;
      const check = async (screen) => {
        // The layout follows a new size at the next frame.
        await host.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        await screenshot(host, { path: `${DIR}/host-${size}-${screen}.png`, animations: 'disabled' });
        const p = await problems(host, { floor: 12, computer: true, whole: 15 });
        found.push(...p.out.map((line) => `host ${size} ${screen}: ${line}`));
        if (width === 1366) for (const v of await axeViolations(host)) found.push(`host ${size} ${screen} axe: ${v}`);
      };
      await check('board');
      assert.ok(await host.$('.tile.dbl[data-tile="1-2"]'), 'the double at 1-2 is marked');
      // The question with a wide picture and its answer's (both shown to the host at once), and the choice with a tall one.
      for (const [tile, screen] of [['0-2', 'question'], ['0-1', 'choice'], ['3-2', 'picture'], ['4-1', 'picture-choice']]) {
        await host.click(`[data-tile="${tile}"]`);
        await host.waitForSelector('.q-screen .host-tag');
        await host.waitForFunction(() => [...document.querySelectorAll('.q-screen img[data-pic]')].every((i) => i.complete && i.naturalWidth > 0));
        await check(screen);
        await host.keyboard.press('Escape');
        await host.waitForSelector('.board-screen');
      }
      await host.click('[data-tile="1-2"]');
      await host.waitForSelector('.q-screen .host-tag', { timeout: 8000 });
      await check('double');
      await host.click('#revealBtn');
      await check('answer');
      await host.keyboard.press('Escape');
      await host.waitForSelector('.board-screen');
    }
    assert.deepEqual(host.errors, []);
    await context.close();
    assert.deepEqual(summary(found), []);
  });
});

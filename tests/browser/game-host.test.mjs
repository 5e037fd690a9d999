// The host's window beside the audience's: opened from the game (button and
// key), it shows the answers and the doubles; an act in either window shows
// in both; closing it leaves the game, reopening or reloading either window
// picks the game up; a blocked window is told in Hebrew. In the program's
// window, and in the stand-alone file opened from disk with every network
// request failing the test (with the broadcast channel, and without it,
// through the opener).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { Core, startGameApp, launch, makeQuiz, packed, openGame, seen } from './game-page.mjs';
import { waitFor } from '../process/harness.mjs';
import { storageKey } from '../../web/game/rules.js';

const keyOf = (quiz) => storageKey(Core.unpack(packed(quiz)));

// What either window shows, for comparing the two.
async function shows(page) {
  const s = await seen(page);
  return page.evaluate((s) => ({
    ...s,
    answer: document.querySelector('#answer:not([hidden]) .ans')?.textContent ?? null,
    revealBtn: !!document.querySelector('#revealBtn:not([hidden])'),
    pause: document.getElementById('pauseBtn')?.textContent ?? null,
    used: [...document.querySelectorAll('.tile.used')].map((t) => t.dataset.tile),
    lost: [...document.querySelectorAll('[data-lose]:disabled')].map((b) => Number(b.dataset.lose)),
  }), s);
}

// Waits until `page` shows what `want` names (a subset of `shows`).
async function until(page, want, ms = 5000) {
  let last;
  try {
    await waitFor(async () => {
      last = await shows(page);
      return Object.entries(want).every(([k, v]) => JSON.stringify(last[k]) === JSON.stringify(v));
    }, ms);
  } catch (e) {
    assert.fail(`wanted ${JSON.stringify(want)}, the window shows ${JSON.stringify(last)}`);
  }
}

// Opens the host's window from `page` by its button (or its key) and gives it, loaded.
async function openHost(page, how = 'button') {
  const [host] = await Promise.all([
    page.context().waitForEvent('page'),
    how === 'button' ? page.click('#hostBtn') : page.keyboard.press('KeyH'),
  ]);
  host.errors = [];
  host.on('pageerror', (e) => host.errors.push('page: ' + e));
  host.on('console', (m) => { if (m.type() === 'error') host.errors.push('console: ' + m.text()); });
  await host.waitForLoadState();
  await host.waitForSelector('.host-badge');
  return host;
}

const quiz = makeQuiz({ cats: 3, qs: 2, teams: 3, seconds: 30, negative: true, double: true });
quiz.cats[1].qs[1] = { ...quiz.cats[1].qs[1], type: 'choice', opts: ['one', 'two', 'three', 'four'], correct: 2, note: 'n 1-1' };

// The same play in a pair of windows, wherever they come from: acts in each,
// seen in both.
async function playPair(aud, host) {
  // The host window sees the doubles' places; the audience's does not.
  const doubles = JSON.parse(await aud.evaluate((k) => localStorage.getItem(k), keyOf(quiz))).doubles;
  assert.ok(Object.keys(doubles).length > 0, 'the game hides doubles');
  assert.deepEqual(await host.$$eval('.tile.dbl', (ts) => ts.map((t) => t.dataset.tile).sort()), Object.keys(doubles).sort());
  assert.equal(await aud.$$eval('.tile.dbl, .dbl-mark', (ts) => ts.length), 0);
  const plain = '0-0'; // the first row hides no double

  // A question asked in the audience's window: the host sees its answer at once, the audience does not.
  await aud.click(`[data-tile="${plain}"]`);
  await until(host, { screen: 'q-screen', question: `q ${plain}`, answer: `a ${plain}`, revealBtn: true });
  assert.equal(await host.textContent('.host-tag'), Core.GAME.hostHidden);
  assert.match(await host.textContent('.host-next'), new RegExp(Core.GAME.hostNext + 'team 2'));
  assert.equal((await shows(aud)).answer, null);
  // Paused in the host's window, going on in the audience's; a team loses in the host's.
  await host.click('#pauseBtn');
  await until(aud, { pause: Core.GAME.goOn });
  await aud.click('#pauseBtn');
  await until(host, { pause: Core.GAME.pause });
  await host.click('[data-lose="2"]');
  await until(aud, { lost: [2], scores: [0, 0, -100] });
  // Shown to the audience from the host's window, marked from the audience's keyboard.
  await host.click('#revealBtn');
  await until(aud, { answer: `a ${plain}`, revealBtn: false });
  assert.equal(await host.textContent('.host-tag'), Core.GAME.hostShown);
  await aud.keyboard.press('1');
  for (const p of [aud, host]) await until(p, { screen: 'board-screen', scores: [100, 0, -100], turn: 1, used: [plain] });
  // A correction and a turn switched in the host's window.
  await host.click('[data-plus="1"]');
  await host.click('[data-act=turn]');
  for (const p of [aud, host]) await until(p, { scores: [100, 100, -100], turn: 2 });
  // Buzzers switched on in the host's window; a team's press in the audience's
  // takes the question in both; its wrong answer marked in the host's, taken
  // back by undo in the audience's: both windows back where they were.
  await host.click('#buzzBtn');
  await waitFor(() => aud.$eval('#buzzBtn', (b) => b.getAttribute('aria-pressed') === 'true'), 5000);
  await aud.click('[data-tile="2-0"]');
  await until(host, { screen: 'q-screen', question: 'q 2-0' }, 8000);
  await aud.waitForSelector('#revealBtn');
  await aud.keyboard.press('KeyL'); // the second team's key
  const held = (p) => p.evaluate(() => [document.querySelector('.q-screen')?.classList.contains('buzzed'),
    [...document.querySelectorAll('#scorebar .sbox')].findIndex((b) => b.classList.contains('buzz'))]);
  for (const p of [aud, host]) await waitFor(async () => JSON.stringify(await held(p)) === '[true,1]', 5000);
  await host.click('[data-lose="1"]');
  for (const p of [aud, host]) await until(p, { lost: [1], scores: [100, 0, -100] });
  for (const p of [aud, host]) await waitFor(async () => JSON.stringify(await held(p)) === '[false,-1]', 5000);
  await aud.keyboard.press('Control+KeyZ');
  for (const p of [aud, host]) await until(p, { screen: 'q-screen', lost: [], scores: [100, 100, -100] });
  for (const p of [aud, host]) await waitFor(async () => JSON.stringify(await held(p)) === '[true,1]', 5000);
  await host.keyboard.press('Escape');
  await host.click('#buzzBtn');
  for (const p of [aud, host]) await until(p, { screen: 'board-screen', used: [plain], turn: 2 });
  await waitFor(() => aud.$eval('#buzzBtn', (b) => b.getAttribute('aria-pressed') === 'false'), 5000);
  // A multiple-choice question asked from the host's window, its option marked there only, then back to the board.
  await host.click('[data-tile="1-1"]');
  await until(aud, { screen: 'q-screen', question: 'q 1-1' }, 8000);
  await host.waitForSelector('.opt.right');
  assert.equal(await aud.$$eval('.opt.right', (o) => o.length), 0);
  assert.equal(await host.textContent('.note'), 'n 1-1');
  await host.keyboard.press('Escape');
  for (const p of [aud, host]) await until(p, { screen: 'board-screen', used: [plain] });
  return { plain, next: '1-0' }; // another of the first row, for the rest of the test
}

describe('the host window', () => {
  let app;
  let browser;
  let alive;
  before(async () => {
    [app, browser] = await Promise.all([startGameApp(), launch()]);
    alive = setInterval(() => app.request('/alive').catch(() => {}), 5000);
  });
  after(async () => {
    clearInterval(alive);
    await browser?.close();
    await app?.stop();
  });

  it('in the program: acts in either window show in both; closed, reopened and reloaded, the game goes on', async () => {
    const url = await app.playUrl(quiz);
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const aud = await openGame(context, url);
    await aud.click('[data-act=new]');
    const host = await openHost(aud);
    assert.match(host.url(), /#host=[a-z0-9]+$/);
    assert.match(await host.title(), new RegExp('^' + Core.GAME.hostTitle));
    const { plain, next } = await playPair(aud, host);

    // Closed: the audience's game stays as it was, and plays on alone.
    await aud.click(`[data-tile="${next}"]`);
    const asked = (await shows(aud)).question;
    await host.close();
    await aud.click('#revealBtn');
    await until(aud, { question: asked, revealBtn: false });
    // Reopened by its key: the question on the audience's screen, its answer shown.
    const again = await openHost(aud, 'key');
    await until(again, { screen: 'q-screen', question: asked, revealBtn: false, scores: [100, 100, -100] });
    await again.keyboard.press('2');
    for (const p of [aud, again]) await until(p, { screen: 'board-screen', scores: [100, 200, -100], used: [plain, next].sort() });

    // Either window reloaded: it joins the other where it stands.
    await again.click('[data-tile="1-1"]');
    await until(aud, { screen: 'q-screen', question: 'q 1-1' }, 8000);
    await aud.reload();
    await until(aud, { screen: 'q-screen', question: 'q 1-1', revealBtn: true, scores: [100, 200, -100] });
    assert.equal(await aud.$$eval('.opt.right', (o) => o.length), 0);
    await again.reload();
    await until(again, { screen: 'q-screen', question: 'q 1-1', revealBtn: true });
    await again.waitForSelector('.opt.right');
    await again.keyboard.press('0');
    for (const p of [aud, again]) await until(p, { screen: 'board-screen', turn: 1 });
    // The audience's button brings the open host window forward instead of another.
    const pages = context.pages().length;
    await aud.click('#hostBtn');
    assert.equal(context.pages().length, pages);
    assert.deepEqual([aud.errors, again.errors], [[], []]);
    await context.close();
  });

  it('a second window of the game that is not of the pair keeps its own screen', async () => {
    const url = await app.playUrl(makeQuiz({ title: 'other', teams: 2 }));
    const context = await browser.newContext();
    const aud = await openGame(context, url);
    const other = await openGame(context, url);
    await aud.click('[data-act=new]');
    const host = await openHost(aud);
    await host.click('[data-tile="0-0"]');
    await until(aud, { screen: 'q-screen' });
    await other.waitForTimeout(300); // nothing is expected to come: a moment for a stray message to land
    assert.equal((await seen(other)).screen, 'intro');
    await context.close();
  });

  it('a blocked window is told in Hebrew, and the game goes on', async () => {
    const url = await app.playUrl(quiz);
    const context = await browser.newContext();
    const aud = await openGame(context, url, () => { window.open = () => null; });
    await aud.click('[data-act=new]');
    await aud.keyboard.press('KeyH');
    await aud.waitForSelector('#noteDlg:not([hidden])');
    assert.deepEqual([await aud.textContent('#noteT'), await aud.textContent('#noteP')], Core.GAME.hostBlocked);
    await aud.click('#noteOk');
    assert.equal(await aud.isHidden('#noteDlg'), true);
    await aud.click('[data-tile="0-0"]');
    assert.equal((await seen(aud)).screen, 'q-screen');
    assert.deepEqual(aud.errors, []);
    await context.close();
  });

  for (const way of ['broadcast channel', 'opener alone']) {
    it(`the stand-alone file from disk, through the ${way}, with no network request`, async () => {
      const r = await app.api('/api/export', { name: 'host-file', data: packed(quiz) });
      assert.equal(r.status, 200, r.text);
      const file = pathToFileURL(r.json().path).href;
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const requests = [];
      context.on('request', (q) => { if (!q.url().startsWith('file:') && !q.url().startsWith('data:')) requests.push(q.url()); });
      await context.route('**/*', (route) => {
        const to = route.request().url();
        if (to.startsWith('file:')) return route.continue();
        requests.push(to);
        return route.abort();
      });
      if (way === 'opener alone') await context.addInitScript(() => { delete window.BroadcastChannel; });
      const aud = await openGame(context, file);
      await aud.click('[data-act=new]');
      const host = await openHost(aud);
      assert.ok(host.url().startsWith(file + '#host='));
      await playPair(aud, host);
      await host.reload();
      await until(host, { screen: 'board-screen', scores: [100, 100, -100] });
      await host.click('[data-act=turn]');
      await until(aud, { turn: 0 });
      assert.deepEqual([...new Set(requests)], [], 'network requests');
      assert.deepEqual([aud.errors, host.errors], [[], []]);
      await context.close();
    });
  }
});

// The host's new ways of playing, in Chromium on pages the program serves:
// the teams' buzzers pressed as real keys (the English layout through the
// test keyboard, the Hebrew layout as the browser gets it: the Hebrew letter
// on the key's place), undo to the start of the game and across a reload,
// and several teams right on a double. The page's timers run on the
// browser's clock, moved only by the test.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Core, startGameApp, launch, makeQuiz, packed, seen, installClock, stopClock } from './game-page.mjs';
import { storageKey } from '../../web/game/rules.js';
import { extrasKey } from '../../web/game/history.js';

const keysOf = (quiz) => {
  const D = Core.unpack(packed(quiz));
  return { key: storageKey(D), more: extrasKey(D) };
};

// Records the frequency of every tone started.
function audioSpy() {
  window.__tones = [];
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    window.__tones.push(this.frequency.value);
    return start.apply(this, args);
  };
}
const BUZZ_TONE = 880;

// A key as the browser's input gets it from the keyboard: `key` what the
// layout types, `code` the key's place (a held key repeats with `repeat`).
async function realKey(cdp, { key, code, vk, repeat = false, ctrl = false }) {
  const base = { key, code, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk, autoRepeat: repeat, modifiers: ctrl ? 2 : 0 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...base, ...(ctrl ? {} : { text: key, unmodifiedText: key }) });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
}
const HEBREW = { KeyA: ['ש', 65], KeyL: ['ך', 76], KeyG: ['ע', 71], KeyZ: ['ז', 90] };
const hebrew = (cdp, code, more) => realKey(cdp, { key: HEBREW[code][0], code, vk: HEBREW[code][1], ...more });

describe('buzzers, undo and several teams right', () => {
  let app;
  let browser;
  before(async () => {
    [app, browser] = await Promise.all([startGameApp(), launch()]);
  });
  after(async () => {
    await browser?.close();
    await app?.stop();
  });

  // The game in a fresh profile on the stopped clock, with a saved game (the
  // format of before, nothing beside it) when given.
  async function game(quiz, saved) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const url = await app.playUrl(quiz);
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
    await installClock(page);
    await page.addInitScript(audioSpy);
    if (saved) {
      await page.addInitScript(({ key, value }) => {
        if (!sessionStorage.getItem('seeded')) {
          localStorage.setItem(key, value);
          sessionStorage.setItem('seeded', '1');
        }
      }, { key: keysOf(quiz).key, value: JSON.stringify(saved) });
    }
    await page.goto(url);
    await stopClock(page);
    page.cdp = await context.newCDPSession(page);
    page.close = async () => { assert.deepEqual(page.errors, []); await context.close(); };
    return page;
  }
  const stored = (page, quiz) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), keysOf(quiz).key);
  // A game under way (so that the intro offers to resume it): the last cell of the first category played.
  const state = (over) => ({ scores: [0, 0, 0], used: { '0-2': { w: -1 } }, doubles: {}, turn: 0, idx: 0, started: true, ...over });
  const tones = (page) => page.evaluate(() => window.__tones.splice(0));
  // Who holds the question, who is out, and the time left, as the screen shows them.
  const buzzed = (page) => page.evaluate(() => {
    const q = document.querySelector('.q-screen');
    const boxes = [...document.querySelectorAll('#scorebar .sbox')];
    return {
      framed: q?.classList.contains('buzzed') ? getComputedStyle(q).getPropertyValue('--bz').trim() : null,
      lit: boxes.findIndex((b) => b.classList.contains('buzz')),
      held: [...document.querySelectorAll('.win.held')].map((b) => Number(b.dataset.win)),
      out: boxes.flatMap((b, i) => (b.classList.contains('out') ? [i] : [])),
      left: document.getElementById('ringNum')?.textContent ?? null,
    };
  });

  it('buzzers: a key a team by its place in both layouts; the first press gets the question; a wrong answer lets the others press; repeats, presses too early and by a team out do nothing', async () => {
    const quiz = makeQuiz({ cats: 3, qs: 3, teams: 3, seconds: 20, double: true });
    const page = await game(quiz, state({ doubles: { '1-1': true } }));
    await page.click('[data-act=resume]');
    assert.deepEqual(await page.$$eval('#scorebar .key', (ks) => ks.length), 0);
    await page.click('#buzzBtn');
    assert.equal(await page.getAttribute('#buzzBtn', 'aria-pressed'), 'true');
    // Each team's key on its place in the score bar, with the Hebrew layout's letter.
    assert.deepEqual(await page.$$eval('#scorebar .key', (ks) => ks.map((k) => k.textContent)), ['Aש', 'Lך', 'Gע']);

    // On the board and on the double's splash no press counts.
    await page.keyboard.press('a');
    await page.click('[data-tile="1-1"]');
    assert.equal((await seen(page)).screen, 'splash');
    await hebrew(page.cdp, 'KeyL');
    await page.clock.runFor(1700);
    assert.equal((await seen(page)).screen, 'q-screen');
    assert.deepEqual(await buzzed(page), { framed: null, lit: -1, held: [], out: [], left: '20' });
    await tones(page);

    // A held key's repeats are not a press; the second team's key on the Hebrew layout is.
    await hebrew(page.cdp, 'KeyG', { repeat: true });
    assert.equal((await buzzed(page)).lit, -1, 'a repeat pressed');
    await hebrew(page.cdp, 'KeyL');
    assert.deepEqual(await buzzed(page), { framed: quiz.teams[1].color, lit: 1, held: [1], out: [], left: '20' });
    assert.ok((await tones(page)).includes(BUZZ_TONE), 'the buzzer\'s sound');
    // The others' keys do nothing now, and the time stands while the team answers.
    await page.keyboard.press('a');
    await page.keyboard.press('g');
    await page.clock.runFor(5000);
    assert.deepEqual(await buzzed(page), { framed: quiz.teams[1].color, lit: 1, held: [1], out: [], left: '20' });
    assert.deepEqual(await tones(page), []);

    // Wrong: that team is out, the time goes on, and the first of the others to press gets it.
    await page.click('[data-lose="1"]');
    assert.equal(await page.isDisabled('[data-lose="1"]'), true);
    await page.clock.runFor(2000);
    assert.deepEqual(await buzzed(page), { framed: null, lit: -1, held: [], out: [1], left: '18' });
    await page.keyboard.press('l');
    assert.equal((await buzzed(page)).lit, -1, 'a team out pressed');
    await page.keyboard.press('a');
    await hebrew(page.cdp, 'KeyG');
    assert.deepEqual(await buzzed(page), { framed: quiz.teams[0].color, lit: 0, held: [0], out: [1], left: '18' });
    // The digits keep their meaning: the host marks the team right.
    await page.keyboard.press('1');
    await page.clock.runFor(1000);
    let s = await seen(page);
    assert.deepEqual([s.screen, s.scores], ['board-screen', [400, 0, 0]]);
    assert.deepEqual((await buzzed(page)).out, [], 'the score bar after the question');

    // A question whose answer is shown takes no press; the next one opens to every team.
    await page.click('[data-tile="0-0"]');
    await page.keyboard.press('Space');
    await page.keyboard.press('l');
    assert.equal((await buzzed(page)).lit, -1, 'a press after the answer');
    await page.keyboard.press('Escape');
    await page.click('[data-tile="0-1"]');
    await page.keyboard.press('l');
    assert.equal((await buzzed(page)).lit, 1);

    // The switch is kept for the game, beside its saved progress, whose format stays.
    assert.deepEqual(Object.keys(await stored(page, quiz)), ['scores', 'used', 'doubles', 'turn', 'idx', 'started']);
    await page.reload();
    await page.click('[data-act=resume]');
    assert.equal(await page.getAttribute('#buzzBtn', 'aria-pressed'), 'true');
    await page.click('#buzzBtn');
    await page.click('[data-tile="0-1"]');
    await page.keyboard.press('a');
    assert.equal((await buzzed(page)).lit, -1, 'buzzers off');
    // With them off, the letters are no keys of the game.
    s = await seen(page);
    assert.equal(s.screen, 'q-screen');
    await page.close();
  });

  it('undo: every step back in turn, across a reload, to the start of the game; the question comes back as it was', async () => {
    const quiz = makeQuiz({ cats: 3, qs: 3, teams: 3, seconds: 20, negative: true, double: true });
    const start = state({ doubles: { '1-1': true } });
    const page = await game(quiz, start);
    await page.click('[data-act=resume]');
    // A game saved before the history existed resumes, with nothing to undo.
    assert.equal(await page.getAttribute('#undoBtn', 'aria-disabled'), 'true');
    const states = [await stored(page, quiz)];
    const took = async () => states.push(await stored(page, quiz));
    await page.click('[data-tile="0-0"]');
    await page.keyboard.press('1');
    await page.clock.runFor(1000);
    await took();
    await page.click('[data-plus="1"]');
    await took();
    await page.click('[data-tile="1-1"]');
    await page.clock.runFor(1700);
    await page.click('[data-lose="2"]');
    await took();
    await page.keyboard.press('Space');
    await page.keyboard.press('2');
    await page.clock.runFor(1000);
    await took();
    await page.click('[data-act=turn]');
    await took();
    assert.deepEqual(states.at(-1), state({ scores: [100, 500, -400], used: { '0-2': { w: -1 }, '0-0': { w: 0 }, '1-1': { w: 1 } }, doubles: { '1-1': true }, turn: 0 }));
    assert.equal(await page.getAttribute('#undoBtn', 'aria-disabled'), 'false');

    // The history is kept across a reload.
    await page.reload();
    await page.click('[data-act=resume]');
    // The switched turn (Ctrl+Z), then the marking of the double (Ctrl+Z on the Hebrew layout):
    // its question again, its answer shown, the wrong team still out of it.
    await page.keyboard.press('Control+z');
    assert.deepEqual(await stored(page, quiz), states[4]);
    await hebrew(page.cdp, 'KeyZ', { ctrl: true });
    assert.deepEqual(await stored(page, quiz), states[3]);
    let s = await seen(page);
    assert.deepEqual([s.screen, s.value, s.scores], ['q-screen', '✨ 400 נקודות', [100, 100, -400]]);
    assert.deepEqual(await page.evaluate(() => [!document.getElementById('answer').hidden, document.querySelector('[data-lose="2"]').disabled,
      document.querySelector('[data-lose="1"]').disabled]), [true, true, false]);
    // A held Ctrl+Z takes one step back, not one a repeat.
    await page.keyboard.down('Control');
    await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'z', code: 'KeyZ', windowsVirtualKeyCode: 90, modifiers: 2, autoRepeat: true });
    await page.keyboard.up('Control');
    assert.deepEqual(await stored(page, quiz), states[3], 'a repeat took a step back');
    // The wrong answer, by the button: the question as it was before it. (Presses
    // of the button a second apart: closer, the second is the stray of a double click.)
    const undoClick = async () => {
      await page.clock.runFor(1100);
      await page.click('#undoBtn');
    };
    await undoClick();
    assert.deepEqual(await stored(page, quiz), states[2]);
    assert.equal(await page.isDisabled('[data-lose="2"]'), false);
    await undoClick();
    assert.deepEqual(await stored(page, quiz), states[1]);
    assert.equal((await seen(page)).screen, 'q-screen', '＋ taken back where the game stands');
    await undoClick();
    assert.deepEqual(await stored(page, quiz), states[0]);
    s = await seen(page);
    assert.deepEqual([s.screen, s.question, s.scores], ['q-screen', 'q 0-0', [0, 0, 0]]);
    assert.equal(await page.getAttribute('#undoBtn', 'aria-disabled'), 'true');
    await page.clock.runFor(1100);
    await page.click('#undoBtn', { force: true });
    await page.keyboard.press('Control+z');
    assert.deepEqual(await stored(page, quiz), states[0], 'nothing before the start');
    // The board after it: the tile unused, the turn as at the start.
    await page.keyboard.press('Escape');
    s = await seen(page);
    assert.deepEqual([s.screen, s.turn], ['board-screen', 0]);
    assert.equal(await page.$$eval('.tile.used', (ts) => ts.length), 1);
    await page.close();
  });

  it('several teams right on a double: each gets the doubled value, one marking that undo takes back whole; the switch kept for the game', async () => {
    const quiz = makeQuiz({ cats: 2, qs: 3, teams: 3, seconds: 0, double: true });
    const page = await game(quiz, state({ doubles: { '0-1': true }, turn: 1 }));
    await page.click('[data-act=resume]');
    await page.click('[data-tile="0-1"]');
    await page.clock.runFor(1700);
    await page.click('.many-sw');
    assert.equal(await page.getAttribute('.many-sw', 'aria-pressed'), 'true');
    // The button that marks the teams chosen stands in the place of "nobody".
    assert.deepEqual(await page.evaluate(() => [document.querySelector('[data-win="-1"]').hidden, document.querySelector('.many-ok').hidden]), [true, false]);
    // Chosen by click and by digit, and chosen again no longer.
    await page.click('[data-win="0"]');
    await page.keyboard.press('3');
    await page.keyboard.press('2');
    await page.keyboard.press('2');
    assert.deepEqual(await page.$$eval('.award [aria-pressed]', (bs) => bs.filter((b) => b.dataset.win).map((b) => b.getAttribute('aria-pressed'))),
      ['true', 'false', 'true']);
    assert.equal((await seen(page)).screen, 'q-screen');
    await page.click('.many-ok');
    assert.deepEqual(await page.$$eval('.result', (rs) => rs.map((r) => r.textContent)), ['team 1+400', 'team 3+400']);
    await page.clock.runFor(1000);
    let s = await seen(page);
    assert.deepEqual([s.screen, s.scores, s.turn], ['board-screen', [400, 0, 400], 2]);
    assert.equal(await page.$$eval('[data-tile="0-1"] .dot', (ds) => ds.length), 2);
    assert.deepEqual((await stored(page, quiz)).used, { '0-2': { w: -1 }, '0-1': { w: 0, ws: [0, 2] } });

    // The switch stays on for the next question, also after a reload.
    await page.reload();
    await page.click('[data-act=resume]');
    await page.click('[data-tile="1-0"]');
    assert.equal(await page.getAttribute('.many-sw', 'aria-pressed'), 'true');
    await page.keyboard.press('Escape');

    // Undo takes the whole marking back: both scores, the tile, the double, the turn.
    await page.keyboard.press('Control+z');
    s = await seen(page);
    assert.deepEqual([s.screen, s.value, s.scores], ['q-screen', '✨ 400 נקודות', [0, 0, 0]]);
    assert.deepEqual(await stored(page, quiz), state({ doubles: { '0-1': true }, turn: 1 }));
    await page.close();
  });
});

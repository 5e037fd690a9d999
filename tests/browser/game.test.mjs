// The game played in Chromium on pages the program serves: a quiz posted to
// "/api/play" as the editor posts it, the window address taken from the
// browser stub. The page's timers run on the browser's fake clock where time
// matters; its sounds are counted by a spy on the audio system.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Core, startGameApp, launch, openGame, makeQuiz, packed, seen, installClock, stopClock } from './game-page.mjs';
import { storageKey } from '../../web/game/rules.js';
import { waitFor } from '../process/harness.mjs';

const keyOf = (quiz) => storageKey(Core.unpack(packed(quiz)));

// Counts audio contexts made and records the frequency of every tone started.
function audioSpy() {
  window.__audio = { made: 0, tones: [] };
  const Base = window.AudioContext;
  window.AudioContext = class extends Base {
    constructor(...args) {
      super(...args);
      window.__audio.made++;
    }
  };
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    window.__audio.tones.push(this.frequency.value);
    return start.apply(this, args);
  };
}
const audio = (page) => page.evaluate(() => window.__audio);

// A key whose letter the test keyboard does not know, as a Hebrew layout sends it.
const key = (page, letter) => page.evaluate((k) => {
  const e = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true });
  (document.activeElement || document.body).dispatchEvent(e);
}, letter);

describe('the game window', () => {
  let app;
  let browser;
  before(async () => {
    [app, browser] = await Promise.all([startGameApp(), launch()]);
  });
  after(async () => {
    await browser?.close();
    await app?.stop();
  });

  // A fresh browser profile with the game open on the stopped clock and the audio spy.
  async function game(quiz, { saved, clock = true, viewport = { width: 1280, height: 800 }, touch = false } = {}) {
    const context = await browser.newContext({ viewport, hasTouch: touch, isMobile: touch });
    const url = await app.playUrl(quiz);
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
    if (clock) await installClock(page);
    await page.addInitScript(audioSpy);
    if (saved) {
      await page.addInitScript(({ key, value }) => {
        if (!sessionStorage.getItem('seeded')) {
          localStorage.setItem(key, value);
          sessionStorage.setItem('seeded', '1');
        }
      }, { key: keyOf(quiz), value: JSON.stringify(saved) });
    }
    await page.goto(url);
    if (clock) await stopClock(page);
    page.close = async () => { assert.deepEqual(page.errors, []); await context.close(); };
    return page;
  }
  const stored = (page, quiz) => page.evaluate((key) => JSON.parse(localStorage.getItem(key)), keyOf(quiz));
  const state = (over) => ({ scores: [0, 0, 0], used: {}, doubles: {}, turn: 0, idx: 0, started: true, ...over });

  it('opens on the intro, starts, shows the tile values and plays by the digit keys, passing the turn every time', async () => {
    const quiz = makeQuiz({ cats: 5, qs: 5, teams: 3, step: 100, seconds: 0, title: 'Five by five' });
    quiz.cats[2].qs[4].pts = 250;
    const page = await game(quiz);
    const intro = await page.evaluate(() => ({
      title: document.title, chips: [...document.querySelectorAll('.chip')].map((c) => c.textContent),
      starts: [...document.querySelectorAll('.starts button')].map((b) => [b.dataset.act, b.textContent]),
      tip: document.querySelector('.tip').textContent, ttl: document.getElementById('ttl').textContent,
    }));
    assert.deepEqual(intro, {
      title: 'Five by five | Velmora', chips: ['team 1', 'team 2', 'team 3'], starts: [['new', '▶ מתחילים!']],
      tip: '5 קטגוריות · 25 שאלות · 3 קבוצות · טיפ: F למסך מלא', ttl: 'Five by five',
    });
    await page.click('[data-act=new]');
    const tiles = await page.$$eval('[data-tile]', (ts) => Object.fromEntries(ts.map((t) => [t.dataset.tile, t.textContent])));
    for (let ci = 0; ci < 5; ci++) {
      for (let qi = 0; qi < 5; qi++) assert.equal(tiles[`${ci}-${qi}`], ci === 2 && qi === 4 ? '250' : String((qi + 1) * 100));
    }
    assert.equal(await page.getAttribute('[data-tile="1-3"]', 'aria-label'), 'cat 1, 400 נקודות');

    // Who answers does not matter for the turn: right, nobody, another team.
    const plays = [
      // tile, key, scores after, turn after
      ['0-0', '1', [100, 0, 0], 1],
      ['2-4', '0', [100, 0, 0], 2],
      ['1-1', '2', [100, 200, 0], 0],
      ['4-2', '3', [100, 200, 300], 1],
    ];
    for (const [tile, key, scores, turn] of plays) {
      await page.click(`[data-tile="${tile}"]`);
      await page.keyboard.press('4'); // a fourth team does not exist
      assert.equal((await seen(page)).screen, 'q-screen', `${tile}: 4 did something`);
      await page.keyboard.press(key);
      assert.equal((await seen(page)).screen, 'wait');
      await page.clock.runFor(1000);
      const s = await seen(page);
      assert.deepEqual([s.screen, s.scores, s.turn], ['board-screen', scores, turn], tile);
    }
    const marks = await page.$$eval('.tile.used', (ts) => ts.map((t) => [t.dataset.tile, t.querySelector('.dot') !== null, t.getAttribute('aria-label')]));
    assert.deepEqual(marks, [
      ['0-0', true, 'cat 0, 100 נקודות, כבר נשאלה'], ['1-1', true, 'cat 1, 200 נקודות, כבר נשאלה'],
      ['2-4', false, 'cat 2, 250 נקודות, כבר נשאלה'], ['4-2', true, 'cat 4, 300 נקודות, כבר נשאלה'],
    ]);
    // Team 0's win is a used cell like any other.
    assert.deepEqual((await stored(page, quiz)).used, { '0-0': { w: 0 }, '2-4': { w: -1 }, '1-1': { w: 1 }, '4-2': { w: 2 } });
    await page.click('[data-act=turn]');
    assert.equal((await seen(page)).turn, 2);
    assert.equal((await stored(page, quiz)).turn, 2);
    await page.close();
  });

  it('hides doubles where the saved game put them: shown plain, played doubled once, and doubled again when asked again', async () => {
    const quiz = makeQuiz({ cats: 5, qs: 5, teams: 2, seconds: 0, double: true });
    const page = await game(quiz, { saved: state({ scores: [0, 0], used: { '0-0': { w: 0 } }, doubles: { '2-2': true } }) });
    await page.click('[data-act=resume]');
    assert.equal(await page.textContent('[data-tile="2-2"]'), '300');
    const asked = async () => {
      assert.equal((await seen(page)).screen, 'splash');
      await page.clock.runFor(1700);
      return seen(page);
    };
    await page.click('[data-tile="2-2"]');
    let s = await asked();
    assert.deepEqual([s.screen, s.value], ['q-screen', '✨ 600 נקודות']);
    assert.equal(await page.textContent('[data-win="1"] b'), '+600');
    await page.keyboard.press('2');
    await page.clock.runFor(1000);
    assert.deepEqual((await seen(page)).scores, [0, 600]);
    // Asked again: a question, then the same double; the points given stay.
    await page.click('[data-tile="2-2"]');
    assert.equal(await page.textContent('#sureT'), 'לשאול שוב את השאלה?');
    await page.click('#sureYes');
    assert.equal((await stored(page, quiz)).used['2-2'], undefined);
    s = await asked();
    assert.deepEqual([s.value, s.scores], ['✨ 600 נקודות', [0, 600]]);
    await page.keyboard.press('2');
    await page.clock.runFor(1000);
    assert.deepEqual((await seen(page)).scores, [0, 1200]);
    await page.close();
  });

  it('a delayed screen change gives way to what the host did meanwhile', async () => {
    const quiz = makeQuiz({ cats: 3, qs: 3, seconds: 0, double: true });
    const page = await game(quiz, { saved: state({ scores: [0, 0], used: { '2-2': { w: -1 } }, doubles: { '1-1': true } }) });
    await page.click('[data-act=resume]');
    // Back to the board during the double's splash, then another question before the splash would have ended.
    await page.click('[data-tile="1-1"]');
    await page.click('#boardBtn');
    await page.clock.runFor(1000);
    await page.click('[data-tile="0-0"]');
    await page.keyboard.press('Escape');
    await page.click('[data-tile="1-1"]');
    await page.clock.runFor(1000); // 2 s after the first splash, 1 s into the second
    assert.equal((await seen(page)).screen, 'splash');
    await page.clock.runFor(800);
    assert.equal((await seen(page)).screen, 'q-screen');
    // Ending the game during the wait after a mark.
    await page.keyboard.press('1');
    await page.click('#endBtn');
    await page.click('#sureYes');
    await page.clock.runFor(2000);
    const s = await seen(page);
    assert.deepEqual([s.screen, s.boardBtn], ['end', true]);
    await page.close();
  });

  it('takes points for wrong answers only when the quiz says so, once per team and showing', async () => {
    const quiz = makeQuiz({ cats: 2, qs: 3, teams: 3, seconds: 0, negative: true });
    const page = await game(quiz);
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-2"]');
    assert.equal(await page.textContent('.lose .row-h'), 'טעו (מורידים 300):');
    await page.click('[data-lose="0"]');
    await page.click('[data-lose="0"]', { force: true }); // disabled now
    await page.click('[data-lose="1"]');
    let s = await seen(page);
    assert.deepEqual([s.screen, s.scores], ['q-screen', [-300, -300, 0]]);
    assert.deepEqual((await stored(page, quiz)).scores, [-300, -300, 0]);
    await page.keyboard.press('3');
    await page.clock.runFor(1000);
    s = await seen(page);
    assert.deepEqual(s.scores, [-300, -300, 300]);
    assert.equal(await page.getAttribute('#scorebar .sc', 'dir'), 'ltr', 'a minus sign in front of the digits');
    const tones = (await audio(page)).tones;
    assert.equal(tones.filter((f) => f === 200).length, 2, 'the wrong sound for each loss');
    await page.close();

    const plain = await game(makeQuiz({ seconds: 0, negative: false }));
    await plain.click('[data-act=new]');
    await plain.click('[data-tile="0-0"]');
    assert.equal(await plain.$('.lose'), null);
    await plain.close();
  });

  it('counts the time down with ticks for the last five steps, pauses, stops on the answer, and has no timer with 0 seconds', async () => {
    const page = await game(makeQuiz({ seconds: 3 }));
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-0"]');
    const ring = () => page.evaluate(() => ({
      warn: document.getElementById('ring').classList.contains('warn'),
      text: document.getElementById('ringNum').textContent,
      offset: Number(document.getElementById('ringFg').getAttribute('stroke-dashoffset')).toFixed(1),
      ticks: window.__audio.tones.filter((f) => f === 1200).length,
      out: window.__audio.tones.includes(220),
    }));
    assert.deepEqual(await ring(), { warn: true, text: '3', offset: '0.0', ticks: 0, out: false });
    await page.clock.runFor(1000);
    assert.deepEqual(await ring(), { warn: true, text: '2', offset: '100.5', ticks: 1, out: false });
    await page.clock.runFor(1000);
    assert.deepEqual(await ring(), { warn: true, text: '1', offset: '201.1', ticks: 2, out: false });
    await page.clock.runFor(1000);
    assert.deepEqual(await ring(), { warn: true, text: 'נגמר הזמן', offset: '301.6', ticks: 2, out: true });
    await page.clock.runFor(5000);
    assert.equal((await seen(page)).screen, 'q-screen', 'running out of time ends nothing');
    await page.close();

    const ten = await game(makeQuiz({ seconds: 10 }));
    await ten.click('[data-act=new]');
    await ten.click('[data-tile="0-0"]');
    const left = () => ten.textContent('#ringNum');
    assert.equal(await ten.evaluate(() => document.getElementById('ring').classList.contains('warn')), false);
    await ten.keyboard.press('t');
    assert.equal(await ten.textContent('#pauseBtn'), '▶ המשך הזמן');
    await ten.clock.runFor(4000);
    assert.equal(await left(), '10');
    await key(ten, 'א'); // T on a Hebrew layout
    assert.equal(await ten.textContent('#pauseBtn'), '⏸ עצירת הזמן');
    await ten.clock.runFor(1000);
    assert.equal(await left(), '9');
    await ten.keyboard.press('Space');
    await ten.clock.runFor(3000);
    assert.equal(await left(), '9', 'the answer stops the time');
    assert.deepEqual(await ten.evaluate(() => [document.getElementById('revealBtn').hidden, document.getElementById('pauseBtn').hidden]), [true, true]);
    assert.equal(await ten.textContent('#answer'), 'a 0-0');
    // Asked again, the question starts from the full time.
    await ten.keyboard.press('Escape');
    await ten.click('[data-tile="0-0"]');
    assert.equal(await left(), '10');
    await ten.close();

    const none = await game(makeQuiz({ seconds: 0 }));
    await none.click('[data-act=new]');
    await none.click('[data-tile="0-0"]');
    await none.keyboard.press('t');
    assert.deepEqual(await none.evaluate(() => [document.getElementById('ring'), document.getElementById('pauseBtn')]), [null, null]);
    await none.close();
  });

  it('shows a multiple-choice answer on the options and the note alone in the answer area', async () => {
    const quiz = makeQuiz({ cats: 1, qs: 1, seconds: 0 });
    Object.assign(quiz.cats[0].qs[0], { type: 'choice', opts: ['one', '', 'three', 'four'], correct: 2, note: 'because' });
    const page = await game(quiz);
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-0"]');
    const options = () => page.$$eval('.opt', (os) => os.map((o) => [o.querySelector('.letter').textContent + o.querySelector('.opt-t').textContent, o.className]));
    assert.deepEqual(await options(), [['אone', 'opt'], ['גthree', 'opt'], ['דfour', 'opt']]);
    await page.keyboard.press('Enter');
    assert.deepEqual(await options(), [['אone', 'opt dim'], ['גthree', 'opt right'], ['דfour', 'opt dim']]);
    assert.equal(await page.textContent('#answer'), 'because');
    // Not by colour alone: the correct option carries a check mark, and says so to a screen reader.
    assert.deepEqual(await page.$$eval('.opt', (os) => os.map((o) => [o.querySelector('.tick')?.textContent ?? '', o.querySelector('.sr')?.textContent ?? ''])),
      [['', ''], ['✓', 'התשובה הנכונה'], ['', '']]);
    await page.close();
  });

  it('plays a line quiz question after question, counts them, and ends after the last', async () => {
    const quiz = makeQuiz({ cats: 3, qs: 4, mode: 'line', seconds: 0 });
    const page = await game(quiz);
    await page.click('[data-act=new]');
    let s = await seen(page);
    assert.deepEqual([s.screen, s.count, s.question, s.boardBtn], ['q-screen', 'שאלה 1 מתוך 12', 'q 0-0', false]);
    assert.equal(await page.$('[data-act=back]'), null);
    await page.keyboard.press('Escape');
    assert.equal((await seen(page)).question, 'q 0-0', 'Escape does nothing in line mode');
    for (let n = 1; n < 12; n++) {
      await page.keyboard.press(n % 3 ? '1' : '0');
      await page.clock.runFor(1000);
    }
    s = await seen(page);
    assert.deepEqual([s.count, s.question], ['שאלה 12 מתוך 12', 'q 2-3']);
    // A reload resumes at the same question.
    await page.reload();
    await page.click('[data-act=resume]');
    assert.equal((await seen(page)).count, 'שאלה 12 מתוך 12');
    await page.keyboard.press('2');
    await page.clock.runFor(1000);
    s = await seen(page);
    assert.deepEqual([s.screen, s.boardBtn], ['end', false]);
    assert.equal(await page.$('[data-act=board]'), null);
    assert.equal((await stored(page, quiz)).idx, 12);
    await page.close();
  });

  it('ranks the teams at the end: ties, the podium, the rest on a line; and goes back to the board while questions remain', async () => {
    const cases = [
      // scores, heading, podium from the start of the line (team: place), the rest
      // Equal scores share a place and a step: 1, 1, 3.
      [[300, 300, 300], 'תיקו! כל הכבוד', ['team 2:1', 'team 1:1', 'team 3:1'], ''],
      [[0, 0, 0], 'תיקו! כל הכבוד', ['team 2:1', 'team 1:1', 'team 3:1'], ''],
      [[500, 300, 300, 100], '🏆 team 1 ניצחו!', ['team 2:2', 'team 1:1', 'team 3:2'], '4. team 4 · 100'],
      [[-50, 0, 20, 20, 0], 'תיקו! כל הכבוד', ['team 4:1', 'team 3:1', 'team 2:3'], '3. team 5 · 05. team 1 · -50'],
      [[0, 10], '🏆 team 2 ניצחו!', ['team 1:2', 'team 2:1'], ''],
      [[10, 10], 'תיקו! כל הכבוד', ['team 2:1', 'team 1:1'], ''],
    ];
    for (const [scores, heading, podium, rest] of cases) {
      const quiz = makeQuiz({ cats: 2, qs: 2, teams: scores.length, seconds: 0, finalMsg: 'well done' });
      const page = await game(quiz, { saved: state({ scores, used: { '0-0': { w: 0 } } }) });
      await page.click('[data-act=resume]');
      await page.click('#endBtn');
      assert.equal(await page.textContent('#sureT'), 'לסיים את המשחק?');
      await page.click('#sureYes');
      const end = await page.evaluate(() => ({
        heading: document.querySelector('.end-h').textContent,
        final: document.querySelector('.final').textContent,
        podium: [...document.querySelectorAll('.step')].map((s) => s.querySelector('.nm').textContent + ':' + s.querySelector('.block').textContent),
        heights: [...document.querySelectorAll('.block')].map((b) => b.style.getPropertyValue('--h')),
        // Drawn to scale, whatever the scale the screen gives the podium.
        scaled: (() => {
          const r = [...document.querySelectorAll('.block')].map((b) => b.offsetHeight / Number(b.style.getPropertyValue('--h')));
          return Math.max(...r) - Math.min(...r) < 0.02;
        })(),
        rest: document.querySelector('.rest')?.textContent ?? '',
      }));
      assert.deepEqual(end, { heading, final: 'well done', podium, rest, scaled: true,
        heights: podium.map((p) => ({ 1: '220', 2: '150', 3: '110' })[p.split(':')[1]]) }, String(scores));
      assert.equal((await seen(page)).boardBtn, true);
      await page.close();
    }

    // Back to the board, the last questions, and the results button.
    const quiz = makeQuiz({ cats: 1, qs: 2, seconds: 0 });
    const page = await game(quiz, { saved: state({ scores: [0, 0], used: { '0-0': { w: 1 } } }) });
    await page.click('[data-act=resume]');
    await page.click('#endBtn');
    await page.click('#sureYes');
    await page.click('[data-act=board]');
    assert.equal(await page.$('[data-act=end]'), null);
    await page.click('[data-tile="0-1"]');
    await page.keyboard.press('0');
    await page.clock.runFor(600);
    assert.equal((await seen(page)).screen, 'end', 'the last question marked ends the game');
    assert.equal(await page.$('[data-act=board]'), null);
    assert.equal(await page.evaluate(() => document.getElementById('boardBtn').hidden), true);
    assert.ok((await audio(page)).tones.includes(1047), 'the fanfare');
    // The confetti stops, and its canvas goes, as soon as the end screen is left.
    const canvas = () => page.evaluate(() => document.getElementById('confetti').hidden);
    await page.clock.runFor(500);
    assert.equal(await canvas(), false);
    await page.click('[data-act=again]');
    await page.click('#sureYes');
    await page.clock.runFor(100);
    assert.equal(await canvas(), true);
    assert.equal(await page.textContent('#sureT'), 'משחק חדש?');
    const s = await seen(page);
    assert.deepEqual([s.screen, s.scores], ['board-screen', [0, 0]]);
    assert.deepEqual((await stored(page, quiz)).used, {});
    await page.close();
  });

  it('continues a saved game of an edited quiz with only the marks and doubles of cells that still exist', async () => {
    // The saved game counted three used cells, two of them since removed, and hid doubles, which the quiz turned off.
    const quiz = makeQuiz({ cats: 1, qs: 3, seconds: 0, double: false });
    const page = await game(quiz, { saved: state({ scores: [100, 0], used: { '0-0': { w: 0 }, '1-0': { w: 1 }, '2-5': { w: 0 } },
      doubles: { '0-1': true } }) });
    await page.click('[data-act=resume]');
    assert.deepEqual(await page.$$eval('.tile.used', (ts) => ts.map((t) => t.dataset.tile)), ['0-0']);
    assert.equal(await page.$('[data-act=end]'), null, 'the results button while two questions remain');
    await page.click('[data-tile="0-1"]');
    assert.equal((await seen(page)).value, '200 נקודות', 'no double with doubles off');
    await page.keyboard.press('2');
    await page.clock.runFor(1000);
    assert.equal((await seen(page)).screen, 'board-screen', 'not over with a question left');
    await page.close();
  });

  it('resumes after a reload exactly where the game was, and ignores a saved game of another team count', async () => {
    const quiz = makeQuiz({ cats: 6, qs: 5, teams: 3, seconds: 0, step: 50, double: true });
    const page = await game(quiz);
    // A correction from the intro is kept, but the game is not under way yet.
    await page.click('[data-plus="1"]');
    await page.reload();
    assert.deepEqual((await seen(page)).scores, [0, 50, 0]);
    assert.equal(await page.$('[data-act=resume]'), null);
    await page.click('[data-act=new]');
    assert.deepEqual((await seen(page)).scores, [0, 0, 0], 'no question, to confirm a new game from');
    // The doubles are hidden at random: the two tiles played are plain ones, so that no splash stands before the question.
    const hidden = (await stored(page, quiz)).doubles;
    const [right, wrong] = ['0-0', '3-1', '1-2', '2-3', '4-4'].filter((t) => !hidden[t]);
    for (const [tile, key] of [[right, '2'], [wrong, '0']]) {
      await page.click(`[data-tile="${tile}"]`);
      await page.keyboard.press(key);
      await page.clock.runFor(1000);
    }
    await page.click('[data-minus="2"]');
    const before = await stored(page, quiz);
    assert.deepEqual({ ...before, doubles: null }, state({ scores: [0, 50, -50], used: { [right]: { w: 1 }, [wrong]: { w: -1 } }, doubles: null, turn: 2 }));
    assert.equal(Object.keys(before.doubles).length, 2, '24 candidates or more hide two doubles');

    await page.reload();
    assert.deepEqual(await page.$$eval('.starts button', (bs) => bs.map((b) => b.textContent)), ['▶ ממשיכים מאיפה שעצרנו', '↺ משחק חדש']);
    await page.click('[data-act=resume]');
    const s = await seen(page);
    assert.deepEqual([s.scores, s.turn], [[0, 50, -50], 2]);
    assert.deepEqual((await page.$$eval('.tile.used', (ts) => ts.map((t) => t.dataset.tile))).sort(), [right, wrong].sort());
    assert.deepEqual(await stored(page, quiz), before, 'resuming wrote nothing');
    // Starting anew from the intro asks first.
    await page.reload();
    await page.click('[data-act=new]');
    assert.equal(await page.textContent('#sureT'), 'להתחיל משחק חדש?');
    await page.keyboard.press('Escape');
    assert.deepEqual(await stored(page, quiz), before);
    await page.close();

    const other = await game(quiz, { saved: state({ scores: [10, 20], used: { '0-0': { w: 0 } } }) });
    assert.equal(await other.$('[data-act=resume]'), null);
    assert.deepEqual((await seen(other)).scores, [0, 0, 0]);
    await other.close();
  });

  it('goes on when storage, sound and full screen fail, and the help dialog starts over', async () => {
    const quiz = makeQuiz({ seconds: 0 });
    const context = await browser.newContext();
    const url = await app.playUrl(quiz);
    const page = await openGame(context, url, () => {
      Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
      Storage.prototype.getItem = () => { throw new DOMException('denied', 'SecurityError'); };
      window.AudioContext = function () { throw new Error('no audio device'); };
      Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('denied'));
    });
    await page.keyboard.press('f');
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-0"]');
    await page.keyboard.press('1');
    await waitFor(async () => (await seen(page)).screen === 'board-screen', 3000);
    assert.deepEqual((await seen(page)).scores, [100, 0]);
    await page.click('#helpBtn');
    await page.click('#resetBtn');
    assert.equal(await page.textContent('#sureT'), 'להתחיל מחדש?');
    await page.click('#sureYes');
    const s = await seen(page);
    assert.deepEqual([s.screen, s.scores], ['intro', [0, 0]]);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('keys: none while a dialog is open but Enter presses its button; none with Ctrl, Alt or Meta; both layouts', async () => {
    const quiz = makeQuiz({ seconds: 0 });
    const page = await game(quiz);
    await page.keyboard.press('m');
    assert.equal(await page.getAttribute('#soundBtn', 'aria-pressed'), 'false');
    await key(page, 'צ'); // M on a Hebrew layout
    assert.deepEqual([await page.getAttribute('#soundBtn', 'aria-pressed'), await page.textContent('#soundBtn')], ['true', '🔊']);
    await page.keyboard.press('Control+m');
    assert.equal(await page.getAttribute('#soundBtn', 'aria-pressed'), 'true');
    const full = () => page.evaluate(() => document.fullscreenElement?.tagName ?? null);
    await page.keyboard.press('f');
    await waitFor(async () => (await full()) === 'HTML', 3000);
    await key(page, 'כ'); // F on a Hebrew layout
    await waitFor(async () => (await full()) === null, 3000);
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-0"]');
    for (const k of ['Control+1', 'Alt+1', 'Meta+1', 'Control+Enter']) await page.keyboard.press(k);
    assert.equal(await page.evaluate(() => document.getElementById('answer').hidden), true);
    assert.equal((await seen(page)).screen, 'q-screen');
    await page.click('#endBtn');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'sureYes');
    for (const k of ['1', '0', 'm', 't', 'f']) await page.keyboard.press(k);
    const s = await seen(page);
    assert.deepEqual([s.screen, await page.getAttribute('#soundBtn', 'aria-pressed')], ['q-screen', 'true']);
    assert.equal(await page.evaluate(() => document.getElementById('sureDlg').hidden), false);
    assert.equal(await full(), null);
    await page.keyboard.press('Enter');
    assert.equal((await seen(page)).screen, 'end');
    // Escape closes the open dialog and nothing else; so do its other ways out.
    await page.click('#helpBtn');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('helpDlg').hidden), true);
    for (const close of ['#sureDlg .close', '#sureDlg [data-close]:not(.close)']) {
      await page.click('[data-act=again]');
      await page.click(close);
      assert.equal(await page.evaluate(() => document.getElementById('sureDlg').hidden), true, close);
    }
    await page.click('[data-act=again]');
    await page.mouse.click(5, 5); // the dimmed backdrop
    assert.equal(await page.evaluate(() => document.getElementById('sureDlg').hidden), true);
    assert.equal((await seen(page)).screen, 'end');
    await page.close();
  });

  it('makes no audio context while the sound is off, and sounds again once it is back on', async () => {
    const page = await game(makeQuiz({ seconds: 5 }));
    await page.click('#soundBtn');
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-0"]');
    await page.clock.runFor(6000);
    await page.keyboard.press('1');
    assert.deepEqual(await audio(page), { made: 0, tones: [] });
    await page.clock.runFor(1000);
    await page.click('#soundBtn');
    await page.click('[data-tile="0-1"]');
    const a = await audio(page);
    assert.deepEqual([a.made, a.tones], [1, [523, 784]], 'the open sound on one context');
    await page.close();
  });

  it('opens the audio in idle time once the board is up, so that the first question does not wait for it', async () => {
    const page = await game(makeQuiz({ seconds: 0 }));
    await page.click('[data-act=new]');
    assert.equal((await audio(page)).made, 0, 'not inside the click that drew the board');
    await page.clock.runFor(2500);
    assert.deepEqual(await audio(page), { made: 1, tones: [] });
    await page.click('[data-tile="0-0"]');
    assert.deepEqual(await audio(page), { made: 1, tones: [523, 784] }, 'the open sound on the context made ahead');
    await page.close();
  });

  it('keeps the program alive and sends the signature link through it', async () => {
    const page = await game(makeQuiz());
    const paths = [];
    page.on('request', (r) => paths.push(new URL(r.url()).pathname));
    await page.clock.runFor(10_500);
    await waitFor(() => paths.filter((p) => p === '/alive').length >= 2, 3000);
    const before = app.calls('open').length;
    const pages = page.context().pages().length;
    await page.click('.sig a');
    await waitFor(() => app.calls('open').length > before, 3000);
    assert.match(app.calls('open').at(-1)[0], /^https:\/\//, 'the program opened the site');
    assert.ok(paths.includes('/gosite'));
    assert.equal(page.context().pages().length, pages, 'no window of its own');
    await page.close();
  });

  // The middle of an element on the page, where a pointer would press it.
  const spot = (page, sel) => page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  }, sel);
  const under = (page, { x, y }) => page.evaluate(([px, py]) => {
    const b = document.elementFromPoint(px, py)?.closest('button');
    return b ? Object.entries(b.dataset).map(([k, v]) => `${k}=${v}`).join(' ') : null;
  }, [x, y]);

  it('ignores the second click of a double click, and a click at the same spot just after the screen changed', async () => {
    const quiz = makeQuiz({ cats: 5, qs: 5, teams: 3, seconds: 0 });
    const page = await game(quiz);
    // On the start button: the board, and no question from the tile now under the pointer.
    const start = await spot(page, '[data-act=new]');
    await page.dblclick('[data-act=new]');
    assert.equal((await seen(page)).screen, 'board-screen');
    assert.match(await under(page, start), /^tile=/, 'a tile lies where the start button was');
    // A slow double click (two single clicks): the second comes within the moment, on the new screen.
    await page.mouse.click(start.x, start.y);
    assert.equal((await seen(page)).screen, 'board-screen');
    await page.clock.runFor(600);
    await page.mouse.click(start.x, start.y);
    assert.equal((await seen(page)).screen, 'q-screen', 'a tile once the moment has passed');

    // On a team's button: the board drawn 900 ms later has a tile where the button was; clicked
    // again at once, nothing; a moment later, the tile.
    await page.keyboard.press('Escape');
    await page.click('[data-tile="2-2"]');
    const team = await spot(page, '[data-win="0"]');
    await page.mouse.click(team.x, team.y);
    await page.clock.runFor(950);
    const tile = await under(page, team);
    assert.match(tile, /^tile=/, 'a tile lies where the team button was');
    await page.mouse.click(team.x, team.y);
    let s = await seen(page);
    assert.deepEqual([s.screen, s.scores], ['board-screen', [300, 0, 0]]);
    await page.clock.runFor(500);
    await page.mouse.click(team.x, team.y);
    assert.equal((await seen(page)).screen, 'q-screen');
    // The score bar's buttons stay what they were when it is redrawn: each click counts.
    await page.dblclick('[data-plus="2"]');
    assert.deepEqual((await seen(page)).scores, [300, 0, 200]);
    await page.close();

    // A line quiz: a team right twice at one spot gives its points once, not also for the next question.
    const line = await game(makeQuiz({ cats: 1, qs: 3, mode: 'line', seconds: 0 }));
    await line.click('[data-act=new]');
    const win = await spot(line, '[data-win="1"]');
    await line.mouse.click(win.x, win.y);
    await line.clock.runFor(950);
    assert.equal(await under(line, win), 'win=1');
    await line.mouse.click(win.x, win.y);
    s = await seen(line);
    assert.deepEqual([s.question, s.scores], ['q 0-1', [0, 100]]);
    await line.clock.runFor(500);
    await line.mouse.click(win.x, win.y);
    await line.clock.runFor(1000);
    s = await seen(line);
    assert.deepEqual([s.question, s.scores], ['q 0-2', [0, 300]]);
    await line.close();

    // A double tap on a phone.
    const phone = await game(quiz, { viewport: { width: 390, height: 844 }, touch: true });
    const tap = await spot(phone, '[data-act=new]');
    await phone.touchscreen.tap(tap.x, tap.y);
    await phone.touchscreen.tap(tap.x + 5, tap.y - 5);
    assert.equal((await seen(phone)).screen, 'board-screen');
    assert.match(await under(phone, tap), /^tile=/, 'a tile lies where the start button was');
    await phone.close();
  });

  it('holds the time still while the help or a confirmation is open over a question, and goes on after', async () => {
    const page = await game(makeQuiz({ seconds: 10 }));
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-0"]');
    const ring = () => page.evaluate(() => ({
      left: document.getElementById('ringNum').textContent,
      ticks: window.__audio.tones.filter((f) => f === 1200).length,
      out: window.__audio.tones.includes(220),
      pause: document.getElementById('pauseBtn').textContent,
    }));
    await page.clock.runFor(2000);
    assert.equal((await ring()).left, '8');
    await page.click('#helpBtn');
    await page.clock.runFor(20_000);
    assert.deepEqual(await ring(), { left: '8', ticks: 0, out: false, pause: '⏸ עצירת הזמן' }, 'under the help');
    await page.keyboard.press('Escape');
    await page.clock.runFor(1000);
    assert.equal((await ring()).left, '7');
    // The confirmation to end the game, refused.
    await page.click('#endBtn');
    await page.clock.runFor(20_000);
    assert.equal((await ring()).left, '7', 'under the confirmation');
    await page.click('#sureDlg [data-close]:not(.close)');
    await page.clock.runFor(2000);
    assert.equal((await ring()).left, '5');
    // Paused by the host: a dialog opened and closed leaves it paused until the host goes on.
    await page.keyboard.press('t');
    await page.click('#helpBtn');
    await page.clock.runFor(3000);
    await page.keyboard.press('Escape');
    await page.clock.runFor(3000);
    assert.deepEqual(await ring(), { left: '5', ticks: 1, out: false, pause: '▶ המשך הזמן' });
    await page.keyboard.press('t');
    await page.clock.runFor(6000);
    assert.deepEqual(await ring(), { left: 'נגמר הזמן', ticks: 5, out: true, pause: '⏸ עצירת הזמן' });
    await page.close();

    // A double's question that opens under the help waits for it to close.
    const quiz = makeQuiz({ cats: 2, qs: 2, seconds: 3, double: true });
    const dbl = await game(quiz, { saved: state({ scores: [0, 0], used: { '0-0': { w: 0 } }, doubles: { '1-1': true } }) });
    await dbl.click('[data-act=resume]');
    await dbl.click('[data-tile="1-1"]');
    await dbl.click('#helpBtn');
    await dbl.clock.runFor(1700);
    assert.equal((await seen(dbl)).screen, 'q-screen');
    await dbl.clock.runFor(5000);
    assert.equal(await dbl.textContent('#ringNum'), '3');
    await dbl.click('#helpX');
    await dbl.clock.runFor(1000);
    assert.equal(await dbl.textContent('#ringNum'), '2');
    await dbl.close();
  });

  it('two windows of one game: the one that acted last owns the saved game, and the other follows it', async () => {
    const quiz = makeQuiz({ cats: 2, qs: 2, teams: 3, seconds: 0 });
    const url = await app.playUrl(quiz);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    // Each window counts its own writes of the saved game to the storage (not
    // of what is kept beside it: its history and the host's switches).
    const open = () => openGame(context, url, () => {
      window.__writes = 0;
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (...args) {
        if (String(args[0]).startsWith('velmora-quiz:')) window.__writes++;
        return set.apply(this, args);
      };
    });
    const a = await open();
    const b = await open();
    const saved = () => a.evaluate((key) => localStorage.getItem(key), keyOf(quiz));
    const writes = (page) => page.evaluate(() => window.__writes);
    // A plays; B, idle on its intro, follows and offers to go on.
    await a.click('[data-act=new]');
    await a.click('[data-tile="0-0"]');
    await a.keyboard.press('2');
    await waitFor(async () => (await seen(b)).scores[1] === 100);
    assert.deepEqual(await b.$$eval('.starts button', (bs) => bs.map((x) => x.dataset.act)), ['resume', 'new']);
    // B corrects a score: the correction joins A's game instead of wiping it.
    await b.click('[data-plus="2"]');
    let stored = JSON.parse(await saved());
    assert.deepEqual([stored.scores, stored.used, stored.turn], [[0, 100, 100], { '0-0': { w: 1 } }, 1]);
    await waitFor(async () => (await seen(a)).scores[2] === 100);
    // B on its board sees A's marks and turn as A plays.
    await b.click('[data-act=resume]');
    await waitFor(async () => (await seen(a)).screen === 'board-screen');
    await a.click('[data-tile="1-1"]');
    await a.keyboard.press('0');
    await waitFor(async () => (await b.$$eval('.tile.used', (ts) => ts.map((t) => t.dataset.tile))).length === 2);
    let sb = await seen(b);
    assert.deepEqual([sb.scores, sb.turn], [[0, 100, 100], 2]);
    assert.equal(await writes(b), 1, 'following writes nothing: B wrote its correction alone');
    // B plays a question open since before A's last move: its mark joins the game as it is now.
    await b.click('[data-tile="0-1"]');
    await a.click('[data-act=turn]');
    await waitFor(async () => (await seen(b)).turn === 0);
    await b.keyboard.press('1');
    stored = JSON.parse(await saved());
    assert.deepEqual([stored.scores, Object.keys(stored.used).sort(), stored.turn], [[200, 100, 100], ['0-0', '0-1', '1-1'], 1]);
    await waitFor(async () => (await a.$$eval('.tile.used', (ts) => ts.length)) === 3);
    // Started over in A: B goes back to its intro.
    await a.click('#helpBtn');
    await a.click('#resetBtn');
    await a.click('#sureYes');
    await waitFor(async () => (await seen(b)).screen === 'intro');
    sb = await seen(b);
    assert.deepEqual(sb.scores, [0, 0, 0]);
    assert.deepEqual(await b.$$eval('.starts button', (bs) => bs.map((x) => x.dataset.act)), ['new']);
    assert.deepEqual([a.errors, b.errors], [[], []]);
    await context.close();
  });

  it('shows a short message in place of a game whose data cannot be read', async () => {
    const good = packed(makeQuiz());
    const bad = [
      { ...good, packed: good.packed.slice(0, 40) + '!!' + good.packed.slice(42) }, // not base64
      { ...good, n: good.n + 1 }, // another key: not the packed text
      Core.pack({ cats: [{ qs: [{ q: '   ' }] }] }), // nothing to ask
      null,
    ];
    for (const data of bad) {
      const url = await app.playData(data);
      const context = await browser.newContext();
      const page = await openGame(context, url);
      const shown = await page.evaluate(() => ({
        text: document.getElementById('screen').textContent,
        buttons: [...document.querySelectorAll('button')].filter((b) => b.offsetParent !== null).length,
      }));
      assert.match(shown.text, /אי אפשר לפתוח את המשחק הזה/, JSON.stringify(data).slice(0, 80));
      assert.equal(shown.buttons, 0);
      assert.deepEqual(page.errors, []);
      await context.close();
    }
  });
  it('shows each quiz text in its own direction: an English question left to right, Hebrew with English words right to left', async () => {
    const quiz = makeQuiz({ cats: 2, qs: 1, teams: ['Tigers', 'האריות'], seconds: 0, negative: true, title: 'Science Quiz' });
    quiz.cats[0].name = 'Science';
    quiz.cats[1].name = 'מדעים ב-English';
    Object.assign(quiz.cats[0].qs[0], { q: 'What color is the sky?', type: 'choice', opts: ['Blue!', 'ירוק (green)', 'Red', '42'], correct: 0, note: 'Rayleigh scattering.' });
    Object.assign(quiz.cats[1].qs[0], { q: 'מה הנוסחה של water?', a: 'התשובה היא H2O' });
    const page = await game(quiz, { saved: state({ scores: [500, 100], used: { '1-0': { w: 0 } } }) });
    const dirs = (sels) => page.evaluate((list) => list.map((sel) => {
      const el = document.querySelector(sel);
      return el ? getComputedStyle(el).direction : 'missing: ' + sel;
    }), sels);
    assert.deepEqual(await dirs(['.intro-title', '.chip span', '.ttl-text']), ['ltr', 'ltr', 'ltr']);
    await page.click('[data-act=resume]');
    assert.deepEqual(await dirs(['.head span', '.head:nth-of-type(2) span', '.turn', '.badge', '#scorebar .nm', '#scorebar .sbox:nth-child(2) .nm']),
      ['ltr', 'rtl', 'rtl', 'ltr', 'ltr', 'rtl']);
    await page.click('[data-tile="0-0"]');
    assert.deepEqual(await dirs(['.q-text', '.q-cat', '.opt:nth-child(1) .opt-t', '.opt:nth-child(2) .opt-t', '[data-win="0"] .nm', '[data-lose="0"] bdi']),
      ['ltr', 'ltr', 'ltr', 'rtl', 'ltr', 'ltr']);
    // Read as written: the question mark stands at the right end of the English line, after "sky".
    const ends = await page.evaluate(() => {
      const t = document.querySelector('.q-text').firstChild;
      const at = (i) => { const r = document.createRange(); r.setStart(t, i); r.setEnd(t, i + 1); return r.getBoundingClientRect().left; };
      return { first: at(0), mark: at(t.data.length - 1) };
    });
    assert.ok(ends.mark > ends.first, JSON.stringify(ends));
    await page.keyboard.press('Space');
    assert.deepEqual(await dirs(['.note']), ['ltr']);
    await page.keyboard.press('Escape');
    await page.click('[data-tile="1-0"]');
    await page.click('#sureYes');
    assert.deepEqual(await dirs(['.q-text']), ['rtl']);
    await page.keyboard.press('Space');
    assert.deepEqual(await dirs(['.ans']), ['rtl']);
    // A name inside a sentence of the page keeps its own direction there.
    await page.keyboard.press('1');
    await page.clock.runFor(1000);
    await page.click('#endBtn');
    await page.click('#sureYes');
    assert.deepEqual(await dirs(['.end-h', '.end-h bdi', '.step.p1 .nm']), ['rtl', 'ltr', 'ltr']);
    assert.equal(await page.textContent('.end-h'), '🏆 Tigers ניצחו!');
    await page.close();
  });

  it('plays from the keyboard: Enter starts, the arrows move on the board as it stands, and the focus comes back to the tile', async () => {
    const page = await game(makeQuiz({ cats: 3, qs: [3, 2, 3], teams: 2, seconds: 0 }));
    const focused = () => page.evaluate(() => {
      const el = document.activeElement;
      return el.dataset.tile ?? el.dataset.act ?? el.id ?? el.tagName;
    });
    assert.equal(await focused(), 'new', 'the start button has the focus');
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('Enter');
    assert.equal((await seen(page)).screen, 'board-screen', 'Enter starts');
    assert.equal(await focused(), '0-0');
    assert.deepEqual(await page.$$eval('[data-tile]', (ts) => ts.filter((t) => t.tabIndex === 0).map((t) => t.dataset.tile)), ['0-0'], 'one tile in the tab order');
    // The first category stands at the right: the left arrow goes to the second.
    const moves = [['ArrowLeft', '1-0'], ['ArrowDown', '1-1'], ['ArrowDown', '1-1'], ['ArrowLeft', '2-1'], ['ArrowDown', '2-2'],
      ['ArrowRight', '1-1'], ['ArrowRight', '0-1'], ['ArrowRight', '0-1'], ['End', '2-1'], ['Home', '0-1'], ['ArrowUp', '0-0']];
    for (const [key, tile] of moves) {
      await page.keyboard.press(key);
      assert.equal(await focused(), tile, key);
    }
    const ring = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(ring, 'solid', 'a visible focus');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.deepEqual([(await seen(page)).question, await focused()], ['q 1-1', 'reveal']);
    await page.keyboard.press('Space');
    await page.keyboard.press('2');
    await page.clock.runFor(1000);
    assert.deepEqual([(await seen(page)).screen, await focused()], ['board-screen', '1-1'], 'back on the tile it was, not on the turn button');
    // Escape from a question, too; and a held Enter opens one question, not the next screens as well.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    assert.equal(await focused(), '0-1');
    await page.keyboard.down('Enter');
    for (let i = 0; i < 5; i++) await page.keyboard.down('Enter'); // the repeats of a held key
    await page.keyboard.up('Enter');
    const s = await seen(page);
    assert.deepEqual([s.screen, s.question, await page.evaluate(() => document.getElementById('answer').hidden)], ['q-screen', 'q 0-1', true]);
    await page.close();
  });

  it('tells a screen reader the last seconds, the time-out and new scores, without a word each second; hides a pause that can do nothing', async () => {
    const page = await game(makeQuiz({ seconds: 12, negative: true }));
    await page.evaluate(() => {
      window.__said = [];
      new MutationObserver(() => {
        const t = document.getElementById('say').textContent;
        if (t) window.__said.push(t);
      }).observe(document.getElementById('say'), { childList: true, characterData: true, subtree: true });
    });
    assert.equal(await page.getAttribute('#say', 'aria-live'), 'polite');
    assert.equal(await page.getAttribute('#screen', 'aria-live'), null, 'a redrawn board is not read out whole');
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-1"]');
    for (let i = 0; i < 12; i++) await page.clock.runFor(1000);
    assert.deepEqual(await page.evaluate(() => window.__said), ['נשארו 10 שניות', 'נשארו 5 שניות', 'נגמר הזמן']);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('pauseBtn').hidden, document.getElementById('revealBtn').hidden]), [true, false]);
    await page.click('[data-lose="1"]');
    await page.keyboard.press('1');
    await page.click('[data-plus="1"]');
    assert.deepEqual((await page.evaluate(() => window.__said)).slice(3), ['team 2: -200 נקודות', 'team 1: 200 נקודות', 'team 2: -100 נקודות']);
    await page.close();
  });

  it('keeps still for who asks for less motion: no confetti, no zooming splash', async () => {
    const quiz = makeQuiz({ cats: 2, qs: 2, seconds: 0, double: true });
    const page = await game(quiz, { saved: state({ scores: [0, 0], used: { '0-0': { w: 0 } }, doubles: { '1-1': true } }) });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.click('[data-act=resume]');
    await page.click('[data-tile="1-1"]');
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.splash-text')).animationName), 'none');
    await page.clock.runFor(1700);
    await page.click('#endBtn');
    await page.click('#sureYes');
    await page.clock.runFor(300);
    assert.equal(await page.evaluate(() => document.getElementById('confetti').hidden), true);
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    await page.click('[data-act=board]');
    await page.click('#endBtn');
    await page.click('#sureYes');
    await page.clock.runFor(300);
    assert.equal(await page.evaluate(() => document.getElementById('confetti').hidden), false, 'and confetti for the others');
    await page.close();
  });
});

// Every screen of the game at the sizes it is played on (an old projector, a
// laptop, 1080p and 4K screens, a phone upright and on its side) for an
// ordinary quiz and for the largest the editor allows (6 x 10, eight teams,
// every text at its limit, four-digit scores). On each screen: the page does
// not scroll and no inner box needs to, every control lies whole in the
// window where a pointer reaches it, controls measure 44 px or more on a
// computer screen, no text is smaller than 12 px (10 px on a phone), the
// texts of the quiz fit their boxes, the score bar keeps fifteen characters
// of every name; an ordinary question on 1080p is 64 px or more and larger
// on 4K; a question with a picture keeps its text inside the room the picture
// leaves it, and its answer with the answer's picture fits as well. Screenshots of every screen go to the build folder's screens/game/,
// to be looked at, when asked for (shots.mjs). The axe-core check of WCAG 2.1 A and AA runs on each
// screen and dialog. The checks are shared by the test files that run them
// (game-look*.test.mjs), a quiz and a set of sizes or the axe-core check to
// each, so that each file runs in a sane time.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { Core, startGameApp, launch, makeQuiz, installClock, stopClock } from './game-page.mjs';
import { BIN } from '../process/harness.mjs';
import { axeViolations } from './axe.mjs';
import { screenshot } from './shots.mjs';
import { storageKey } from '../../web/game/rules.js';
import { extrasKey } from '../../web/game/history.js';
import { largestQuiz } from '../../bench/largest-quiz.mjs';
import { makePNG, pngAddress, makeJPEG, jpegAddress } from '../core/pictures.mjs';

export const DIR = join(dirname(BIN), 'screens', 'game');
export const COMPUTERS = [[1024, 768], [1280, 720], [1366, 768], [1920, 1080], [3840, 2160]];
export const PHONES = [[390, 844], [844, 390]];
const ONLY = process.env.GAME_LOOK_SIZES; // e.g. "1024x768,390x844" while working on one size

function ordinaryQuiz() {
  const quiz = makeQuiz({ cats: 5, qs: 5, teams: ['הנמרים', 'האריות', 'הנשרים', 'הדולפינים'], theme: 'chanukah',
    title: 'חידון חנוכה לכיתה ה׳', audience: 'לכיתה ה׳ ולהורים', seconds: 20, negative: true, double: true });
  quiz.cats.forEach((c, ci) => {
    c.name = ['היסטוריה', 'מנהגים', 'מאכלים', 'שירים', 'חידות'][ci];
    c.qs.forEach((x, qi) => {
      x.q = `מה שמו של המכבי שהיה בנו החמישי של מתתיהו ושהוביל את המרד? (${ci}-${qi})`;
      x.a = 'יהודה המכבי';
      x.note = 'הוא הוביל את המרד אחרי מות אביו.';
      if (qi % 2) Object.assign(x, { type: 'choice', opts: ['יהודה', 'יונתן', 'שמעון', 'אלעזר'], correct: 0 });
    });
  });
  // A question with a wide picture and an answer picture; a choice question with a tall picture.
  Object.assign(quiz.cats[3].qs[2], { img: pngAddress(makePNG(640, 400, (x, y) => [x < 320 ? 230 : 30, y < 200 ? 160 : 40, 90, 255])),
    aimg: jpegAddress(makeJPEG()) });
  Object.assign(quiz.cats[4].qs[1], { img: pngAddress(makePNG(300, 480, (x, y) => [40, x < 150 ? 200 : 90, y < 240 ? 220 : 60, 255])) });
  quiz.pictured = ['3-2', '4-1'];
  return quiz;
}

export const QUIZZES = {
  ordinary: ordinaryQuiz(),
  full: { ...largestQuiz(Core), seconds: 30, negative: true },
};
const lineQuiz = (quiz) => ({ ...quiz, mode: 'line', title: quiz.title.slice(0, -1) + 'L' });

// A saved game: scores as given, a hidden double at 1-2, two tiles used; nothing
// kept beside it (no history, the buzzers and several teams right switched off).
export function savedGame(quiz, scores) {
  const D = Core.unpack(Core.pack(Core.clean(quiz)));
  return { key: storageKey(D), more: extrasKey(D), value: JSON.stringify({ scores, used: { '0-0': { w: 0 }, '2-1': { w: -1 } }, doubles: { '1-2': true }, turn: 1, idx: 0, started: true }) };
}
// Four-digit scores for the podium and the bar; a three-way tie at the top.
export const bigScores = (n) => Array.from({ length: n }, (_, i) => [9990, 8800, 8800, 7000, 6990, -1000, 4970, 3960][i]);
const tieScores = (n) => Array.from({ length: n }, (_, i) => (i < 3 ? 300 : 100));

// What is wrong with the window as it stands, as short lines; and the question's size.
export function problems(page, { floor, computer, whole }) {
  return page.evaluate(({ floor, computer, whole }) => {
    const out = [];
    const W = innerWidth;
    const H = innerHeight;
    const de = document.documentElement;
    if (de.scrollHeight > H || de.scrollWidth > W) out.push(`the page scrolls: ${de.scrollWidth}x${de.scrollHeight}`);
    if (de.clientWidth !== W) out.push(`a scroll bar gutter: ${W - de.clientWidth} px`);
    const name = (el) => el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') + (el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\s+/).join('.') : '') +
      (el.dataset?.tile ? `[${el.dataset.tile}]` : '');
    const visible = (el) => el.checkVisibility({ opacityProperty: true, visibilityProperty: true });
    // Boxes that would need scrolling, and boxes whose text is cut.
    for (const el of document.querySelectorAll('body *')) {
      if (!visible(el)) continue;
      const s = getComputedStyle(el);
      const scrolls = /auto|scroll/.test(s.overflowY + s.overflowX);
      const clips = /hidden|clip/.test(s.overflowY + s.overflowX) && (el.matches('.q-stage, #screen > section, .head, #scorebar'));
      if ((scrolls || clips) && (el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1)) {
        out.push(`${name(el)} ${scrolls ? 'scrolls' : 'cuts its text'}: ${el.scrollWidth}x${el.scrollHeight} in ${el.clientWidth}x${el.clientHeight}`);
      }
    }
    // Controls: whole in the window, on top where a pointer lands, large enough.
    const open = [...document.querySelectorAll('.overlay')].find((d) => !d.hidden);
    const controls = [...(open || document).querySelectorAll('button, a[href], [tabindex]:not([tabindex="-1"])')].filter(visible);
    for (const c of controls) {
      const r = c.getBoundingClientRect();
      if (r.width === 0) continue;
      if (r.left < -0.5 || r.top < -0.5 || r.right > W + 0.5 || r.bottom > H + 0.5) out.push(`${name(c)} out of the window: ${Math.round(r.left)},${Math.round(r.top)},${Math.round(r.right)},${Math.round(r.bottom)}`);
      else {
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (!hit || !(c === hit || c.contains(hit))) out.push(`${name(c)} covered by ${hit ? name(hit) : 'nothing'}`);
      }
      if (computer && (r.width < 43.5 || r.height < 43.5)) out.push(`${name(c)} ${r.width.toFixed(1)}x${r.height.toFixed(1)} px`);
    }
    // Every text at the floor or above.
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const small = new Set();
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const el = n.parentElement;
      if (!n.data.trim() || !el || el.closest('.sr, script, style') || !visible(el)) continue;
      const size = parseFloat(getComputedStyle(el).fontSize);
      if (size < floor - 0.01) small.add(`${name(el)} at ${size} px`);
    }
    out.push(...[...small].map((s) => 'text ' + s));
    // Fifteen characters of every team's name in the score bar.
    const pen = document.createElement('canvas').getContext('2d');
    for (const nm of document.querySelectorAll('#scorebar .nm')) {
      pen.font = getComputedStyle(nm).font;
      const need = pen.measureText(nm.textContent.slice(0, whole)).width;
      if (nm.clientWidth + 0.5 < need && nm.scrollWidth > nm.clientWidth) out.push(`name "${nm.textContent.slice(0, whole)}" cut at ${nm.clientWidth} of ${need.toFixed(0)} px`);
    }
    // Each team's score whole and clear of its buttons.
    for (const box of document.querySelectorAll('#scorebar .sbox')) {
      const a = box.querySelector('.sc').getBoundingClientRect();
      const b = box.querySelector('.pm').getBoundingClientRect();
      if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5) out.push(`score ${box.querySelector('.sc').textContent} under its buttons`);
    }
    // With a picture, the question's texts stay in the room the picture leaves them.
    const body = document.querySelector('.q-stage.has-pic .q-body');
    if (body && (body.scrollHeight > body.clientHeight + 1 || body.scrollWidth > body.clientWidth + 1)) {
      out.push(`${name(body)} runs over the picture: ${body.scrollWidth}x${body.scrollHeight} in ${body.clientWidth}x${body.clientHeight}`);
    }
    const pic = document.querySelector('.q-pic img');
    if (pic && (pic.naturalWidth === 0 || pic.getBoundingClientRect().height < Math.min(H, W) * 0.12)) out.push(`the picture at ${Math.round(pic.getBoundingClientRect().height)} px high`);
    const q = document.querySelector('.q-text');
    return { out, question: q ? parseFloat(getComputedStyle(q).fontSize) : null,
      board: document.querySelector('.board')?.getBoundingClientRect().width ?? null };
  }, { floor, computer, whole });
}

// Problems of many alike elements (every tile) as one line with their count.
export function summary(lines) {
  const counts = new Map();
  for (const line of lines) {
    const key = line.replace(/\[\d+-\d+\]/, '[*]');
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return [...counts].map(([line, n]) => (n > 1 ? `${line} (${n} times)` : line));
}

// The walk over every size (or `only` the computers' or the phones' sizes) for
// the quizzes named (of QUIZZES), and the axe-core check on those named in `axe`.
export function describeWalk({ quizzes = [], axe = [], only = null }) {
  describe('the game at every size', () => {
    let app;
    let browser;
    let alive;
    before(async () => {
      mkdirSync(DIR, { recursive: true });
      // Both started, or what did start stopped again (the after hook), so that a failed start ends the file.
    const started = await Promise.allSettled([startGameApp(), launch()]);
    [app, browser] = started.map((r) => r.value);
    const failed = started.find((r) => r.status === 'rejected');
    if (failed) throw failed.reason;
      // The pages' own keep-alive waits on their stopped clocks: the test keeps the program up.
      alive = setInterval(() => app.request('/alive').catch(() => {}), 5000);
    });
    after(async () => {
      clearInterval(alive);
      await browser?.close();
      await app?.stop();
    });

    const sizes = (list) => list.filter(([w, h]) => !ONLY || ONLY.split(',').includes(`${w}x${h}`));

    for (const which of quizzes) {
      const quiz = QUIZZES[which];
      it(`every screen of the ${which} quiz fits each window`, async () => {
        const url = await app.playUrl(quiz);
        const lineUrl = await app.playUrl(lineQuiz(quiz));
        const n = quiz.teams.length;
        const found = [];
        const questionSize = {};
        for (const [list, phone] of [[COMPUTERS, false], [PHONES, true]].filter(([l]) => !only || only === l)) {
          const chosen = sizes(list);
          if (chosen.length === 0) continue;
          const context = await browser.newContext({ viewport: { width: chosen[0][0], height: chosen[0][1] }, isMobile: phone, hasTouch: phone });
          const page = await context.newPage();
          page.errors = [];
          page.on('pageerror', (e) => page.errors.push(String(e)));
          await installClock(page);
          await page.goto(url);
          await stopClock(page);
          for (const [width, height] of chosen) {
            await page.setViewportSize({ width, height });
            const size = `${width}x${height}`;
            const check = async (screen) => {
              await screenshot(page, { path: `${DIR}/${which}-${size}-${screen}.png`, animations: 'disabled', timeout: 120_000 }); // a 4K picture on a busy machine
              const p = await problems(page, { floor: phone ? 10 : 12, computer: !phone, whole: 15 });
              found.push(...p.out.map((line) => `${size} ${screen}: ${line}`));
              return p;
            };
            await page.evaluate(({ key, value, more }) => { localStorage.setItem(key, value); localStorage.removeItem(more); }, savedGame(quiz, bigScores(n)));
            await page.reload();
            await check('intro');
            await page.click('[data-act=resume]');
            const board = await check('board');
            if (width === 3840) assert.ok(board.board >= width * 0.6, `the 4K board is ${board.board} px wide`);
            await page.click('[data-tile="1-2"]');
            await check('splash');
            await page.clock.runFor(1800);
            const asked = await check('question');
            questionSize[size] = asked.question;
            // The teams' buzzers: their keys in the score bar, and the question a team's key took.
            await page.click('#buzzBtn');
            await page.keyboard.press('l');
            await check('buzzed');
            await page.keyboard.press('Escape');
            // The questions with a picture, and their answers (the answer's picture with it).
            for (const tile of quiz.pictured || []) {
              await page.click(`[data-tile="${tile}"]`);
              await page.clock.runFor(1800);
              await page.evaluate(() => document.querySelector('.q-pic img').decode());
              await check(`picture-${tile}`);
              await page.keyboard.press('Space');
              await page.evaluate(() => Promise.all([...document.querySelectorAll('#answer img')].map((img) => img.decode())));
              await check(`picture-${tile}-answer`);
              await page.keyboard.press('Escape');
            }
            await page.click('[data-tile="1-1"]');
            await page.clock.runFor(quiz.seconds * 1000);
            await check('timeout');
            await page.keyboard.press('Space');
            await check('answer');
            // Several teams right: the switch on, two teams chosen, and the result of both.
            await page.click('.many-sw');
            await page.keyboard.press('1');
            await page.keyboard.press('2');
            await check('answer-many');
            await page.click('.many-ok');
            await check('wait');
            await page.click('#endBtn');
            await check('confirm');
            await page.click('#sureYes');
            await check('end');
            await page.click('#helpBtn');
            await check('help');
            await page.keyboard.press('Escape');
            await page.evaluate(({ key, value, more }) => { localStorage.setItem(key, value); localStorage.removeItem(more); }, savedGame(quiz, tieScores(n)));
            await page.reload();
            await page.click('[data-act=resume]');
            await page.click('#endBtn');
            await page.click('#sureYes');
            await check('end-tie');
            // Line mode: the question with its count, and its answer.
            await page.goto(lineUrl);
            await page.click('[data-act=new]');
            await check('line');
            await page.keyboard.press('Space');
            await check('line-answer');
            await page.goto(url);
          }
          assert.deepEqual(page.errors, []);
          await context.close();
        }
        assert.deepEqual(summary(found), []);
        if (which === 'ordinary' && questionSize['1920x1080']) {
          assert.ok(questionSize['1920x1080'] >= 64, `the question at ${questionSize['1920x1080']} px on 1920x1080`);
          if (questionSize['3840x2160']) assert.ok(questionSize['3840x2160'] >= questionSize['1920x1080'] * 1.5, `${questionSize['3840x2160']} px on 4K`);
        }
      });
    }

    if (axe.length) it('no WCAG 2.1 A or AA violation that axe-core finds, on any screen or dialog', async () => {
      const found = [];
      for (const which of axe) {
        const quiz = QUIZZES[which];
        for (const [width, height, phone] of [[1366, 768, false], [390, 844, true]]) {
          const context = await browser.newContext({ viewport: { width, height }, isMobile: phone, hasTouch: phone });
          const page = await context.newPage();
          // The clock is installed but runs: axe-core waits on timers of its own.
          await installClock(page);
          await page.goto(await app.playUrl(quiz));
          const scan = async (screen) => {
            for (const v of await axeViolations(page)) found.push(`${which} ${width}x${height} ${screen}: ${v}`);
          };
          await page.evaluate(({ key, value, more }) => { localStorage.setItem(key, value); localStorage.removeItem(more); }, savedGame(quiz, bigScores(quiz.teams.length)));
          await page.reload();
          await scan('intro');
          await page.click('[data-act=resume]');
          await scan('board');
          await page.click('[data-tile="1-2"]');
          await scan('splash');
          await page.clock.runFor(1800);
          await scan('question');
          await page.click('#buzzBtn');
          await page.keyboard.press('l');
          await scan('buzzed');
          await page.click('[data-lose="1"]');
          await scan('a team lost');
          await page.keyboard.press('Escape');
          await page.click('[data-tile="1-1"]');
          await page.clock.runFor(quiz.seconds * 1000);
          await scan('time-out');
          await page.keyboard.press('Space');
          await scan('answer');
          await page.click('#helpBtn');
          await scan('help');
          await page.keyboard.press('Escape');
          await page.click('.many-sw');
          await page.keyboard.press('1');
          await scan('several right');
          await page.click('.many-ok');
          await scan('wait');
          await page.click('#endBtn');
          await scan('confirm');
          await page.click('#sureYes');
          await scan('end');
          await page.goto(await app.playUrl(lineQuiz(quiz)));
          await page.click('[data-act=new]');
          await scan('line');
          await context.close();
        }
      }
      assert.deepEqual(found, []);
    });
  });
}

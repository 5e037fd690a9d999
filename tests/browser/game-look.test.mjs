// Every screen of the game at a projector's, a laptop's and a phone's size,
// for the largest quiz the editor allows (long texts, eight teams with long
// names) and for an ordinary one. Screenshots go to build/screens/game/ to be
// looked at; the checks are the ones a broken layout fails: nothing wider than
// the window, the header and score bar in view, and an ordinary quiz's screens
// whole without scrolling on the larger windows.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { Core, startGameApp, launch, makeQuiz, installClock, stopClock } from './game-page.mjs';
import { storageKey } from '../../web/game/rules.js';
import { largestQuiz } from '../../bench/largest-quiz.mjs';

const DIR = 'build/screens/game';
const SIZES = [
  { name: '1920x1080', viewport: { width: 1920, height: 1080 } },
  { name: '1280x800', viewport: { width: 1280, height: 800 } },
  { name: '390x844', viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true },
];

function ordinaryQuiz() {
  const quiz = makeQuiz({ cats: 5, qs: 5, teams: ['הנמרים', 'האריות', 'הנשרים', 'הדולפינים'], theme: 'chanukah',
    title: 'חידון חנוכה לכיתה ה׳', audience: 'לכיתה ה׳ ולהורים', seconds: 20, negative: true, double: true });
  quiz.cats.forEach((c, ci) => {
    c.name = ['היסטוריה', 'מנהגים', 'מאכלים', 'שירים', 'חידות'][ci];
    c.qs.forEach((x, qi) => {
      x.q = `מה שמו של המכבי שהיה בנו החמישי של מתתיהו? (${ci}-${qi})`;
      x.a = 'יהודה המכבי';
      x.note = 'הוא הוביל את המרד אחרי מות אביו.';
      if (qi % 2) Object.assign(x, { type: 'choice', opts: ['יהודה', 'יונתן', 'שמעון', 'אלעזר'], correct: 0 });
    });
  });
  return quiz;
}

const QUIZZES = {
  full: (() => {
    const q = largestQuiz(Core);
    q.seconds = 30;
    q.negative = true;
    return q;
  })(),
  ordinary: ordinaryQuiz(),
};

// A saved game for the quiz: `doubles` where the splash is wanted, `scores` as given.
function savedGame(quiz, { scores, doubles = {}, used = {} }) {
  const D = Core.unpack(Core.pack(Core.clean(quiz)));
  return { key: storageKey(D), value: JSON.stringify({ scores, used, doubles, turn: 1, idx: 0, started: true }) };
}

// Widths that overflow the window, and whether the main area needs scrolling.
function layout(page) {
  return page.evaluate(() => {
    const W = innerWidth;
    const main = document.getElementById('screen');
    const wide = [];
    for (const el of document.querySelectorAll('#screen *, .bar *, #scorebar *')) {
      if (el.closest('svg') && el.tagName !== 'svg') continue;
      const r = el.getBoundingClientRect();
      if (r.width && (r.left < -1 || r.right > W + 1)) wide.push(`${el.tagName}.${el.className?.baseVal ?? el.className}`);
    }
    const inView = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return r.top >= 0 && r.bottom <= innerHeight + 1;
    };
    return {
      pageWide: document.documentElement.scrollWidth > W,
      mainWide: main.scrollWidth > main.clientWidth + 1,
      wide: [...new Set(wide)].slice(0, 5),
      scrolls: main.scrollHeight > main.clientHeight + 1,
      frameInView: inView('helpBtn') && inView('scorebar'),
    };
  });
}

describe('the game on a projector, a laptop and a phone', () => {
  let app;
  let browser;
  before(async () => {
    mkdirSync(DIR, { recursive: true });
    [app, browser] = await Promise.all([startGameApp(), launch()]);
  });
  after(async () => {
    await browser?.close();
    await app?.stop();
  });

  for (const [which, quiz] of Object.entries(QUIZZES)) {
    it(`every screen of the ${which} quiz fits each window`, async () => {
      const url = await app.playUrl(quiz);
      const n = quiz.teams.length;
      for (const size of SIZES) {
        const context = await browser.newContext({ viewport: size.viewport, isMobile: size.isMobile, hasTouch: size.hasTouch });
        const page = await context.newPage();
        page.errors = [];
        page.on('pageerror', (e) => page.errors.push(String(e)));
        await installClock(page);
        const problems = [];
        const shot = async (screen) => {
          await page.waitForTimeout(400); // the screen's own animations
          await page.screenshot({ path: `${DIR}/${which}-${size.name}-${screen}.png` });
          const l = await layout(page);
          if (l.pageWide || l.mainWide || l.wide.length) problems.push(`${screen}: wider than the window: ${l.wide.join(', ')}`);
          if (!l.frameInView) problems.push(`${screen}: header or score bar out of view`);
          if (which === 'ordinary' && size.name !== '390x844' && l.scrolls) problems.push(`${screen}: needs scrolling`);
        };
        // Scores 500, 300, 300, 100, … and a hidden double at 1-2.
        const podium = savedGame(quiz, { scores: Array.from({ length: n }, (_, i) => [500, 300, 300][i] ?? 100 - i * 10),
          doubles: { '1-2': true }, used: { '0-0': { w: 0 }, '2-1': { w: -1 } } });
        await page.goto(url);
        await stopClock(page);
        await page.evaluate(({ key, value }) => localStorage.setItem(key, value), podium);
        await page.reload();
        await shot('intro');
        await page.click('[data-act=resume]');
        await shot('board');
        await page.click('[data-tile="1-2"]');
        await page.waitForTimeout(1200); // the splash zooms in over 1.5 s
        await shot('splash');
        await page.clock.runFor(1800);
        await page.clock.runFor(1000);
        await shot('question');
        await page.keyboard.press('Escape');
        await page.click('[data-tile="1-1"]');
        await page.clock.runFor(26_000);
        await shot('choice-timer');
        await page.keyboard.press('Space');
        await shot('answer');
        await page.keyboard.press('2');
        await page.waitForTimeout(100);
        await shot('wait');
        await page.click('#endBtn');
        await page.click('#sureYes');
        await page.clock.runFor(700); // confetti under way
        await shot('end');
        // A three-way tie at the top.
        await page.evaluate(({ key, value }) => localStorage.setItem(key, value),
          savedGame(quiz, { scores: Array.from({ length: n }, (_, i) => (i < 3 ? 300 : 100)) }));
        await page.reload();
        await page.click('[data-act=resume]');
        await page.click('#endBtn');
        await page.click('#sureYes');
        await shot('end-tie');
        await page.click('#helpBtn');
        await shot('help');
        assert.deepEqual(page.errors, [], size.name);
        assert.deepEqual(problems, [], size.name);
        await context.close();
      }
    });
  }
});

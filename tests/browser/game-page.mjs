// What the game tests share: a started program with one Chromium, quizzes made
// to measure, and game windows opened the way the editor opens them (the packed
// quiz posted to "/api/play", the window address taken from the browser stub).
import { startApp, waitFor } from '../process/harness.mjs';
import { loadCore } from '../core/load-core.mjs';

export const Core = loadCore();
export { CHROMIUM, ARGS as QUIET, launch } from './chromium.mjs';

// A quiz: `cats` categories of `qs` open questions (or a list of counts per
// category), `teams` teams (a count or a list of names), no hidden doubles,
// and any other member as given. Question texts name their cell ("q 0-2"), answers "a 0-2".
export function makeQuiz({ cats = 3, qs = 3, teams = 2, ...rest } = {}) {
  const counts = Array.isArray(qs) ? qs : Array.from({ length: cats }, () => qs);
  const names = Array.isArray(teams) ? teams : Array.from({ length: teams }, (_, i) => `team ${i + 1}`);
  return {
    ...Core.blank(),
    title: 'Game test',
    double: false, // no hidden doubles unless a test puts them
    teams: names.map((name, i) => ({ name, color: Core.TEAM_COLORS[i % 8] })),
    cats: counts.map((n, ci) => ({
      name: `cat ${ci}`,
      qs: Array.from({ length: n }, (_, qi) => ({ ...Core.blankQuestion(), q: `q ${ci}-${qi}`, a: `a ${ci}-${qi}` })),
    })),
    ...rest,
  };
}

export const packed = (quiz) => Core.pack(Core.clean(quiz));

export async function startGameApp() {
  const app = await startApp();
  // Posts the data as the editor's play action does and gives the address of the window the program opened.
  app.playData = async (data) => {
    const before = app.calls('browser').length;
    const r = await app.api('/api/play', { data });
    if (r.status !== 200) throw new Error(`/api/play: ${r.status} ${r.text}`);
    // The game's window by its address: on a busy machine the stub may record
    // the editor's window, which the program opened at its start, only now.
    const call = await waitFor(() => app.calls('browser').slice(before).find((args) => /^--app=.*\/play\?job=/.test(args[0] ?? '')), 8000);
    return call[0].slice('--app='.length);
  };
  app.playUrl = (quiz) => app.playData(packed(quiz));
  return app;
}

// The page's clock, installed before the page loads and stopped once it has:
// after that its timers fire only as the test moves the time on.
const T0 = Date.UTC(2030, 0, 1, 8);
export const installClock = (page) => page.clock.install({ time: T0 });
export const stopClock = (page) => page.clock.pauseAt(T0 + 60_000);

// Opens a page that records its errors; `init` runs in the page before its scripts.
export async function openGame(context, url, init) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push('page: ' + e));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push('console: ' + m.text()); });
  if (init) await page.addInitScript(init);
  await page.goto(url);
  return page;
}

// What the game shows: the current screen's name and a few of its texts.
export async function seen(page) {
  return page.evaluate(() => {
    const text = (sel) => document.querySelector(sel)?.textContent ?? null;
    const s = document.querySelector('#screen > section');
    return {
      screen: s ? s.className.split(' ')[0] : null,
      scores: [...document.querySelectorAll('#scorebar .sc')].map((e) => Number(e.textContent)),
      turn: [...document.querySelectorAll('#scorebar .sbox')].findIndex((e) => e.classList.contains('turn')),
      value: text('.val'),
      question: text('.q-text'),
      count: text('.q-count'),
      heading: text('.end-h') ?? text('.intro-title'),
      boardBtn: !document.getElementById('boardBtn').hidden,
    };
  });
}

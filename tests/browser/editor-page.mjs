// The editor page of a started program in headless Chromium, as the editor's
// browser tests use it: one browser per test file, a program (with the terms
// accepted unless asked otherwise) and pages that wait until the form is filled.
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { startApp } from '../process/harness.mjs';
import { screenshot } from './shots.mjs';

export { ARGS, launch } from './chromium.mjs';

export async function editorApp({ accepted = true, env, home, keepAlive } = {}) {
  const app = await startApp({ env, home, keepAlive });
  if (accepted) await app.api('/api/accept', {});
  return app;
}

export const configDir = (app) => join(app.home, '.config', 'VelmoraQuiz');

export function readDraft(app) {
  const file = join(configDir(app), 'draft.json');
  return existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : null;
}

// Opens the editor and waits until the start-up state has filled the form.
// Page errors and console errors are collected in page.errors. With `clock`, the page's timers run on
// Playwright's clock (natural time unless advanced). With `draft`, the page
// finds that draft in its start-up state, whatever draft.json holds. `path`
// is the page's address on the program (a window opened on a file names its job).
export async function openEditor(browser, app, { width = 1400, height = 900, clock = false, draft, news, path = '/' } = {}) {
  // Without motion the page settles at once for the clicks of a test.
  const page = await browser.newPage({ viewport: { width, height }, reducedMotion: 'reduce' });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push('page: ' + e));
  // Failed requests are logged by the browser itself; tests that cause them say so.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) page.errors.push('console: ' + m.text());
  });
  // The draft bodies the page hands to fetch (a text, or a Blob of one),
  // recorded as it does so; draftTexts reads them.
  await page.addInitScript(() => {
    const fetch = window.fetch;
    window.draftBodies = [];
    window.draftsOnTheirWay = 0;
    window.draftTexts = () => Promise.all(window.draftBodies.splice(0).map((b) => (typeof b === 'string' ? b : b.text())));
    window.fetch = function (path, init) {
      if (!String(path).endsWith('/api/draft') || !init || !(typeof init.body === 'string' || init.body instanceof Blob)) return fetch.apply(this, arguments);
      window.draftBodies.push(init.body);
      window.draftsOnTheirWay++;
      return fetch.apply(this, arguments).finally(() => { window.draftsOnTheirWay--; });
    };
  });
  if (draft) {
    await page.route('**/api/state', async (route) => {
      const res = await route.fetch();
      route.fulfill({ response: res, json: { ...(await res.json()), draft } });
    });
  }
  // The site channel's answer, in place before the page's first check asks for it.
  if (news) await page.route('**/api/news', (r) => r.fulfill({ json: news }));
  if (clock) await page.clock.install();
  await page.goto(app.url(path));
  await page.waitForSelector('#tabs .tab');
  return page;
}

// The quiz as the editor holds it: the last draft the page posted since the
// last call, its 700 ms hastened on the page's clock.
// A post still on its way holds the next one back, so the timer runs again
// until a round brings nothing new.
export async function draftPost(page) {
  const bodies = [];
  for (;;) {
    await page.clock.runFor(800);
    await page.waitForFunction(() => window.draftsOnTheirWay === 0);
    const more = await page.evaluate(() => window.draftTexts());
    if (more.length === 0) break;
    bodies.push(...more);
  }
  if (bodies.length === 0) throw new Error('the page posted no draft');
  return JSON.parse(bodies.at(-1));
}

export async function toastText(page) {
  await page.waitForSelector('#toast:not([hidden])');
  return page.textContent('#toastText');
}

// A screenshot under build/screens/, when asked for (shots.mjs).
export const shot = (page, name) => screenshot(page, { path: `build/screens/${name}.png` });

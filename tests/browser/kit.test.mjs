// The kit page as the program serves it for a print job, in Chromium: it lays
// out the job's kit, prints itself only when its address asks for it, closes
// after printing, keeps the process alive, and its paper layout holds the
// sizes and colours of the design. The page's clock is a fake one, so the
// delays are exact.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { startApp } from '../process/harness.mjs';
import { loadCore } from '../core/load-core.mjs';
import { holidayQuiz } from '../core/kit-quizzes.mjs';

const Core = loadCore();
const QUIET = ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-gpu'];
const PARTS = ['scores', 'cards', 'diplomas', 'sheets'];
const MM = 96 / 25.4; // CSS pixels per millimetre

describe('kit page', () => {
  let app;
  let browser;
  let kitPath; // "/kit?auto=1&job=..." as the program opened it
  const data = Core.clean(holidayQuiz());

  before(async () => {
    app = await startApp();
    const r = await app.api('/api/print', { data, parts: PARTS });
    assert.equal(r.status, 200, r.text);
    const call = await app.waitFor(() => app.calls('browser').flat().find((a) => a.includes('/kit?')));
    kitPath = call.slice(call.indexOf('/kit?'));
    assert.match(kitPath, /^\/kit\?auto=1&job=[0-9a-f]{20}$/);
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: QUIET });
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
  });

  // Opens the page on a paused fake clock, with print and close recorded instead of done.
  async function open(path) {
    const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
    const errors = [];
    const alive = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('request', (req) => { if (new URL(req.url()).pathname === '/alive') alive.push(req.url()); });
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
    await page.addInitScript(() => {
      window.calls = [];
      window.print = () => { window.calls.push('print'); };
      window.close = () => { window.calls.push('close'); };
    });
    const res = await page.goto(app.url(path));
    assert.equal(res.status(), 200);
    return { page, errors, alive, calls: () => page.evaluate(() => window.calls) };
  }

  it('lays out the job\'s kit: title, style sheet and body', async () => {
    const { page, errors } = await open(kitPath.replace('auto=1&', ''));
    const kit = Core.kitParts(data, PARTS);
    const shown = await page.evaluate(() => ({
      title: document.title,
      css: document.getElementById('kitcss').textContent,
      first: document.body.firstElementChild.outerHTML.slice(0, 40),
      scripts: document.body.querySelectorAll('script').length,
      sheets: [...document.body.children].map((e) => e.className),
    }));
    assert.equal(shown.title, 'חידון חנוכה · ערכה להדפסה');
    assert.equal(shown.css, kit.css);
    assert.equal(shown.scripts, 0);
    // Sheets, cards (25 questions), score table, diplomas: in the fixed order whatever the job's order.
    assert.deepEqual(shown.sheets, ['sec', 'sec', 'sec', 'cards', 'cards', 'cards', 'cards', 'sec', 'dip', 'dip', 'dip']);
    mkdirSync('build/screens', { recursive: true });
    await page.screenshot({ path: 'build/screens/kit-page.png' });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('prints 500 ms after it is laid out only with auto=1, and closes 200 ms after printing', async () => {
    const auto = await open(kitPath);
    await auto.page.clock.runFor(499);
    assert.deepEqual(await auto.calls(), []);
    await auto.page.clock.runFor(1);
    assert.deepEqual(await auto.calls(), ['print']);
    await auto.page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await auto.page.clock.runFor(199);
    assert.deepEqual(await auto.calls(), ['print']);
    await auto.page.clock.runFor(1);
    assert.deepEqual(await auto.calls(), ['print', 'close']);
    await auto.page.clock.runFor(5000);
    assert.deepEqual(await auto.calls(), ['print', 'close'], 'printed once');
    assert.deepEqual(auto.errors, []);
    await auto.page.close();

    for (const path of [kitPath.replace('auto=1&', ''), kitPath.replace('auto=1&', 'x=1&') + '&xauto=1']) {
      const plain = await open(path);
      await plain.page.clock.runFor(10_000);
      await plain.page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
      await plain.page.clock.runFor(1000);
      assert.deepEqual(await plain.calls(), [], path);
      await plain.page.close();
    }
  });

  it('asks for /alive every 5 s', async () => {
    const { page, alive } = await open(kitPath.replace('auto=1&', ''));
    await page.clock.runFor(4999);
    assert.equal(alive.length, 0);
    await page.clock.runFor(1);
    await app.waitFor(() => alive.length === 1);
    await page.clock.runFor(10_000);
    await app.waitFor(() => alive.length === 3);
    await page.close();
  });

  it('on paper: A4 with the credit in the bottom margin, cards in rows of 64 mm, diplomas of 262 mm, the design\'s colours', async () => {
    const { page } = await open(kitPath.replace('auto=1&', ''));
    await page.emulateMedia({ media: 'print' });
    const t = Core.THEMES.chanukah;
    const rgb = (hex) => `rgb(${hex.match(/[0-9a-f]{2}/g).map((h) => parseInt(h, 16)).join(', ')})`;
    const shown = await page.evaluate(() => {
      const sheet = document.getElementById('kitcss').sheet;
      const pageRule = [...sheet.cssRules].find((r) => r instanceof CSSPageRule);
      const margin = [...pageRule.cssRules].find((r) => r.name === 'bottom-center');
      const px = (sel, f) => [...document.querySelectorAll(sel)].map(f);
      const style = (sel, prop) => getComputedStyle(document.querySelector(sel))[prop];
      return {
        size: pageRule.style.getPropertyValue('size'),
        margin: pageRule.style.getPropertyValue('margin'),
        content: margin.style.getPropertyValue('content'),
        cardHeights: px('.card', (e) => e.getBoundingClientRect().height),
        sheetHeights: px('.cards', (e) => e.getBoundingClientRect().height),
        dipHeights: px('.dip', (e) => e.getBoundingClientRect().height),
        band: style('.head', 'backgroundColor'),
        bandTitle: style('.head h1', 'color'),
        pill: style('.pill', 'backgroundColor'),
        dip: style('.dip', 'backgroundColor'),
        dipBorder: style('.dip', 'borderTopColor'),
        teamName: style('.dn', 'color'),
        total: style('.st td.tot', 'backgroundColor'),
        adjust: style('body', 'printColorAdjust'),
      };
    });
    assert.equal(shown.size.toLowerCase(), 'a4');
    assert.equal(shown.margin, '13mm 13mm 16mm');
    assert.equal(JSON.parse(shown.content), Core.CREDIT);
    // 25 cards: three full sheets and one of a single card, every row 64 mm high.
    assert.equal(shown.cardHeights.length, 25);
    for (const h of shown.cardHeights) assert.ok(Math.abs(h - 64 * MM) < 0.5, `card ${h / MM} mm`);
    assert.deepEqual(shown.sheetHeights.map((h) => Math.round(h / MM)), [256, 256, 256, 64]);
    assert.deepEqual(shown.dipHeights.map((h) => Math.round(h / MM)), [262, 262, 262]);
    assert.deepEqual([shown.band, shown.bandTitle, shown.pill, shown.dip, shown.dipBorder, shown.teamName, shown.total],
      [rgb(t.b), rgb(t.a), rgb(t.a), rgb(t.paper), rgb(t.a), rgb(t.c), rgb(t.paper)]);
    assert.equal(shown.adjust, 'exact');
    await page.close();
  });
});

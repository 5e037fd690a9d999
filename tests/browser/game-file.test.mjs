// The stand-alone game file as "/api/export" writes it: opened from disk on a
// desktop and on a phone with touch, it plays without a single network request
// of its own, does not show its answers as text, and a damaged copy says so.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { startGameApp, launch, makeQuiz, packed, seen, installClock, stopClock } from './game-page.mjs';
import { makePNG, pngAddress, makeJPEG, jpegAddress } from '../core/pictures.mjs';

const ANSWER = 'התשובה הסודית';
const QUESTION = 'שאלה שלא רואים בקובץ';

describe('the stand-alone game file', () => {
  let app;
  let browser;
  let file;
  let text;
  const dir = mkdtempSync(join(tmpdir(), 'zelfira-game-file-'));
  const quiz = makeQuiz({ cats: 2, qs: 2, seconds: 10, title: 'קובץ משחק' });
  // The file carries the question's picture and the answer's.
  const picture = pngAddress(makePNG(64, 40, (x) => [x < 32 ? 200 : 20, 90, 160, 255]));
  quiz.cats[0].qs[0] = { ...quiz.cats[0].qs[0], q: QUESTION, a: ANSWER, note: 'הערה נסתרת', img: picture, aimg: jpegAddress(makeJPEG()) };

  before(async () => {
    [app, browser] = await Promise.all([startGameApp(), launch()]);
    const r = await app.api('/api/export', { name: quiz.title, data: packed(quiz) });
    assert.equal(r.status, 200, r.text);
    file = r.json().path;
    text = readFileSync(file, 'utf8');
    writeFileSync(join(dir, 'watch.html'), '<!doctype html><title>watch</title>');
  });
  after(async () => {
    await browser?.close();
    await app?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it('holds neither the answers nor the questions as text', () => {
    for (const secret of [ANSWER, QUESTION, 'הערה נסתרת', 'a 1-1', 'q 1-1']) assert.ok(!text.includes(secret), secret);
    assert.ok(!text.includes(app.token));
  });

  // The natural width of the picture shown in `sel`, once decoded.
  const pictureWidth = (page, sel) => page.evaluate(async (s) => {
    const img = document.querySelector(s);
    await img.decode();
    return img.naturalWidth;
  }, sel);

  for (const device of [
    { name: 'desktop', options: { viewport: { width: 1280, height: 800 } } },
    { name: 'phone', options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true } },
  ]) {
    it(`plays from disk on a ${device.name} without a network request, and resumes after a reload`, async () => {
      const context = await browser.newContext(device.options);
      const requests = [];
      context.on('request', (r) => requests.push(r.url()));
      // Any request to the network fails, and fails the test.
      const network = [];
      await context.route(/^(https?|wss?|ftp):/, (route) => {
        network.push(route.request().url());
        return route.abort();
      });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await installClock(page);
      const url = pathToFileURL(file).href;
      await page.goto(url);
      await stopClock(page);
      const press = (sel) => (device.options.hasTouch ? page.tap(sel) : page.click(sel));
      // A second page of the files' origin hears a stored change once the browser holds it, and only then
      // does a reload read it: on a busy machine a reload at once may read the storage as it was.
      const watchUrl = pathToFileURL(join(dir, 'watch.html')).href;
      const watcher = await context.newPage();
      await watcher.goto(watchUrl);
      await watcher.evaluate(() => {
        window.heard = [];
        addEventListener('storage', (e) => window.heard.push(e.newValue));
      });
      await press('[data-act=new]');
      await press('[data-tile="0-0"]');
      assert.equal((await seen(page)).question, QUESTION);
      assert.equal(await pictureWidth(page, '.q-pic img'), 64);
      await press('[data-act=reveal]');
      assert.equal(await page.textContent('#answer .ans'), ANSWER);
      assert.equal(await pictureWidth(page, '#answer .a-pic img'), 16);
      await press('[data-win="1"]');
      await page.clock.runFor(12_000); // past the wait, and two keep-alive periods of a window
      const s = await seen(page);
      assert.deepEqual([s.screen, s.scores], ['board-screen', [0, 100]]);
      await watcher.waitForFunction(() => window.heard.some((v) => /"scores":\[0,100\]/.test(v || '')));
      await watcher.close();
      await page.reload();
      await press('[data-act=resume]');
      assert.deepEqual((await seen(page)).scores, [0, 100]);
      assert.deepEqual(errors, []);
      assert.deepEqual(requests.filter((u) => !/^(data|blob):/.test(u) && u !== watchUrl), [url, url], 'requests besides the file itself');
      assert.deepEqual(network, []);

      // Only the signature link leaves the file, to the maker's site.
      const [popup] = await Promise.all([page.waitForEvent('popup'), press('.sig a')]);
      assert.match(requests.at(-1), /^https:\/\//);
      await popup.close();
      await context.close();
    });
  }

  it('shows a short message when the file was damaged or cut short', async () => {
    const start = text.indexOf('"packed":"') + 10;
    const copies = {
      edited: text.slice(0, start + 30) + '#' + text.slice(start + 31),
      'cut short': text.slice(0, start + 200),
      'without data': text.replace(/(id="quizData">)[^<]*/, '$1'),
    };
    const context = await browser.newContext();
    for (const [name, copy] of Object.entries(copies)) {
      const path = join(dir, `${name}.html`);
      writeFileSync(path, copy);
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(pathToFileURL(path).href);
      assert.match(await page.textContent('#screen'), /אי אפשר לפתוח את המשחק הזה/, name);
      assert.deepEqual(errors, [], name);
      await page.close();
    }
    await context.close();
  });
});

// Pictures of questions and answers in the pages: added on an editor card by
// the file picker, a paste and a drop, undone, saved to the library and opened
// again, written to a quiz file and read back; played in the game window (the
// question's picture beside or under its text, full screen on a click and on
// its key until Escape, the answer's with the answer), and in the host's window
// beside the audience's (full screen in both, the answer's only once revealed).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { waitFor } from '../process/harness.mjs';
import { launch, editorApp, openEditor, toastText, shot } from './editor-page.mjs';
import { startGameApp, makeQuiz, seen, Core } from './game-page.mjs';
import { makePNG, pngAddress, makeJPEG, jpegAddress } from '../core/pictures.mjs';

// A picture of 320 by 200 in four colours, and the 16 by 8 JPEG.
const WIDE = makePNG(320, 200, (x, y) => [x < 160 ? 230 : 30, y < 100 ? 160 : 40, 90, 255]);
const WIDE_ADDRESS = pngAddress(WIDE);
const SMALL_JPEG = makeJPEG();
const NAME = /^pictures\/[0-9a-f]{64}\.(png|jpg)$/;

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const question = (q, more = {}) => ({ ...Core.blankQuestion(), q, a: 'תשובה', ...more });
const quiz = (qs) => ({ ...Core.blank(), title: 'חידון תמונות', cats: [{ name: 'תמונות', qs }] });

// The picture of a card as the page shows it: its image's size once decoded, or null.
const cardPicture = (page, qi, which) => page.evaluate(async ([i, w]) => {
  const img = document.querySelector(`#q${i} [data-pics="${w}"] img[data-pic]`);
  if (!img) return null;
  await img.decode();
  return { w: img.naturalWidth, h: img.naturalHeight, src: img.src.slice(0, 5) };
}, [qi, which]);

describe('pictures in the editor', () => {
  let app;
  before(async () => { app = await editorApp(); });
  after(async () => { await app?.stop(); });

  it('picked, pasted and dropped on a card; undone; a file that is no picture changes nothing', async () => {
    const page = await openEditor(browser, app, { draft: { id: '', data: quiz([question('ראשונה'), question('שנייה'), question('שלישית')]) } });
    // The file picker, from the question's button.
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#q0 [data-picadd][data-which="img"]')]);
    await chooser.setFiles({ name: 'wide.png', mimeType: 'image/png', buffer: WIDE });
    assert.equal(await toastText(page), Core.EDITOR.pictureAdded);
    assert.deepEqual(await cardPicture(page, 0, 'img'), { w: 320, h: 200, src: 'blob:' }, 'shown through an object address');
    await shot(page, 'pictures-editor-card');

    // Pasted while the second card's answer field has the focus: the answer's picture.
    await page.focus('#q1 [data-f="a"]');
    await page.evaluate((b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], 'shot.jpg', { type: 'image/jpeg' }));
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, SMALL_JPEG.toString('base64'));
    await page.waitForSelector('#q1 [data-pics="aimg"] img[data-pic]');
    assert.deepEqual(await cardPicture(page, 1, 'aimg'), { w: 16, h: 8, src: 'blob:' });
    assert.equal(await cardPicture(page, 1, 'img'), null);

    // Dropped on the third card; then a text file dropped, and a damaged picture.
    const drop = (name, type, b64) => page.evaluate(([n, t, data]) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const dt = new DataTransfer();
      dt.items.add(new File([bytes], n, { type: t }));
      const card = document.getElementById('q2');
      card.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
      card.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, [name, type, b64]);
    await page.click('#toastX');
    await drop('wide.png', 'image/png', WIDE.toString('base64'));
    await page.waitForSelector('#q2 [data-pics="img"] img[data-pic]');
    await page.click('#toastX');
    await drop('notes.txt', 'text/plain', Buffer.from('שלום').toString('base64'));
    assert.equal(await toastText(page), Core.EDITOR.notAPicture);
    await page.click('#toastX');
    await drop('broken.png', 'image/png', WIDE.subarray(0, 60).toString('base64'));
    assert.equal(await toastText(page), Core.EDITOR.badPicture);
    assert.equal(await page.locator('#catArea img[data-pic]').count(), 3, 'nothing changed by the refused files');

    // Removing and its undo, then undoing an addition.
    await page.click('#toastX');
    await page.click('#q2 [data-picdel][data-which="img"]');
    assert.equal(await toastText(page), Core.EDITOR.pictureRemoved);
    assert.equal(await cardPicture(page, 2, 'img'), null);
    await page.click('#toastBtns button');
    await page.waitForSelector('#q2 [data-pics="img"] img[data-pic]');
    assert.deepEqual(await cardPicture(page, 2, 'img'), { w: 320, h: 200, src: 'blob:' });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('a photo scaled to at most 1600 px on its long side (a large one to the eighths its decoder makes, when they keep 1400), never enlarged, turned as its EXIF says, its colours in place', async () => {
    const page = await openEditor(browser, app, { draft: { id: '', data: quiz([question('ראשונה')]) } });
    // A JPEG of four coloured quarters (red, green above; blue, yellow below),
    // with an EXIF orientation where given; what the picture made of it is.
    const made = await page.evaluate(async (cases) => {
      const RED = [220, 30, 30], GREEN = [30, 200, 60], BLUE = [30, 60, 220], YELLOW = [240, 220, 40];
      const out = [];
      for (const [w, h, orientation] of cases) {
        const canvas = new OffscreenCanvas(w, h);
        const ctx = canvas.getContext('2d');
        [[RED, 0, 0], [GREEN, 1, 0], [BLUE, 0, 1], [YELLOW, 1, 1]].forEach(([c, x, y]) => {
          ctx.fillStyle = `rgb(${c})`;
          ctx.fillRect((x * w) / 2, (y * h) / 2, w / 2, h / 2);
        });
        let bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 })).arrayBuffer());
        if (orientation) {
          const tiff = [0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0];
          const body = [0x45, 0x78, 0x69, 0x66, 0, 0, ...tiff];
          bytes = new Uint8Array([0xff, 0xd8, 0xff, 0xe1, 0, body.length + 2, ...body, ...bytes.subarray(2)]);
        }
        const picture = await Core.makePicture(new File([bytes], 'photo.jpg', { type: 'image/jpeg' }));
        const shown = await createImageBitmap(picture.blob);
        const read = new OffscreenCanvas(shown.width, shown.height).getContext('2d');
        read.drawImage(shown, 0, 0);
        // The colour a quarter in from each corner: top left, top right, bottom left, bottom right.
        const at = (x, y) => [...read.getImageData(Math.floor(shown.width * x), Math.floor(shown.height * y), 1, 1).data.slice(0, 3)];
        const near = (a, b) => a.every((v, k) => Math.abs(v - b[k]) <= 24);
        const name = (c) => [['red', RED], ['green', GREEN], ['blue', BLUE], ['yellow', YELLOW]].find(([, v]) => near(c, v))?.[0] || String(c);
        out.push({ size: [picture.width, picture.height, shown.width, shown.height], type: picture.blob.type,
          quarters: [at(0.25, 0.25), at(0.75, 0.25), at(0.25, 0.75), at(0.75, 0.75)].map(name) });
      }
      return out;
    }, [[4000, 3000], [3000, 4000], [4800, 3200], [4000, 3000, 6], [4000, 3000, 3], [2400, 1800], [1000, 500]]);
    const upright = ['red', 'green', 'blue', 'yellow'];
    assert.deepEqual(made, [
      // Three eighths of each side.
      { size: [1500, 1125, 1500, 1125], type: 'image/jpeg', quarters: upright },
      { size: [1125, 1500, 1125, 1500], type: 'image/jpeg', quarters: upright },
      // Two eighths would leave 1200: three, then scaled to 1600.
      { size: [1600, 1067, 1600, 1067], type: 'image/jpeg', quarters: upright },
      // Turned a quarter clockwise: the left side on top.
      { size: [1200, 1600, 1200, 1600], type: 'image/jpeg', quarters: ['blue', 'red', 'yellow', 'green'] },
      // Turned half a turn.
      { size: [1600, 1200, 1600, 1200], type: 'image/jpeg', quarters: ['yellow', 'blue', 'green', 'red'] },
      { size: [1600, 1200, 1600, 1200], type: 'image/jpeg', quarters: upright },
      { size: [1000, 500, 1000, 500], type: 'image/jpeg', quarters: upright },
    ]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('saved to the library by name in the picture store, opened again with them, and carried whole in a quiz file', async () => {
    const start = quiz([question('עם תמונה', { img: WIDE_ADDRESS, aimg: jpegAddress(SMALL_JPEG) }), question('בלי')]);
    const page = await openEditor(browser, app, { draft: { id: '', data: start } });
    await page.click('#saveBtn');
    assert.equal(await toastText(page), Core.EDITOR.saved);
    const [entry] = (await app.api('/api/saved')).json();
    const stored = (await app.api('/api/load', { id: entry.id })).json();
    assert.match(stored.cats[0].qs[0].img, NAME);
    assert.match(stored.cats[0].qs[0].aimg, NAME);
    assert.ok(!('img' in stored.cats[0].qs[1]));

    // Another window opens the entry: the pictures come back from the store.
    const other = await openEditor(browser, app, { draft: { id: '', data: quiz([question('אחר')]) } });
    await other.click('#itemsBtn');
    await other.click(`[data-open="${entry.id}"]`);
    assert.equal(await toastText(other), Core.EDITOR.opened);
    assert.deepEqual(await cardPicture(other, 0, 'img'), { w: 320, h: 200, src: 'blob:' });
    assert.deepEqual(await cardPicture(other, 0, 'aimg'), { w: 16, h: 8, src: 'blob:' });

    // The quiz file holds the pictures themselves, and opens with them.
    await other.click('#itemsBtn');
    await other.click('#fileSave');
    const dir = join(app.home, 'Documents', 'חידונים');
    const file = await waitFor(() => readdirSync(dir).find((n) => n.startsWith('חידון תמונות')));
    const written = JSON.parse(readFileSync(join(dir, file), 'utf8'));
    assert.equal(written.cats[0].qs[0].img, WIDE_ADDRESS);
    assert.equal(written.cats[0].qs[0].aimg, jpegAddress(SMALL_JPEG));
    await other.keyboard.press('Escape');
    const fresh = await openEditor(browser, app, { draft: { id: '', data: quiz([question('ריק')]) } });
    await fresh.click('#itemsBtn');
    const [chooser] = await Promise.all([fresh.waitForEvent('filechooser'), fresh.click('#fileOpen')]);
    await chooser.setFiles({ name: file, mimeType: 'application/octet-stream', buffer: readFileSync(join(dir, file)) });
    await fresh.waitForSelector('#q0 [data-pics="img"] img[data-pic]');
    assert.deepEqual(await cardPicture(fresh, 0, 'img'), { w: 320, h: 200, src: 'blob:' });
    for (const p of [page, other, fresh]) assert.deepEqual(p.errors, []);
    for (const p of [page, other, fresh]) await p.close();
  });
});

describe('pictures in the game', () => {
  let app;
  let q;
  before(async () => {
    app = await startGameApp();
    q = makeQuiz({ cats: 2, qs: 2, teams: 3 });
    q.cats[0].qs[0] = { ...q.cats[0].qs[0], q: 'איזו חיה נראית בתמונה? ספרו מה עוד רואים בה', img: WIDE_ADDRESS, aimg: jpegAddress(SMALL_JPEG), note: 'הערה' };
    q.cats[1].qs[0] = { ...q.cats[1].qs[0], type: 'choice', opts: ['אחת', 'שתיים', 'שלוש', 'ארבע'], correct: 1, img: WIDE_ADDRESS };
  });
  after(async () => { await app?.stop(); });

  // The boxes of the question's text and picture, and whether anything scrolls.
  const layout = (page) => page.evaluate(() => {
    const box = (el) => { const r = el.getBoundingClientRect(); return { l: r.left, r: r.right, t: r.top, b: r.bottom }; };
    const img = document.querySelector('.q-pic img');
    const r = img.getBoundingClientRect();
    // Nothing lies over the picture: its corners and middle are its own.
    const covered = [[0.05, 0.05], [0.95, 0.05], [0.5, 0.5], [0.05, 0.95], [0.95, 0.95]]
      .filter(([x, y]) => document.elementFromPoint(r.left + x * r.width, r.top + y * r.height) !== img);
    return { text: box(document.querySelector('.q-text')), pic: box(img), natural: img.naturalWidth, covered };
  });

  for (const [w, h] of [[1366, 768], [1024, 768], [1920, 1080], [1280, 720], [3840, 2160], [390, 844], [844, 390]]) {
    it(`a question with its picture at ${w}x${h}: ${w > h ? 'beside' : 'under'} its text, whole on the screen`, async () => {
      const context = await browser.newContext({ viewport: { width: w, height: h }, reducedMotion: 'reduce' });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(await app.playUrl(q));
      await page.click('[data-act=new]');
      await page.click('[data-tile="0-0"]');
      await page.waitForFunction(() => document.querySelector('.q-pic img')?.complete);
      const l = await layout(page);
      assert.equal(l.natural, 320);
      assert.ok(l.pic.l >= 0 && l.pic.r <= w && l.pic.t >= 0 && l.pic.b <= h, JSON.stringify(l));
      assert.deepEqual(l.covered, [], 'the picture is whole on the screen: ' + JSON.stringify(l));
      if (w > h) assert.ok(l.pic.r <= l.text.l || l.pic.l >= l.text.r, 'beside: ' + JSON.stringify(l));
      else assert.ok(l.pic.t >= l.text.b, 'under: ' + JSON.stringify(l));
      await shot(page, `pictures-question-${w}x${h}`);
      if (w === 1366) {
        await page.keyboard.press(' ');
        await page.waitForFunction(() => document.querySelector('#answer .a-pic img')?.complete);
        await shot(page, `pictures-answer-${w}x${h}`);
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('full screen on a click and on Z or ז, Escape returns to the question; the answer picture comes with the answer', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, reducedMotion: 'reduce' });
    const page = await context.newPage();
    await page.goto(await app.playUrl(q));
    await page.click('[data-act=new]');
    await page.click('[data-tile="0-0"]');
    const full = () => page.evaluate(() => {
      const l = document.getElementById('picFull');
      if (!l || l.hidden) return null;
      const r = l.querySelector('img').getBoundingClientRect();
      return { w: Math.round(r.width), h: Math.round(r.height) };
    });
    assert.equal(await full(), null);
    await page.click('.q-pic');
    await page.waitForFunction(() => document.querySelector('#picFull img')?.complete);
    assert.deepEqual(await full(), { w: 1280, h: 800 }, 'the picture fills the screen in proportion');
    await shot(page, 'pictures-full');
    await page.keyboard.press('Escape');
    assert.equal(await full(), null);
    assert.equal((await seen(page)).screen, 'q-screen', 'Escape closed the picture, not the question');
    // The key with the Latin layout, and with the Hebrew one (the same key, its letter).
    for (const key of ['z', 'ז']) {
      await page.evaluate((k) => document.dispatchEvent(new KeyboardEvent('keydown', { key: k, code: 'KeyZ', bubbles: true })), key);
      assert.ok(await full(), key);
      await page.keyboard.press('Escape');
      assert.equal(await full(), null);
    }
    assert.equal(await page.locator('#answer .a-pic').count(), 0, 'no answer picture before the answer');
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.querySelector('#answer .a-pic img')?.complete);
    assert.equal(await page.evaluate(() => document.querySelector('#answer .a-pic img').naturalWidth), 16);
    assert.equal(await page.textContent('#answer .ans'), 'a 0-0');
    // Z now shows the answer's picture.
    await page.keyboard.press('z');
    await page.waitForFunction(() => document.querySelector('#picFull img')?.complete);
    assert.equal(await page.evaluate(() => document.querySelector('#picFull img').naturalWidth), 16);
    await page.keyboard.press('z');
    assert.equal(await full(), null);
    // A question without a picture has none.
    await page.click('[data-win="0"]');
    await page.waitForSelector('[data-tile="0-1"]');
    await page.click('[data-tile="0-1"]');
    assert.equal(await page.locator('.q-pic').count(), 0);
    await context.close();
  });

  // The picture full screen is an act: made in either window, it shows in
  // both, except the answer's picture, which the host's window shows from the
  // start and the audience's only once the answer is revealed there.
  it('in the host\'s window beside the audience\'s: a picture full screen in both, the answer\'s only once revealed', async () => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, reducedMotion: 'reduce' });
    const aud = await context.newPage();
    const errors = [];
    aud.on('pageerror', (e) => errors.push(String(e)));
    await aud.goto(await app.playUrl(q));
    await aud.click('[data-act=new]');
    await aud.waitForSelector('.board-screen');
    const [host] = await Promise.all([context.waitForEvent('page'), aud.click('#hostBtn')]);
    host.on('pageerror', (e) => errors.push('host: ' + e));
    await host.waitForSelector('.host-badge');
    await host.waitForSelector('.board-screen');
    // The width of the picture full screen in each window (null where none is).
    const full = (page) => page.evaluate(() => {
      const l = document.getElementById('picFull');
      return !l || l.hidden ? null : l.querySelector('img').complete ? l.querySelector('img').naturalWidth : 'loading';
    });
    const both = async (want, what) => {
      await waitFor(async () => JSON.stringify([await full(aud), await full(host)]) === JSON.stringify(want), 5000)
        .catch(async () => assert.fail(`${what}: wanted ${JSON.stringify(want)}, the windows show ${JSON.stringify([await full(aud), await full(host)])}`));
    };

    await aud.click('[data-tile="0-0"]');
    await host.waitForSelector('.q-screen .host-tag');
    assert.equal(await host.locator('#answer .a-pic').isVisible(), true, 'the host sees the answer\'s picture at once');
    assert.equal(await aud.locator('#answer .a-pic').count(), 0, 'the audience does not');
    await host.keyboard.press('z');
    await both([320, 320], 'Z in the host\'s window');
    await host.keyboard.press('Escape');
    await both([null, null], 'Escape in the host\'s window');
    // The answer's picture before the answer is shown: in the host's window only.
    await host.click('#answer .a-pic');
    await both([null, 16], 'the answer\'s picture clicked in the host\'s window');
    await host.keyboard.press('Escape');
    await both([null, null], 'Escape');
    await aud.click('.q-pic');
    await both([320, 320], 'the picture clicked in the audience\'s window');
    await host.click('#picFull');
    await both([null, null], 'the full picture clicked in the host\'s window');
    // Revealed: Z takes the answer's picture, in both.
    await host.click('#revealBtn');
    await aud.waitForSelector('#answer .a-pic img');
    await host.keyboard.press('z');
    await both([16, 16], 'Z once the answer is shown');
    await aud.keyboard.press('Escape');
    await both([null, null], 'Escape in the audience\'s window');
    assert.equal((await seen(aud)).screen, 'q-screen');
    assert.deepEqual(errors, []);
    await context.close();
  });
});


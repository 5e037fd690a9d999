// Figures of a quiz with pictures, not a test: the largest quiz (6 categories
// of 10 questions, every text at its limit) with a photo of about 300 KB on
// each of its 60 questions, in headless Chromium against the built program:
//   paste: a 12-megapixel photo pasted on a card, until its thumbnail is
//     decoded on the card, and until the store has it (limit 300 ms);
//   keystroke: the update after one input event in a question's text, CPU
//     time of the page's thread (limit 2 ms);
//   draft: after a text change, the bytes of the draft's post (limit 1 MB)
//     and the page's main-thread time from the change to the post's answer,
//     the keystroke itself left out (limit 30 ms);
//   save and open: the editor's save button to its message, and a library
//     entry's open button to the form drawn with its pictures (limit 300 ms);
//   "/api/state" with 100 such quizzes in the library, warm (limit 20 ms);
//   Word: "/api/docx" of the full kit with its 60 pictures, the model as the
//     editor sends it (pictures named in the store) (limit 1 s);
//   game: a question with its picture on the screen after its tile is
//     chosen, the board's pictures decoded ahead (limit 50 ms);
//   PDF: "/api/pdf" of the full kit, with the real browser.
// Run: node bench/pictures_bench.mjs   (ZELFIRA_BIN picks the program; default build/zelfira;
// FIGURES=game,draft picks some of keystroke, draft, paste, library, game, state, word, pdf)
import { resolve, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { mkdtempSync, writeFileSync, chmodSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createHash } from 'node:crypto';
import { largestQuiz } from './largest-quiz.mjs';
import { loadCore } from '../tests/core/load-core.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.ZELFIRA_BIN ??= resolve(ROOT, 'build', 'zelfira');
const { launch, editorApp, openEditor } = await import('../tests/browser/editor-page.mjs');
const { startApp } = await import('../tests/process/harness.mjs');

// PICTURES in the environment makes fewer photos, used in turn (a quick run).
const PICTURES = Number(process.env.PICTURES || 60);
const ROUNDS = 15;
const FIGURES = (process.env.FIGURES || '').split(',').filter(Boolean);
const want = (name) => FIGURES.length === 0 || FIGURES.includes(name);
const Core = loadCore();

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const worst = (xs) => Math.max(...xs);
const ms = (x) => x.toFixed(1) + ' ms';
const line = (what, xs, limit) => console.log(`${what}: median ${ms(median(xs))}, worst ${ms(worst(xs))}, best ${ms(Math.min(...xs))}` +
  (limit ? ` (limit ${limit})` : ''));

// Photo-like pictures made by the page: smooth colour with fine noise, as JPEG
// of about `kb` KB at 1600 x 1200, each its own.
function makePhotos({ count, kb }) {
  const canvas = new OffscreenCanvas(1600, 1200);
  const ctx = canvas.getContext('2d');
  const read = (blob) => new Promise((ok) => { const r = new FileReader(); r.onload = () => ok(r.result); r.readAsDataURL(blob); });
  const draw = (seed, noise) => {
    const g = ctx.createLinearGradient(0, 0, 1600, 1200);
    g.addColorStop(0, `hsl(${seed * 37 % 360} 60% 50%)`);
    g.addColorStop(1, `hsl(${seed * 91 % 360} 70% 30%)`);
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, 1600, 1200);
    const img = ctx.getImageData(0, 0, 1600, 1200);
    let x = seed * 2654435761 >>> 0;
    for (let i = 0; i < img.data.length; i += 4) {
      x ^= x << 13; x ^= x >>> 17; x ^= x << 5;
      const d = ((x >>> 0) % (2 * noise + 1)) - noise;
      img.data[i] += d; img.data[i + 1] += d; img.data[i + 2] += d;
    }
    ctx.putImageData(img, 0, 0);
  };
  return (async () => {
    const out = [];
    for (let n = 0; n < count; n++) {
      draw(n + 1, 13);
      out.push(await read(await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.8 })));
    }
    return out;
  })();
}

const browser = await launch();
// Kept alive as its windows would keep it: making the photos takes the page a while.
const app = await editorApp({ keepAlive: true });
let photos;
let quiz;
try {
  const maker = await browser.newPage();
  photos = await maker.evaluate(makePhotos, { count: PICTURES, kb: 300 });
  await maker.close();
  const bytes = photos.map((p) => Math.round((p.length - 23) * 3 / 4));
  console.log(`${PICTURES} photos of 1600 x 1200, ${(bytes.reduce((a, b) => a + b) / PICTURES / 1024).toFixed(0)} KiB each on average, ` +
    `${(photos.reduce((a, p) => a + p.length, 0) / 1048576).toFixed(1)} MiB of data addresses in all`);
  quiz = Core.normalize(largestQuiz(Core));
  quiz.cats.forEach((c, ci) => c.qs.forEach((x, qi) => { x.img = photos[(ci * 10 + qi) % photos.length]; }));
  quiz.cats[0].qs[0].q = quiz.cats[0].qs[0].q.slice(0, -1); // room for typing
  if (Core.normalize(quiz).cats.flatMap((c) => c.qs).filter((x) => x.img).length !== 60) throw new Error('a picture was dropped');

  const page = await openEditor(browser, app, { draft: { id: '', data: quiz } });
  // The first draft sends every picture to the store once; a change starts it.
  const field = '#q0 textarea';
  const settled = () => page.waitForFunction(() => window.draftsOnTheirWay === 0 && window.draftBodies.length > 0);
  await page.fill(field, quiz.cats[0].qs[0].q + 'א');
  await settled();
  await page.waitForFunction(() => { window.draftBodies.length = 0; return true; });

  // Keystrokes, CPU time of their input events.
  if (want('keystroke')) {
    await browser.startTracing(page, { categories: ['devtools.timeline'] });
    await page.evaluate(async (n) => {
      const el = document.querySelector('#q0 textarea');
      const base = el.value;
      for (let i = 0; i < n; i++) {
        el.value = i % 2 ? base : base.slice(0, -1);
        el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'א' }));
        if (i % 20 === 0) await new Promise((r) => setTimeout(r, 0));
      }
    }, 400);
    const trace = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
    const keys = trace.filter((e) => e.ph === 'X' && e.name === 'EventDispatch' && e.args?.data?.type === 'input').map((e) => e.tdur / 1000);
    await settled();
    line(`keystroke with ${PICTURES} pictures (${keys.length} input events), CPU`, keys, '2 ms');
  }

  // A text change and its draft: the main thread's tasks from the change to the answer,
  // awaited without asking the page on every frame (a poll by animation frames
  // makes it draw frames that it would not draw by itself, which were counted as its work).
  await page.evaluate(() => {
    const inner = window.fetch;
    window.draftAnswered = null;
    window.fetch = function (path) {
      const sent = inner.apply(this, arguments);
      if (String(path).endsWith('/api/draft')) {
        sent.finally(() => { if (window.draftsOnTheirWay === 0 && window.draftAnswered) window.draftAnswered(); }).catch(() => {});
      }
      return sent;
    };
  });
  const draftCpu = [];
  const draftBytes = [];
  for (let r = 0; r < (want('draft') ? ROUNDS : 0); r++) {
    await page.evaluate(() => { window.draftBodies.length = 0; });
    await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
    const answered = page.evaluate(() => new Promise((done) => { window.draftAnswered = done; }));
    await page.evaluate((add) => {
      const el = document.querySelector('#q0 textarea');
      el.value = add ? el.value + 'א' : el.value.slice(0, -1);
      el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'א' }));
    }, r % 2 === 0);
    await answered;
    const trace = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
    const main = trace.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' &&
      trace.some((t) => t.pid === e.pid && t.name === 'EventDispatch' && t.args?.data?.type === 'input'));
    const tasks = trace.filter((e) => e.ph === 'X' && e.name === 'RunTask' && e.pid === main.pid && e.tid === main.tid);
    const input = trace.find((e) => e.ph === 'X' && e.name === 'EventDispatch' && e.args?.data?.type === 'input' && e.pid === main.pid);
    const after = tasks.filter((t) => t.ts > input.ts + input.dur);
    draftCpu.push(after.reduce((a, t) => a + (t.tdur ?? t.dur), 0) / 1000);
    draftBytes.push(...(await page.evaluate(() => window.draftBodies.map((b) => (typeof b === 'string' ? new Blob([b]) : b).size))));
  }
  if (want('draft')) {
    line(`draft after a text change, main thread from the change to the answer (${ROUNDS} changes)`, draftCpu, '30 ms');
    console.log(`draft after a text change, bytes posted: largest ${(worst(draftBytes) / 1024).toFixed(0)} KiB (limit 1 MB)`);
  }

  // A 12-megapixel photo pasted on the second card: until its thumbnail is
  // decoded there, and until the page's own "/api/picture" of it has its
  // answer (the store holds it); both from the paste, and the later of them.
  await page.evaluate(() => {
    const inner = window.fetch;
    window.picturePosts = [];
    window.fetch = function (path) {
      const sent = inner.apply(this, arguments);
      if (String(path).endsWith('/api/picture')) {
        const post = { start: performance.now(), end: 0 };
        window.picturePosts.push(post);
        sent.finally(() => { post.end = performance.now(); }).catch(() => {});
      }
      return sent;
    };
  });
  const photoTimes = [];
  const storeTimes = [];
  const postTimes = [];
  const totals = [];
  const sizes = [];
  for (let r = 0; r < (want('paste') ? 5 : 0); r++) {
    const t = await page.evaluate(async (seed) => {
      const canvas = new OffscreenCanvas(4000, 3000);
      const ctx = canvas.getContext('2d');
      const g = ctx.createRadialGradient(2000, 1500, 10, 2000, 1500, 2600);
      g.addColorStop(0, `hsl(${seed * 47 % 360} 80% 60%)`);
      g.addColorStop(1, '#123');
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, 4000, 3000);
      for (let i = 0; i < 4000; i++) {
        ctx.fillStyle = `hsl(${(i * 13 + seed) % 360} 60% 50%)`;
        ctx.fillRect((i * 7919) % 4000, (i * 104729) % 3000, 40, 30);
      }
      const file = new File([await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 })], 'photo.jpg', { type: 'image/jpeg' });
      const card = document.querySelector('#q1');
      const before = card.querySelector('img[data-pic]')?.src || '';
      const target = card.querySelector('textarea');
      target.focus();
      const data = new DataTransfer();
      data.items.add(file);
      // The page settles first: making the photo above (a 12-megapixel canvas
      // encoded) leaves the browser busy for a while, as a teacher's page is
      // not when the copied photo is pasted.
      await new Promise((r) => setTimeout(r, 500));
      const t0 = performance.now();
      target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      for (;;) {
        const img = document.querySelector('#q1 img[data-pic]');
        if (img && img.src && img.src !== before) {
          await img.decode();
          break;
        }
        await new Promise((r) => setTimeout(r, 1));
      }
      const shown = performance.now() - t0;
      const bytes = (await (await fetch(document.querySelector('#q1 img[data-pic]').src)).blob()).size;
      // Stored: sent as soon as it is made, or with the first draft that names it.
      for (;;) {
        const post = window.picturePosts.find((p) => p.start >= t0 && p.end > 0);
        if (post) return { shown, stored: post.end - t0, post: post.end - post.start, bytes };
        await new Promise((r) => setTimeout(r, 1));
      }
    }, r + 1);
    photoTimes.push(t.shown);
    storeTimes.push(t.stored);
    postTimes.push(t.post);
    totals.push(Math.max(t.shown, t.stored));
    sizes.push(t.bytes);
  }
  if (want('paste')) {
    line('12-megapixel photo pasted, until scaled, encoded and its thumbnail decoded on the card', photoTimes);
    line(`12-megapixel photo pasted, until the page's "/api/picture" of it (${(median(sizes) / 1024).toFixed(0)} KiB) has its answer`, storeTimes);
    line('the page\'s "/api/picture" of the new picture alone', postTimes);
    line('pasted, shown and stored', totals, '300 ms');
  }

  // The store's part of a new picture: the post of one 1600 px photo of the set.
  const puts = [];
  for (let r = 0; r < (want('paste') ? ROUNDS : 0); r++) {
    const t0 = performance.now();
    const res = await app.api('/api/picture', { data: photos[r % photos.length] });
    if (res.status !== 200) throw new Error(res.text);
    puts.push(performance.now() - t0);
  }
  if (want('paste')) line('"/api/picture" of one photo already sent (the store answers from the name)', puts);

  // Save and open through the editor's own buttons.
  const saves = [];
  const opens = [];
  const T = Core.EDITOR;
  for (let r = 0; r < (want('library') ? ROUNDS : 0); r++) {
    saves.push(await page.evaluate(async (text) => {
      const t0 = performance.now();
      document.getElementById('saveBtn').click();
      for (;;) {
        if (!document.getElementById('toast').hidden && document.getElementById('toastText').textContent === text) break;
        await new Promise((r) => setTimeout(r, 1));
      }
      const took = performance.now() - t0;
      document.getElementById('toastX').click();
      return took;
    }, T.saved));
  }
  for (let r = 0; r < (want('library') ? ROUNDS : 0); r++) {
    await page.click('#itemsBtn');
    await page.waitForSelector('#itemList button.btn--gold');
    opens.push(await page.evaluate(async (text) => {
      const t0 = performance.now();
      document.querySelector('#itemList button.btn--gold').click();
      for (;;) {
        if (!document.getElementById('toast').hidden && document.getElementById('toastText').textContent === text) break;
        await new Promise((r) => setTimeout(r, 1));
      }
      await Promise.all([...document.querySelectorAll('.qcard img[data-pic]')].map((i) => i.decode()));
      const took = performance.now() - t0;
      document.getElementById('toastX').click();
      return took;
    }, T.opened));
  }
  if (want('library')) {
    line(`save to the library, button to message (${ROUNDS} saves)`, saves, '300 ms');
    line('open from the library, button to the form drawn with its thumbnails decoded', opens, '300 ms');
  }
  if (page.errors.length) throw new Error(page.errors.join('\n'));

  // The game with the same quiz (no doubles, so that no splash comes between),
  // at 1920 x 1080, once the board's pictures are decoded ahead: from a tile's
  // click to the first frame after the question's picture is in the page and
  // decoded (an upper bound of the paint by up to one frame).
  if (want('game')) {
    const calls = app.calls('browser').length;
    const played = await app.api('/api/play', { data: Core.pack(Core.clean({ ...quiz, double: false })) });
    if (played.status !== 200) throw new Error(played.text);
    let address = null;
    while (!address) {
      address = app.calls('browser').slice(calls).flat().find((a) => /^--app=.*\/play\?job=/.test(a))?.slice('--app='.length) ?? null;
      if (!address) await new Promise((r) => setTimeout(r, 20));
    }
    const game = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
    await game.goto(address);
    await game.click('[data-act=new]');
    await game.waitForSelector('.board-screen');
    const ahead = await game.evaluate(async (n) => {
      const t0 = performance.now();
      const keys = Array.from({ length: n }, (_, i) => 'p' + (i + 1));
      for (;;) {
        const images = keys.map((k) => Core.decodedImage(k));
        if (images.every(Boolean)) {
          await Promise.all(images.map((i) => i.decode().catch(() => {})));
          return performance.now() - t0;
        }
        await new Promise((r) => setTimeout(r, 5));
      }
    }, PICTURES);
    console.log(`the board's ${PICTURES} pictures decoded ahead in idle time, ${ms(ahead)} after the board was drawn`);
    const shownAt = await game.evaluate(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      const times = [];
      for (const key of [...document.querySelectorAll('[data-tile]')].map((t) => t.dataset.tile).slice(0, 30)) {
        await frame();
        const t0 = performance.now();
        document.querySelector(`[data-tile="${key}"]`).click();
        const img = document.querySelector('.q-pic img');
        if (!img) throw new Error('no picture on ' + key);
        await img.decode();
        await frame();
        times.push(performance.now() - t0);
        document.querySelector('[data-act=back]').click();
      }
      return times;
    });
    line(`a question with its picture on the screen after its tile is chosen (${shownAt.length} tiles, 1920x1080)`, shownAt, '50 ms');
    await game.close();
  }
} finally {
  await browser.close();
  await app.stop();
}

// The picture store's name of a picture, as the process gives it.
const nameOf = (picture) => {
  const [head, data] = picture.split(',');
  return 'pictures/' + createHash('sha256').update(Buffer.from(data, 'base64')).digest('hex') + (head.includes('png') ? '.png' : '.jpg');
};
const names = new Map(photos.map((p) => [p, nameOf(p)]));
const named = (value) => JSON.stringify(value, (k, v) => ((k === 'img' || k === 'aimg') && names.has(v) ? names.get(v) : v));
const PARTS = ['guide', 'sheets', 'cards', 'scores', 'diplomas'];

async function timed(call) {
  const t0 = process.hrtime.bigint();
  const r = await call();
  if (r.status !== 200) throw new Error(`${r.status} ${r.text.slice(0, 300)}`);
  return { took: Number(process.hrtime.bigint() - t0) / 1e6, r };
}

// The library with 100 such quizzes, each naming its pictures in the store,
// and the Word document of the kit.
if (want('state') || want('word') || want('pdf')) {
  const dir = mkdtempSync(join(tmpdir(), 'zelfira-picbench-'));
  const wrapper = join(dir, 'browser');
  writeFileSync(wrapper, '#!/bin/sh\ncase " $* " in *" --headless=new "*) exec /usr/bin/chromium --no-sandbox "$@";; esac\nexit 0\n');
  chmodSync(wrapper, 0o755);
  const host = await startApp({ browser: wrapper, keepAlive: true });
  try {
    for (const p of photos) await host.api('/api/picture', { data: p });
    for (let k = 0; k < (want('state') ? 100 : 0); k++) {
      const body = named({ id: '', data: { ...quiz, title: `${k} ${quiz.title}`.slice(0, 90), _summary: Core.summary(quiz) } });
      const r = await host.api('/api/save', body);
      if (r.status !== 200) throw new Error(r.text);
    }
    if (want('state')) {
      const entries = (await host.api('/api/saved')).json().length;
      for (let i = 0; i < 5; i++) await timed(() => host.api('/api/state'));
      const states = [];
      for (let i = 0; i < 50; i++) states.push((await timed(() => host.api('/api/state'))).took);
      line(`"/api/state" with ${entries} library entries of ${PICTURES} pictures each, warm (50 requests)`, states, '20 ms');
    }
    if (want('word')) {
      const wordBody = JSON.stringify({ name: 'bench', doc: JSON.parse(named(Core.kitDoc(Core.clean(quiz), PARTS))) });
      const words = [];
      let wordSize = 0;
      for (let i = 0; i < 8; i++) {
        const { took, r } = await timed(() => host.request('/api/docx', { method: 'POST', body: wordBody, headers: { 'Content-Type': 'application/json' } }));
        wordSize = statSync(r.json().path).size;
        words.push(took);
      }
      line(`"/api/docx", full kit with ${PICTURES} pictures (request ${(wordBody.length / 1024).toFixed(0)} KiB, document ` +
        `${(wordSize / 1048576).toFixed(1)} MiB), whole exchange`, words, '1 s');
    }
    if (want('pdf')) {
      const pdfBody = JSON.stringify({ name: 'bench', data: Core.clean(quiz), parts: PARTS });
      const pdfs = [];
      let pdfSize = 0;
      for (let i = 0; i < 4; i++) {
        const { took, r } = await timed(() => host.request('/api/pdf', { method: 'POST', body: pdfBody, headers: { 'Content-Type': 'application/json' }, timeout: 130_000 }));
        pdfSize = statSync(r.json().path).size;
        pdfs.push(took);
      }
      line(`"/api/pdf", full kit with ${PICTURES} pictures (request ${(pdfBody.length / 1048576).toFixed(1)} MiB, PDF ` +
        `${(pdfSize / 1048576).toFixed(1)} MiB), first on an empty profile ${ms(pdfs[0])}, the rest`, pdfs.slice(1));
    }
  } finally {
    await host.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}

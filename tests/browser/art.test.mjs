// Draws every design picture in Chromium from the core script the pages hold and keeps
// screenshots under build/screens/ for a look by eye.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { launch } from './chromium.mjs';
import { coreSource } from '../core/load-core.mjs';

const THEMES = ['chanukah', 'purim', 'pesach', 'torah', 'general'];
const SIZE = 150;
let browser;
let page;
const errors = [];

before(async () => {
  browser = await launch();
  page = await browser.newPage({ viewport: { width: 900, height: 400 } });
  page.on('pageerror', (e) => errors.push(String(e)));
  const html = '<!doctype html><html lang="he" dir="rtl"><head><meta charset="utf-8"><script>' + (await coreSource()) +
    '</script><style>body{margin:0;background:#06283d}span{display:inline-block;margin:10px;line-height:0}</style>' +
    '</head><body><div id="row"></div></body></html>';
  await page.setContent(html);
  mkdirSync('build/screens', { recursive: true });
});

after(async () => {
  await browser?.close();
});

test('each design picture renders at its size, in its accent colour, without page errors', async () => {
  const shown = await page.evaluate(({ themes, size }) => {
    const row = document.getElementById('row');
    row.innerHTML = themes.map((t) => '<span id="art-' + t + '">' + Core.art(t, size) + '</span>').join('') +
      '<span id="art-none">' + Core.art('nope', size) + '</span>';
    return [...themes, 'none'].map((t) => {
      const svg = document.querySelector('#art-' + t + ' svg');
      const box = svg.getBoundingClientRect();
      const colours = new Set();
      for (const el of svg.querySelectorAll('*')) {
        const cs = getComputedStyle(el);
        if (cs.stroke !== 'none') colours.add(cs.stroke);
        if (cs.fill !== 'none') colours.add(cs.fill);
      }
      return { t, width: box.width, height: box.height, shapes: svg.querySelectorAll('path,line,circle,rect').length,
        drawn: svg.getBBox().width, colours: [...colours], accent: themes.includes(t) ? Core.THEMES[t].a : null };
    });
  }, { themes: THEMES, size: SIZE });

  for (const s of shown) {
    assert.equal(s.width, SIZE, s.t);
    assert.equal(s.height, SIZE * 0.95, s.t);
    if (s.t === 'none') {
      assert.equal(s.shapes, 0);
      continue;
    }
    assert.ok(s.shapes > 0 && s.drawn > 40, `${s.t} draws something across the box`);
    const hex = s.accent.match(/[0-9a-f]{2}/g).map((h) => parseInt(h, 16)).join(', ');
    assert.deepEqual(s.colours, [`rgb(${hex})`], `${s.t} uses only its accent`);
    await page.locator('#art-' + s.t).screenshot({ path: `build/screens/art-${s.t}.png` });
  }
  await page.locator('#row').screenshot({ path: 'build/screens/art-all.png' });
  assert.deepEqual(errors, []);
});

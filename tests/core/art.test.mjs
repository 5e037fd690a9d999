// Design pictures as markup: frame, size, and one colour per design.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load-core.mjs';

const Core = loadCore();

const attr = (svg, name) => svg.match(new RegExp(`<svg[^>]* ${name}="([^"]*)"`))?.[1];

test('picture frame: view box, size and hidden from assistive technology', () => {
  const cases = [
    ['purim', undefined, '80', '76'], ['general', 120, '120', '114'], ['chanukah', 150, '150', '142.5'],
    ['torah', 46, '46', '43.7'], ['pesach', 34, '34', '32.3'], ['general', 64, '64', '60.8'], ['purim', 30, '30', '28.5'],
    ['nope', 46, '46', '43.7'], [undefined, undefined, '80', '76'],
  ];
  for (const [theme, size, w, h] of cases) {
    const svg = Core.art(theme, size);
    assert.match(svg, /^<svg [^>]*>[^]*<\/svg>$/);
    assert.equal(attr(svg, 'viewBox'), '0 0 80 76');
    assert.equal(attr(svg, 'aria-hidden'), 'true');
    assert.deepEqual([attr(svg, 'width'), attr(svg, 'height')], [w, h], `${theme} ${size}`);
  }
});

test('a key that is no design gives the empty frame', () => {
  for (const key of ['nope', 'toString', '__proto__', 'Purim', '', null, 3]) {
    assert.match(Core.art(key, 50), /^<svg [^>]*><\/svg>$/, String(key));
  }
});

test('each picture draws 3-wide unfilled lines and fills, all in its design accent', () => {
  for (const [key, theme] of Object.entries(Core.THEMES)) {
    const svg = Core.art(key, 100);
    const colours = new Set(svg.match(/#[0-9a-fA-F]{3,8}\b/g));
    assert.deepEqual([...colours], [theme.a], key);
    assert.match(svg, new RegExp(`<g fill="none" stroke="${theme.a}" stroke-width="3"`), key);
    assert.match(svg, new RegExp(`<g fill="${theme.a}"`), key);
    assert.equal(svg.match(/stroke-width="([^"]*)"/g).length, 1, key);
    assert.ok((svg.match(/<(path|line|circle|rect) /g) || []).length >= 5, key);
  }
});

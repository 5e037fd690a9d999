// Design pictures: one small drawing per design, as SVG in a 80 x 76 box.
// Each drawing has its outlines (stroked 3 wide, unfilled) and its filled
// dots, flames and stars, all in the design's accent colour.

import { THEMES, hasOwn } from "./model.js";

// A flame drop 7 high with its top at (x, y).
function flame(x, y) {
  return "M" + x + " " + y + "Q" + (x + 3) + " " + (y + 4) + " " + x + " " + (y + 7) +
    "Q" + (x - 3) + " " + (y + 4) + " " + x + " " + y + "Z";
}

function dot(x, y, r) {
  return '<circle cx="' + x + '" cy="' + y + '" r="' + r + '"/>';
}

function path(d) {
  return '<path d="' + d + '"/>';
}

function line(x1, y1, x2, y2) {
  return '<line x1="' + x1 + '" y1="' + y1 + '" x2="' + x2 + '" y2="' + y2 + '"/>';
}

function lampArt() {
  const candles = [12, 19, 26, 33, 47, 54, 61, 68];
  const arms = [[12, 54], [19, 49], [26, 45], [33, 42]]; // left end, lowest y at x 40
  let lines = line(16, 70, 64, 70) + line(40, 70, 40, 22);
  for (const x of candles) lines += line(x, 40, x, 28);
  for (const [x, low] of arms) {
    lines += path("M" + x + " 40Q" + x + " " + low + " 40 " + low + "Q" + (80 - x) + " " + low + " " + (80 - x) + " 40");
  }
  let flames = flame(40, 10);
  for (const x of candles) flames += flame(x, 17);
  return { style: 'stroke-linecap="round"', lines, fills: path(flames) };
}

const ART = {
  chanukah: lampArt(),
  purim: {
    style: 'stroke-linejoin="round"',
    lines: path("M12 30Q40 16 68 30Q66 52 52 56Q44 58 40 50Q36 58 28 56Q14 52 12 30Z") +
      '<circle cx="29" cy="37" r="4"/><circle cx="51" cy="37" r="4"/>' +
      path("M68 30Q76 16 72 8M12 30Q4 16 8 8"),
    fills: dot(72, 8, 3) + dot(8, 8, 3),
  },
  pesach: {
    style: 'stroke-linejoin="round"',
    lines: path("M26 14H54Q54 36 40 40Q26 36 26 14Z") + line(40, 40, 40, 58) + line(30, 62, 50, 62) +
      '<rect x="8" y="52" width="22" height="16" rx="2"/><rect x="50" y="52" width="22" height="16" rx="2"/>',
    fills: dot(14, 58, 1.4) + dot(22, 62, 1.4) + dot(58, 58, 1.4) + dot(66, 62, 1.4),
  },
  torah: {
    style: 'stroke-linecap="round"',
    lines: '<rect x="20" y="16" width="40" height="44" rx="3"/>' + line(14, 10, 14, 66) + line(66, 10, 66, 66) +
      line(28, 28, 52, 28) + line(28, 36, 52, 36) + line(28, 44, 52, 44) + line(28, 52, 44, 52),
    fills: dot(14, 8, 4) + dot(66, 8, 4) + dot(14, 68, 4) + dot(66, 68, 4),
  },
  general: {
    style: 'stroke-linecap="round" stroke-linejoin="round"',
    lines: path("M40 10A18 18 0 0 1 50 43V50H30V43A18 18 0 0 1 40 10Z") + line(32, 58, 48, 58) + line(34, 66, 46, 66),
    fills: path("M64 14L66 19L71 21L66 23L64 28L62 23L57 21L62 19Z") +
      path("M14 34L15.5 38L19.5 39.5L15.5 41L14 45L12.5 41L8.5 39.5L12.5 38Z"),
  },
};

// The picture of a design as SVG markup, `size` wide (80 by default) and 0.95 of that high;
// a key that is no design gives the empty frame.
export function art(theme, size) {
  const s = size === undefined || size === null ? 80 : Number(size);
  const w = Number.isFinite(s) && s >= 0 ? s : 80;
  const h = Math.round(w * 9500) / 10000;
  const frame = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 76" width="' + w + '" height="' + h +
    '" aria-hidden="true" focusable="false">';
  if (typeof theme !== "string" || !hasOwn.call(ART, theme)) return frame + "</svg>";
  const pic = ART[theme];
  const color = THEMES[theme].a;
  return frame +
    '<g fill="none" stroke="' + color + '" stroke-width="3" ' + pic.style + ">" + pic.lines + "</g>" +
    '<g fill="' + color + '" stroke="none">' + pic.fills + "</g></svg>";
}

// Text sized to its room. Each screen's texts get the largest size at which
// their box holds them, found by measuring the page: a size is tried, the box
// is laid out and its content compared with its room. A few such layouts per
// screen drawn and per window size, never on a tick of the timer.

// The largest whole size in [lo, hi] at which `measure(size)` (the box's room
// divided by what its content needs: 1 or more fits) reaches 1, assuming that
// a larger size never needs less room; lo when nothing fits. Text of size s
// fills an area that grows as s² beside parts of a fixed size, so the sizes
// measured tell roughly where the answer lies: a few guesses from them, then
// halving what remains. A measure that tells how much room a size that fits
// leaves (more than 1) lets the guesses close in from both sides.
export function largest(lo, hi, measure) {
  lo = Math.floor(lo);
  hi = Math.max(lo, Math.floor(hi));
  let good = lo; // taken when nothing above it fits, whether or not it does
  let bad = hi + 1;
  const seen = []; // [size, need] of each size measured, need = 1 / ratio
  let below = null; // [size, need] of the largest size measured that fits with room to spare
  let above = null; // [size, need] of the smallest size measured that does not fit
  const probe = (s) => {
    const r = measure(s);
    const need = 1 / Math.max(r, 1e-6);
    seen.push([s, need]);
    if (r >= 1) {
      good = s;
      if (r > 1) below = [s, need];
    } else {
      bad = s;
      above = [s, need];
    }
  };
  probe(hi);
  for (let guesses = 0; bad - good > 1; guesses++) {
    // Guesses that stay short of the answer step up by one each: a few, then halving.
    const told = below && below[0] === good && above;
    const e = guesses >= (told ? 6 : 3) ? NaN : told ? between(below, above) : estimate(seen);
    let s = Number.isFinite(e) ? Math.floor(e) : (good + bad) >> 1;
    if (s <= good) s = good + 1; // the guess says it fits just here: the size above decides
    if (s >= bad) s = bad - 1;
    probe(s);
  }
  return good;
}

// Where the need reaches 1 between a size that fits and one that does not,
// the need taken as growing with a power of the size that passes through
// both (between the first and the third: the text's lines grow with the
// size, and their number too).
function between([s0, n0], [s1, n1]) {
  const p = Math.min(3, Math.max(1, Math.log(n1 / n0) / Math.log(s1 / s0)));
  return s0 * Math.pow(1 / n0, 1 / p);
}

// Where the need reaches 1, from the last two sizes measured as a + b s²
// (from one, as b s² alone); NaN when they say nothing useful.
function estimate(seen) {
  const [s1, n1] = seen[seen.length - 1];
  if (seen.length < 2) return s1 / Math.sqrt(n1);
  const [s0, n0] = seen[seen.length - 2];
  const b = (n1 - n0) / (s1 * s1 - s0 * s0);
  const a = n1 - b * s1 * s1;
  return b > 0 && a < 1 ? Math.sqrt((1 - a) / b) : NaN;
}

// How well `box` holds its content now: its room over what the content
// needs, in both directions (reading them lays the page out). A box that
// holds its content gives 1 however much room it leaves (see `spare`).
export function room(box) {
  const h = box.scrollHeight;
  const w = box.scrollWidth;
  return Math.min(h > 0 ? box.clientHeight / h : 1, w > 0 ? box.clientWidth / w : 1);
}

// How much room a box whose content stands in a column leaves: its height
// over the height from the top of its first shown child to the bottom of its
// last, with its padding (more than 1: the text could be larger). Whether the
// content fits is `room`'s to say; this only tells a search how far it is
// from the largest size, so that one that fits need not step up to find out.
export function spare(box) {
  let top = Infinity;
  let bottom = -Infinity;
  for (const child of box.children) {
    if (child.getClientRects().length === 0) continue; // not shown
    const r = child.getBoundingClientRect();
    top = Math.min(top, r.top);
    bottom = Math.max(bottom, r.bottom);
  }
  if (top === Infinity) return 1;
  const style = getComputedStyle(box);
  const need = bottom - top + parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  return need > 0 ? box.clientHeight / need : 1;
}

// Several boxes that share one size: the worst of them.
export function roomOfAll(boxes) {
  let r = Infinity;
  for (const b of boxes) r = Math.min(r, room(b));
  return r === Infinity ? 1 : r;
}

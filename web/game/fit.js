// Text sized to its room. Each screen's texts get the largest size at which
// their box holds them, found by measuring the page: a size is tried, the box
// is laid out and its content compared with its room. A few such layouts per
// screen drawn and per window size, never on a tick of the timer.

// The largest whole size in [lo, hi] at which `measure(size)` (the box's room
// divided by what its content needs: 1 or more fits) reaches 1, assuming that
// a larger size never needs less room; lo when nothing fits. Text of size s
// fills an area that grows as s² beside parts of a fixed size, so the sizes
// measured tell roughly where the answer lies: a few guesses from them, then
// halving what remains.
export function largest(lo, hi, measure) {
  lo = Math.floor(lo);
  hi = Math.max(lo, Math.floor(hi));
  let good = lo; // taken when nothing above it fits, whether or not it does
  let bad = hi + 1;
  const seen = []; // [size, need] of each size measured, need = 1 / ratio
  const probe = (s) => {
    const r = measure(s);
    seen.push([s, 1 / Math.max(r, 1e-6)]);
    if (r >= 1) good = s;
    else bad = s;
  };
  probe(hi);
  for (let guesses = 0; bad - good > 1; guesses++) {
    const e = guesses < 3 ? estimate(seen) : NaN;
    let s = Number.isFinite(e) ? Math.floor(e) : (good + bad) >> 1;
    if (s <= good) s = good + 1; // the guess says it fits just here: the size above decides
    if (s >= bad) s = bad - 1;
    probe(s);
  }
  return good;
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
// needs, in both directions (reading them lays the page out).
export function room(box) {
  const h = box.scrollHeight;
  const w = box.scrollWidth;
  return Math.min(h > 0 ? box.clientHeight / h : 1, w > 0 ? box.clientWidth / w : 1);
}

// Several boxes that share one size: the worst of them.
export function roomOfAll(boxes) {
  let r = Infinity;
  for (const b of boxes) r = Math.min(r, room(b));
  return r === Infinity ? 1 : r;
}

// Stray clicks. The game redraws its screen at a click, so the second click of
// a double click lands on the new screen: on a tile, a team's button or a
// start button that the host never aimed at. A click at the spot of the click
// before it is stray when it is the second of a double click (the browser
// counts it in `detail`), or when it comes soon after that click (a slow
// double click, a double tap) and within a moment of a screen change that
// came after it, before the host could see the new screen. A click made
// without a pointer (a key on a focused button, `detail` 0) is never stray,
// nor is one elsewhere on the window: a host who aims at something new means
// it. `now` gives the time in milliseconds, so that tests set it.

export const MOMENT_MS = 500; // a new screen seen for less than this was not looked at
export const PAIR_MS = 1000; // two clicks at one spot this close are one gesture
export const NEAR_PX = 12; // a finger lands this close again in a double tap; a mouse, closer still

export function strayGuard(now) {
  let changedAt = -Infinity;
  let changedSince = false; // the screen changed after the last click let through
  let last = null; // that click: where and when

  return {
    // The screen has changed under the pointer.
    changed() {
      changedAt = now();
      changedSince = true;
    },
    // Whether to ignore this click; a click let through is remembered.
    stray({ detail, x, y }) {
      if (!detail) return false;
      const t = now();
      const near = last !== null && Math.abs(x - last.x) <= NEAR_PX && Math.abs(y - last.y) <= NEAR_PX;
      if (near && (detail > 1 || (changedSince && t - last.t < PAIR_MS && t - changedAt < MOMENT_MS))) return true;
      last = { x, y, t };
      changedSince = false;
      return false;
    },
  };
}

// The host's window: the same screens as the audience's, with what only the
// host may see. On the board, the places of the doubles not yet played; on a
// question, its answer and note from the start (with a line that says whether
// the audience sees it yet) and whose turn comes after it. Markup and marks
// only: play.js calls these where the window is the host's.
import * as Core from "../core/core.js";
import * as R from "./rules.js";

const esc = Core.esc;
const T = Core.GAME;

// The doubles of the board not played yet, marked on their tiles (drawn by view.js `board`).
export function markDoubles(root, D, S) {
  for (const [k, on] of Object.entries(S.doubles)) {
    if (on !== true || R.isUsed(S, k)) continue;
    const tile = root.querySelector('.tile[data-tile="' + k + '"]');
    if (!tile) continue;
    tile.classList.add("dbl");
    tile.insertAdjacentHTML("beforeend", '<i class="dbl-mark" aria-hidden="true">✨</i>');
    tile.setAttribute("aria-label", tile.getAttribute("aria-label") + T.hostDoubleTile);
  }
}

// The line above the answer: whether the audience sees it.
export function answerTag(revealed) {
  return '<span class="host-tag' + (revealed ? " shown" : "") + '">' + (revealed ? T.hostShown : T.hostHidden) + "</span>";
}

// Whose turn comes after the question on screen (on the board, the turn passes on).
export function nextTurn(D, S) {
  if (D.mode !== "board") return "";
  const n = D.teams.length;
  const t = D.teams[(((S.turn + 1) % n) + n) % n];
  return '<span class="host-next">' + T.hostNext + '<bdi class="badge" style="--tm:' + esc(t.color) + ";--ti:" + R.inkOn(t.color) + '">' +
    esc(t.name) + "</bdi></span>";
}

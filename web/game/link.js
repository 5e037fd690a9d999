// The link between the audience's window of a game and the host's window
// beside it, with no server: messages go through a broadcast channel named
// after the game and, where the channel is missing or does not carry (an
// origin that is not shared), through postMessage to the window at the other
// end (the opener, or the window opened). Each message carries its sender and
// its number, so that one that came both ways is taken once.
//
// The pair is named by a link id: the audience's window makes one when it
// opens the host's window, keeps it for its tab (so that a reload joins the
// same pair) and gives it in the host window's address (`#host=<id>`). Other
// windows of the same game (a second tab) are not of the pair: they follow the
// saved game only.
//
// What the two windows share beyond the saved game `S` is the moment of the
// game: the screen, the question on it (rules.js `asked`), whether its answer
// is shown, and the countdown's seconds and the host's pause. A window that
// joins says "hello" and is answered with "state"; an act ("act") carries its
// name, its argument and the sender's game and moment just before it, so that
// the other window applies it to the same state.

export const APP = "zelfira-game";
export const KINDS = ["hello", "state", "act", "bye"];
export const SCREENS = ["intro", "board", "splash", "q", "wait", "end"];
export const HOST_NAME = "zelfira-host"; // the host window's name, so that one game opens one
export const HOST_FEATURES = "popup,width=1280,height=800";

// The host window's address for link `id`: this page's, with the link in its fragment.
export function hostAddress(href, id) {
  return String(href).split("#")[0] + "#host=" + encodeURIComponent(id);
}

// The link id in a host window's address, or null in any other window.
export function hostLink(hash) {
  const m = /^#host=([A-Za-z0-9_-]{1,64})$/.exec(String(hash || ""));
  return m ? m[1] : null;
}

export const channelName = (key) => APP + ":" + key;

export function newId(random = Math.random) {
  return Array.from({ length: 12 }, () => "abcdefghijklmnopqrstuvwxyz0123456789"[Math.floor(random() * 36)]).join("");
}

// The shared moment: what the window shows, reduced to plain data.
export function moment({ screen, cur, revealed, left, paused }) {
  return {
    screen,
    cur: cur ? { ci: cur.ci, qi: cur.qi, k: cur.k, pts: cur.pts, dbl: cur.dbl, lost: cur.lost.slice() } : null,
    revealed: cur ? revealed === true : false,
    left: Number.isFinite(left) ? left : 0,
    paused: paused === true,
  };
}

export function message(kind, { link, from, seq, key }, body = {}) {
  return { app: APP, kind, link, from, seq, key, ...body };
}

const isCur = (c) => c === null || (c && typeof c === "object" && Number.isInteger(c.ci) && Number.isInteger(c.qi) &&
  typeof c.k === "string" && Number.isFinite(c.pts) && typeof c.dbl === "boolean" && Array.isArray(c.lost) &&
  c.lost.every(Number.isInteger));

const isMoment = (m) => m && typeof m === "object" && SCREENS.includes(m.screen) && isCur(m.cur) &&
  typeof m.revealed === "boolean" && Number.isFinite(m.left) && typeof m.paused === "boolean";

// The message if it is one of this pair's, whole, from another window; else null.
export function readMessage(data, { link, key, self }) {
  if (!data || typeof data !== "object" || data.app !== APP || !KINDS.includes(data.kind)) return null;
  if (data.link !== link || data.key !== key || data.from === self || typeof data.from !== "string" ||
    !Number.isInteger(data.seq)) return null;
  if (data.kind === "state" && !(typeof data.S === "string" && isMoment(data.view))) return null;
  if (data.kind === "act" && !(typeof data.name === "string" && typeof data.S === "string" && isMoment(data.view))) return null;
  return data;
}

// Messages already taken, by sender: the highest number seen (each sender counts up).
export function seenBefore(seen, msg) {
  const last = seen.get(msg.from);
  if (last !== undefined && msg.seq <= last) return true;
  seen.set(msg.from, msg.seq);
  return false;
}

// The link itself, on the page's window. `key` names the game, `link` the
// pair; `onMessage(msg)` gets each message of the other window once.
export function openLink({ key, link, onMessage, win = globalThis }) {
  const self = newId();
  let seq = 0;
  const seen = new Map();
  let other = null; // the window at the other end, for postMessage
  let peer = false; // the other window has spoken and not said goodbye
  let channel = null;
  try {
    channel = typeof win.BroadcastChannel === "function" ? new win.BroadcastChannel(channelName(key)) : null;
  } catch (e) {
    channel = null; // refused where the page's origin cannot have one
  }

  function take(data, source) {
    const msg = readMessage(data, { link, key, self });
    if (!msg || seenBefore(seen, msg)) return;
    if (source && typeof source.postMessage === "function") other = source;
    peer = msg.kind !== "bye";
    onMessage(msg);
  }
  if (channel) channel.onmessage = (e) => take(e.data, null);
  win.addEventListener("message", (e) => take(e.data, e.source));

  function send(kind, body) {
    const msg = message(kind, { link, from: self, seq: ++seq, key }, body);
    try {
      if (channel) channel.postMessage(msg);
    } catch (e) {
      // a closed channel: the other way may still carry it
    }
    const to = other && !other.closed ? other : win.opener;
    try {
      if (to && !to.closed) to.postMessage(msg, "*");
    } catch (e) {
      // the other window is gone
    }
  }
  win.addEventListener("pagehide", () => send("bye"));

  return {
    send,
    // The other window, once opened from here, for postMessage.
    reach(w) {
      other = w;
    },
    peer: () => peer,
  };
}

// The working draft: the whole quiz, sent to the process 700 ms after the last
// change and when the window goes away, so that nothing typed is lost. Nothing
// is sent before the start-up state has given the draft this window began
// with, and nothing when the quiz has not changed since the last post: a window
// must never overwrite the draft with what its user did not write.
import * as Base from "../shell/base.js";
import { token } from "../shell/token.js";
import { state } from "./state.js";

const DELAY = 700;
// Requests that may outlive the page carry at most 64 KiB in all.
const KEEPALIVE_BYTES = 65536 - 1024;

let enabled = false;
let dirty = false;
let timer = 0;
let inFlight = false;

function body() {
  return { id: state.curId, data: state.Q };
}

// One post at a time, so that an older state never lands after a newer one.
function post() {
  clearTimeout(timer);
  timer = 0;
  if (!enabled || !dirty) return;
  if (inFlight) return;
  dirty = false;
  inFlight = true;
  Base.api("/api/draft", body()).catch(() => { dirty = true; }).finally(() => {
    inFlight = false;
    if (dirty && !timer) post();
  });
}

// A change of Q or curId: post 700 ms after the last one.
export function changed() {
  dirty = true;
  if (!enabled) return;
  clearTimeout(timer);
  timer = setTimeout(post, DELAY);
}

// A change to send at once (a save gave the quiz its library id).
export function postNow() {
  dirty = true;
  post();
}

// The draft this window started from is in place: from now on changes are posted.
export function begin() {
  clearTimeout(timer);
  timer = 0;
  dirty = false;
  enabled = true;
}

// The window closes or reloads: send what was not sent yet, or is still on its
// way (the page's own requests end with it), without waiting.
// A request small enough to be kept alive by the browser is; a larger one is
// handed to the network at once all the same, which on the loopback
// connection delivers it.
function onLeave() {
  if (!enabled || !(dirty || inFlight)) return;
  clearTimeout(timer);
  timer = 0;
  const text = JSON.stringify(body());
  const size = new Blob([text]).size;
  dirty = false;
  try {
    fetch("/api/draft", { method: "POST", body: text, keepalive: size <= KEEPALIVE_BYTES,
      headers: { "X-Token": token(), "Content-Type": "application/json" } }).catch(() => {});
  } catch (e) {
    // nothing more can be done while the page goes away
  }
}

export function bindDraft() {
  addEventListener("pagehide", onLeave);
}

// The working draft: the whole quiz, sent to the process 700 ms after the last
// change and when the window goes away, so that nothing typed is lost. Nothing
// is sent before the start-up state has given the draft this window began
// with, and nothing when the quiz has not changed since the last post: a window
// must never overwrite the draft with what its user did not write.
// A post that fails (the program closed, another copy holds the port, a full
// disk) is tried again after a pause that doubles from 1 s up to 30 s, and at
// once on the next change and at unload.
// The draft names its pictures in the process's picture store: a picture is
// sent once, before the first draft that holds it, and never again.
import { token } from "../shell/token.js";
import * as Base from "../shell/base.js";
import { state, onChange } from "./state.js";

const DELAY = 700;
const FIRST_PAUSE = 1000;
const LONGEST_PAUSE = 30000;
// Requests that may outlive the page carry at most 64 KiB in all.
const KEEPALIVE_BYTES = 65536 - 1024;

let enabled = false;
let dirty = false;
let timer = 0;
let inFlight = false;
let pause = FIRST_PAUSE; // before the next try after a failure
let failed = false; // the last post failed: the next change posts at once


function later(ms) {
  clearTimeout(timer);
  timer = setTimeout(post, ms);
}

// One post at a time, so that an older state never lands after a newer one.
function post() {
  clearTimeout(timer);
  timer = 0;
  if (!enabled || !dirty || inFlight) return;
  dirty = false;
  inFlight = true;
  const id = state.curId;
  Base.storedQuiz(state.Q).then((data) => Base.api("/api/draft", { id, data })).then(() => {
    failed = false;
    pause = FIRST_PAUSE;
  }, () => {
    dirty = true;
    failed = true;
  }).finally(() => {
    inFlight = false;
    if (!dirty || timer) return;
    if (failed) {
      later(pause);
      pause = Math.min(pause * 2, LONGEST_PAUSE);
    } else {
      post(); // a change that came while this post was on its way
    }
  });
}

// A change of the quiz or its library id: posted 700 ms after the last one,
// or at once while the posts fail; a save's new id at once.
function changed(action) {
  dirty = true;
  if (!enabled) return;
  if (failed || action.type === "saved") post();
  else later(DELAY);
}

// The draft this window started from is in place: from now on changes are posted.
export function begin() {
  clearTimeout(timer);
  timer = 0;
  dirty = false;
  enabled = true;
}

// The window closes or reloads: send what was not sent yet, or is still on its
// way (the page's own requests end with it), without waiting; a picture not
// in the store yet goes inside the draft.
// A request small enough to be kept alive by the browser is; a larger one is
// handed to the network at once all the same, which on the loopback
// connection delivers it.
function onLeave() {
  if (!enabled || !(dirty || inFlight)) return;
  clearTimeout(timer);
  timer = 0;
  const text = JSON.stringify({ id: state.curId, data: Base.storedQuizNow(state.Q) });
  const size = new Blob([text]).size;
  dirty = false;
  try {
    fetch("/api/draft", { method: "POST", body: text, keepalive: size <= KEEPALIVE_BYTES,
      headers: { "X-Token": token(), "Content-Type": "application/json" } }).catch(() => {});
  } catch (e) {
    // nothing more can be done while the page goes away
  }
}

export function bind() {
  onChange(changed);
  addEventListener("pagehide", onLeave);
}

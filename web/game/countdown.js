// The question's countdown: one step a second, a tick on each of the last five
// steps, and the time-out at 0, after which it stops. It holds still while
// anything pauses it: the host's own pause ("host") and a team's buzzer
// ("buzz": a team answers), which belong to one question and a new start
// clears, and holds of the page (such as "dialog", which outlive a start,
// since a question can open under a dialog). The interval goes on under a pause and
// its steps are skipped, so a pause lasts whole seconds. The scheduler is
// given (`every(fn, ms)` → handle, `cancel(handle)`), so that tests drive it.

export const STEP_MS = 1000;
export const TICKS_FROM = 5;
// The pauses of one question, cleared by a new start.
const OF_A_QUESTION = ["host", "buzz"];

export function countdown({ every, cancel }, { onStep = () => {}, onTick = () => {}, onOut = () => {} } = {}) {
  let handle = null;
  let left = 0;
  const pauses = new Set();

  function step() {
    if (pauses.size) return;
    left--;
    onStep(left);
    if (left >= 1 && left <= TICKS_FROM) onTick(left);
    if (left <= 0) {
      stop();
      onOut();
    }
  }

  function stop() {
    if (handle !== null) cancel(handle);
    handle = null;
  }

  return {
    // Starts from `seconds`, in place of any run before it.
    start(seconds) {
      stop();
      left = seconds;
      for (const why of OF_A_QUESTION) pauses.delete(why);
      onStep(left);
      if (left > 0) handle = every(step, STEP_MS);
    },
    stop,
    // The host pauses only a running countdown; a page's hold may come first.
    pause(why = "host") {
      if (why === "host" && handle === null) return false;
      pauses.add(why);
      return true;
    },
    resume(why = "host") {
      return pauses.delete(why);
    },
    running: () => handle !== null,
    pausedBy: (why = "host") => pauses.has(why),
    left: () => left,
  };
}

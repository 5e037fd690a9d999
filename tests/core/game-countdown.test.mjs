// The question's countdown on a scheduler the test drives: its steps, the
// ticks of the last five, the time-out, and the pauses of the host and of the
// page's dialogs, alone and together.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { countdown } from '../../web/game/countdown.js';

// A scheduler of intervals on a clock that moves only when told.
function scheduler() {
  let now = 0;
  let next = 1;
  const jobs = new Map();
  return {
    every(fn, ms) {
      jobs.set(next, { fn, ms, due: now + ms });
      return next++;
    },
    cancel(h) {
      jobs.delete(h);
    },
    advance(ms) {
      const until = now + ms;
      for (;;) {
        const [h, job] = [...jobs].sort((a, b) => a[1].due - b[1].due)[0] ?? [];
        if (!job || job.due > until) break;
        now = job.due;
        job.due += job.ms;
        job.fn();
        void h;
      }
      now = until;
    },
    get count() {
      return jobs.size;
    },
  };
}

// A countdown whose events are written down as "7", "tick 5", "out".
function timed() {
  const clock = scheduler();
  const seen = [];
  const c = countdown(clock, {
    onStep: (left) => seen.push(String(left)),
    onTick: (left) => seen.push('tick ' + left),
    onOut: () => seen.push('out'),
  });
  return { clock, c, seen };
}

// Runs the steps of a script: [ms] moves the clock, a name calls the countdown.
function run(script) {
  const { clock, c, seen } = timed();
  for (const step of script) {
    if (typeof step === 'number') clock.advance(step);
    else {
      const [what, ...args] = [].concat(step);
      c[what](...args);
    }
  }
  return { seen, c, clock };
}

test('steps every second, ticks on the last five, stops at the time-out', () => {
  const cases = [
    // seconds, ms run, events
    [3, 10_000, ['3', '2', 'tick 2', '1', 'tick 1', '0', 'out']],
    [7, 2_999, ['7', '6', '5', 'tick 5']],
    [7, 10_000, ['7', '6', '5', 'tick 5', '4', 'tick 4', '3', 'tick 3', '2', 'tick 2', '1', 'tick 1', '0', 'out']],
    [1, 5_000, ['1', '0', 'out']],
    [0, 5_000, ['0']],
  ];
  for (const [seconds, ms, events] of cases) {
    const { seen, c, clock } = run([['start', seconds], ms]);
    assert.deepEqual(seen, events, `${seconds} s`);
    assert.equal(clock.count, 0 + (events.includes('out') || seconds === 0 ? 0 : 1), `${seconds} s: interval left`);
    assert.equal(c.running(), !events.includes('out') && seconds > 0);
  }
});

test('pauses: the host\'s, a buzzer\'s and a dialog\'s, each undone only by its own resume; a start clears the host\'s and the buzzer\'s', () => {
  const cases = [
    // name, script, events, left at the end, running, paused by the host
    ['host pause skips the steps', [['start', 10], 1000, 'pause', 3000, 'resume', 1000],
      ['10', '9', '8'], 8, true, false],
    ['a dialog over a question', [['start', 10], 1000, ['pause', 'dialog'], 5000, ['resume', 'dialog'], 2000],
      ['10', '9', '8', '7'], 7, true, false],
    // The host paused, then a dialog opened and closed: still paused, until the host goes on.
    ['a dialog over the host\'s pause', [['start', 10], 'pause', ['pause', 'dialog'], 2000, ['resume', 'dialog'], 3000, 'resume', 1000],
      ['10', '9'], 9, true, false],
    // The host cannot go on while the dialog is open.
    ['the host goes on under a dialog', [['start', 10], 'pause', ['pause', 'dialog'], 'resume', 2000, ['resume', 'dialog'], 1000],
      ['10', '9'], 9, true, false],
    // A question opened under a dialog (after the double's splash) waits for the dialog to close.
    ['a start under a dialog', [['pause', 'dialog'], ['start', 5], 4000, ['resume', 'dialog'], 1000],
      ['5', '4', 'tick 4'], 4, true, false],
    ['a start clears the host\'s pause', [['start', 10], 'pause', 3000, ['start', 10], 2000],
      ['10', '10', '9', '8'], 8, true, false],
    // No pause without a running countdown, so none to carry into the next start.
    ['the host pauses nothing after the time-out', [['start', 1], 1000, 'pause', ['start', 2], 1000],
      ['1', '0', 'out', '2', '1', 'tick 1'], 1, true, false],
    // A team pressed its buzzer: the time stands still while it answers, and goes on after a wrong answer.
    ['a buzzer holds the time', [['start', 10], 1000, ['pause', 'buzz'], 4000, ['resume', 'buzz'], 1000],
      ['10', '9', '8'], 8, true, false],
    // The host's pause and a buzzer's together: each goes only with its own resume.
    ['the host pauses under a buzzer', [['start', 10], ['pause', 'buzz'], 'pause', ['resume', 'buzz'], 2000, 'resume', 1000],
      ['10', '9'], 9, true, false],
    // A buzzer's hold belongs to its question; a dialog's outlives it.
    ['a start clears the buzzer\'s hold', [['start', 10], ['pause', 'buzz'], ['pause', 'dialog'], 2000, ['start', 5], 2000, ['resume', 'dialog'], 1000],
      ['10', '5', '4', 'tick 4'], 4, true, false],
    ['stopped: no more steps', [['start', 10], 1000, 'stop', 5000],
      ['10', '9'], 9, false, false],
    ['paused and stopped', [['start', 10], 'pause', 'stop', 5000],
      ['10'], 10, false, true],
  ];
  for (const [name, script, events, left, running, paused] of cases) {
    const { seen, c } = run(script);
    assert.deepEqual(seen, events, name);
    assert.deepEqual([c.left(), c.running(), c.pausedBy('host')], [left, running, paused], name);
  }
});

test('pause and resume say whether they did anything', () => {
  const { c } = timed();
  assert.equal(c.pause(), false, 'nothing runs');
  assert.equal(c.pause('dialog'), true);
  assert.equal(c.resume(), false);
  c.start(5);
  assert.equal(c.pause(), true);
  assert.equal(c.resume(), true);
  assert.equal(c.resume('dialog'), true);
  assert.equal(c.resume('dialog'), false);
});

test('a new start takes the place of the run before it: one interval at a time', () => {
  const { seen, clock } = run([['start', 10], 500, ['start', 3], 500, ['start', 3], 1000]);
  assert.equal(clock.count, 1);
  assert.deepEqual(seen, ['10', '3', '3', '2', 'tick 2']);
});

// The game window's wiring: the one game state `S`, the screens drawn from it,
// the clicks and keys that move it through the moves of rules.js, its saving
// after every move, and following another window of the same game. The rules
// themselves are in rules.js, the countdown in countdown.js, the buzzers'
// lock in buzzers.js and the history that undo takes back in history.js.
//
// Every act of the host or of a team (a marking, a wrong answer, ＋ or －,
// undo, a buzzer's press, the switches) is one function, named in `MOVES`,
// which the clicks and keys call and `act` reaches by name.
import * as Core from "../core/core.js";
import * as R from "./rules.js";
import * as B from "./buzzers.js";
import * as H from "./history.js";
import * as V from "./view.js";
import * as P from "./pictures.js";
import { countdown } from "./countdown.js";
import { strayGuard } from "./strays.js";
import { sfx, soundOn, setSound } from "./sound.js";
import { confetti } from "./confetti.js";
import { sure, openDialog, closeDialog, firstOpenDialog, wireDialogs, watchDialogs } from "./dialogs.js";
import { load, store, onStored, full } from "./device.js";
import { fitScreen, fitScores } from "./layout.js";

const T = Core.GAME;

let D; // the quiz, normalised
let S; // the game state, saved after every move
let LIST; // every question as [category, position], in board order
let ROWS; // board rows
let KEY; // where this quiz's progress is kept
let XKEY; // where the history and the host's switches are kept, beside it
let X; // the history and the switches (history.js), saved with S

// Transient: not saved.
let screen = "intro";
let cur = null; // the question on screen (rules.js `asked`)
let revealed = false;
let shown = 0; // counts screens drawn, so that a delayed step knows whether its screen is still there
let ending = 0; // counts end screens entered, so that the confetti outlives a redraw of its screen
let tileAt = "0-0"; // the board's tile that the keyboard reaches: the last one asked, or moved to by the arrows
let lock = null; // with buzzers: the question's lock (buzzers.js), null while no question takes a press
let picked = []; // several teams right: the teams chosen so far on the question on screen

const $ = (id) => document.getElementById(id);

const clock = countdown({ every: (fn, ms) => setInterval(fn, ms), cancel: (h) => clearInterval(h) },
  { onStep: drawTimer, onTick: () => sfx("tick"), onOut: timeUp });
const strays = strayGuard(() => performance.now());

const isBoard = () => D.mode === "board";

// Takes a move's new state and saves it, with the step for undo (`at`: where
// the game stands, null for wherever it is); a move that did not apply changes nothing.
function commit(next, at = null) {
  if (!next) return false;
  X = { ...X, history: H.record(X.history, H.step(S, next, at)) };
  S = next;
  save();
  return true;
}

// A new game, or one started over: its history starts empty.
function begin(next) {
  S = next;
  X = { ...X, history: [] };
  save();
}

function save() {
  const text = R.saveText(S);
  store(KEY, text);
  saveExtras(text);
  drawSwitches();
}

function saveExtras(text = R.saveText(S)) {
  store(XKEY, H.extrasText(X, text));
}

// Where the game stands on the question screen, for undo to return to.
const here = () => ({ q: cur.k, lost: cur.lost, revealed, lock });

// The element of each screen that takes the focus when it is drawn.
const LANDING = { intro: "[data-main]", board: ".tile[tabindex='0']", q: "#revealBtn", end: ".end-btns button" };

function draw(name, html) {
  screen = name;
  shown++;
  strays.changed();
  const main = $("screen");
  // The focus was on the screen going away (or nowhere): the new screen's
  // first thing to do takes it, so that the keyboard goes on from there.
  const focus = document.activeElement;
  const landing = !focus || focus === document.body || main.contains(focus);
  P.unzoom();
  main.innerHTML = html;
  P.show(main);
  fitScreen(name);
  const to = LANDING[name] && landing ? main.querySelector(LANDING[name]) : null;
  if (to) to.focus({ preventScroll: true });
  return shown;
}

// Says `text` to a screen reader, politely, once (a text said just before is
// changed by an invisible mark, so that it is said again).
function say(text) {
  const region = $("say");
  region.textContent = region.textContent === text ? text + "\u200f" : text;
}

function drawScores(bump) {
  $("scorebar").innerHTML = V.scores(D, S, bump, isBoard() && S.started, { keys: X.buzzers, lock: screen === "q" ? lock : null });
}

// ----- screens -----

function intro() {
  clock.stop();
  cur = null;
  $("boardBtn").hidden = true;
  draw("intro", V.intro(D, R.resumable(S)));
  drawScores();
}

// The board, or in line mode the next question (or the end after the last).
function board() {
  clock.stop();
  if (!isBoard()) {
    const next = R.nextInLine(D, S);
    if (next) ask(...next);
    else end();
    return;
  }
  cur = null;
  $("boardBtn").hidden = true;
  if (!R.isCell(D, tileAt)) tileAt = "0-0";
  draw("board", V.board(D, S, ROWS, tileAt));
  drawScores();
  P.decodeAhead(D, (ci, qi) => !R.isUsed(S, ci + "-" + qi));
}

function ask(ci, qi) {
  clock.stop();
  cur = R.asked(D, S, ci, qi);
  revealed = false;
  $("boardBtn").hidden = !isBoard();
  if (!cur.dbl) {
    showQ();
    return;
  }
  const mine = draw("splash", V.splash());
  say(T.splash);
  sfx("double");
  setTimeout(() => {
    if (screen === "splash" && shown === mine) showQ();
  }, 1700);
}

// The question screen of `cur`; `again` is where undo found it (its wrong
// answers, the buzzers' lock, the answer shown), drawn without its sound.
function showQ(again) {
  const line = isBoard() ? null : { n: S.idx + 1, of: LIST.length };
  picked = [];
  lock = X.buzzers ? (again && again.lock) || B.opened() : null;
  draw("q", V.question(D, cur, line, { buzzers: X.buzzers, many: X.many }));
  for (const i of cur.lost) disableWrong(i);
  if (lock) for (const i of lock.out) disableWrong(i);
  drawScores();
  drawBuzz();
  if (!again) sfx("open");
  if (D.seconds) clock.start(D.seconds);
  if (lock && lock.holder >= 0) clock.pause("buzz");
  if (again && again.revealed) reveal();
}

// The end screen; `quiet` redraws it (another window moved the game) without
// the fanfare and the confetti starting again.
function end(quiet) {
  clock.stop();
  const more = isBoard() && !R.isOver(D, S);
  $("boardBtn").hidden = !more;
  draw("end", V.end(D, S, more));
  drawScores();
  if (quiet) return;
  const mine = ++ending;
  say(document.querySelector(".end-h").textContent);
  sfx("fanfare");
  const accent = Core.THEMES[D.theme].a;
  if (matchMedia("(prefers-reduced-motion: reduce)").matches) return; // no pieces flying about for who asked for calm
  confetti([accent, "#fff", "#5fe3a0", "#ff6b5e", "#4fa3ff", ...D.teams.map((t) => t.color)],
    () => screen === "end" && ending === mine);
}

// ----- the countdown -----

function drawTimer(left) {
  const ring = $("ring");
  if (!ring) return;
  $("ringFg").setAttribute("stroke-dashoffset", String(V.RING * (1 - left / D.seconds)));
  ring.classList.toggle("warn", left <= 5);
  ring.classList.toggle("out", left <= 0);
  $("ringNum").textContent = left > 0 ? String(left) : T.timeUp;
  // A screen reader hears the last seconds at 10 and at 5, not every second.
  if (SAID_AT.includes(left) && left < D.seconds) say(T.secondsLeft(left));
}
const SAID_AT = [10, 5];

// The time is up: nothing is left to pause, so the pause button goes.
function timeUp() {
  sfx("out");
  say(T.timeUp);
  const pause = $("pauseBtn");
  if (pause) pause.hidden = true;
}

function togglePause() {
  if (!clock.running()) return;
  if (clock.pausedBy("host")) clock.resume("host");
  else clock.pause("host");
  $("pauseBtn").textContent = clock.pausedBy("host") ? T.goOn : T.pause;
}

// ----- playing a question -----

function reveal() {
  if (screen !== "q" || revealed) return;
  revealed = true;
  clock.stop();
  strays.changed();
  const x = D.cats[cur.ci].qs[cur.qi];
  let right = null;
  if (Core.isChoice(x)) {
    for (const li of document.querySelectorAll(".opt")) {
      const isRight = Number(li.dataset.opt) === x.correct;
      li.classList.add(isRight ? "right" : "dim");
      if (isRight) {
        li.insertAdjacentHTML("beforeend", V.rightMark());
        right = li;
      }
    }
  }
  const area = $("answer");
  area.innerHTML = V.answer(x);
  P.show(area);
  area.hidden = area.innerHTML === "";
  const focused = document.activeElement;
  const lost = !focused || focused === document.body || focused.id === "revealBtn" || focused.id === "pauseBtn";
  $("revealBtn").hidden = true;
  const pause = $("pauseBtn");
  if (pause) pause.hidden = true;
  fitScreen("q", { again: true });
  // The keyboard's focus goes to the answer, where a screen reader reads it.
  const to = !area.hidden ? area : right;
  if (lost && to) {
    to.tabIndex = -1;
    to.focus({ preventScroll: true });
  }
}

// ----- the acts of marking -----

// The question marked: team `w` was right, or (-1) nobody.
function finish(w) {
  if (screen !== "q" || !commit(R.finish(D, S, cur, w), here())) return;
  marked(w >= 0 ? [w] : []);
}

// The question marked with the teams chosen on it as right (several teams
// right); none chosen, nobody was.
function finishMany() {
  if (!picked.length) {
    finish(-1);
    return;
  }
  if (screen !== "q" || !commit(R.finishMany(D, S, cur, picked), here())) return;
  marked(picked);
}

// After a marking: its sound, the scores, a moment for the result, then on.
function marked(ws) {
  clock.stop();
  sfx(ws.length ? "right" : "wrong");
  for (const i of ws) scored(i);
  if (!ws.length) drawScores();
  const mine = draw("wait", V.wait(D, cur, ws));
  setTimeout(() => {
    if (screen !== "wait" || shown !== mine) return;
    if (R.isOver(D, S)) end();
    else board();
  }, ws.length ? 900 : 500);
}

// Team `i` answered wrong: with negative scoring the value comes off its
// score (once a showing); with buzzers it is out for this question, and when
// it held the question the others may press again.
function wrong(i) {
  if (screen !== "q") return;
  const at = here();
  const lost = D.negative ? R.lose(D, S, cur, i) : null;
  const out = X.buzzers ? B.wrong(lock, D.teams.length, i) : null;
  if (!lost && !out) return;
  commit(lost ? lost.S : S, at);
  if (lost) cur = lost.cur;
  if (out) {
    lock = out;
    if (lock.holder === -1) clock.resume("buzz");
    drawBuzz();
  }
  if (lost) scored(i);
  else drawScores();
  sfx("wrong");
  disableWrong(i);
}

function disableWrong(i) {
  const b = document.querySelector('[data-lose="' + i + '"]');
  if (b) b.disabled = true;
}

// Several teams right: team `i` chosen, or no longer.
function pickTeam(i) {
  if (screen !== "q" || !X.many || !D.teams[i]) return;
  picked = picked.includes(i) ? picked.filter((t) => t !== i) : [...picked, i];
  drawPicked();
}

function drawPicked() {
  for (const b of document.querySelectorAll(".award [data-win]")) {
    if (b.dataset.win !== "-1") b.setAttribute("aria-pressed", String(picked.includes(Number(b.dataset.win))));
  }
}

// The switch on the question screen: several teams may be marked right, for the rest of this game.
function toggleMany() {
  if (screen !== "q") return;
  X = { ...X, many: !X.many };
  saveExtras();
  picked = [];
  const sw = document.querySelector(".many-sw");
  if (sw) sw.setAttribute("aria-pressed", String(X.many));
  for (const b of document.querySelectorAll(".award [data-win]")) {
    if (b.dataset.win === "-1") continue;
    if (X.many) b.setAttribute("aria-pressed", "false");
    else b.removeAttribute("aria-pressed");
  }
  document.querySelector(".many-ok").hidden = !X.many;
  document.querySelector('[data-win="-1"]').hidden = X.many;
  drawPicked();
  fitScreen("q", { again: true });
}

// ----- the teams' buzzers -----

// Team `i` pressed its key: the first press on a question that shows gets it.
function buzz(i) {
  if (screen !== "q" || revealed || !X.buzzers) return;
  const next = B.press(lock, D.teams.length, i);
  if (!next) return;
  lock = next;
  sfx("buzz");
  clock.pause("buzz");
  drawBuzz();
  say(T.buzzed(D.teams[i].name));
}

// The lock as the screen shows it: the colour of the team that pressed around
// the question and on its button, its box lit in the score bar, those out dimmed.
function drawBuzz() {
  const section = document.querySelector(".q-screen");
  if (!section) return;
  const holder = lock && lock.holder >= 0 ? D.teams[lock.holder] : null;
  section.classList.toggle("buzzed", holder !== null);
  if (holder) {
    section.style.setProperty("--bz", holder.color);
  }
  for (const b of section.querySelectorAll(".award [data-win]")) b.classList.toggle("held", holder !== null && Number(b.dataset.win) === lock.holder);
  document.querySelectorAll("#scorebar .sbox").forEach((box, i) => {
    box.classList.toggle("buzz", holder !== null && i === lock.holder);
    box.classList.toggle("out", lock !== null && lock.out.includes(i));
  });
}

// The switch in the header: each team a key of its own, for the rest of this game.
function toggleBuzzers() {
  X = { ...X, buzzers: !X.buzzers };
  saveExtras();
  drawSwitches();
  drawScores();
  // The keys in the score bar take room: the bar is arranged again, and the screen in what it leaves.
  fitScores();
  fitScreen(screen);
  // A question on the screen takes the buzzers from now on, or no longer.
  if (screen === "q") {
    lock = X.buzzers && !revealed ? B.opened() : null;
    clock.resume("buzz");
    drawBuzz();
  }
}

function drawSwitches() {
  $("buzzBtn").setAttribute("aria-pressed", String(X.buzzers));
  $("undoBtn").setAttribute("aria-disabled", String(!X.history.length));
}

// ----- undo -----

// The last step taken back: the state before it, and the screen where it was made.
function undo() {
  const back = H.undo(D, S, X.history);
  if (!back) return;
  S = back.S;
  X = { ...X, history: back.H };
  save();
  say(T.undone);
  const at = back.at;
  if (at && at.q && R.isCell(D, at.q)) {
    const [ci, qi] = at.q.split("-").map(Number);
    clock.stop();
    tileAt = at.q;
    cur = { ...R.asked(D, S, ci, qi), lost: Array.isArray(at.lost) ? at.lost : [] };
    revealed = false;
    $("boardBtn").hidden = !isBoard();
    showQ(at);
  } else if (at && at.board) {
    board();
  } else {
    shownState();
  }
}

// The state drawn again where the screen shows it.
function shownState() {
  if (screen === "intro" || !S.started) intro();
  else if (screen === "board") board();
  else if (screen === "end") end(true);
  else drawScores();
}

function back() {
  if (screen !== "q" && screen !== "splash") return;
  board();
}

function pick(k) {
  if (screen !== "board" || !R.isCell(D, k)) return;
  const [ci, qi] = k.split("-").map(Number);
  tileAt = k;
  if (!R.isUsed(S, k)) {
    ask(ci, qi);
    return;
  }
  sure(T.askAgain, () => {
    commit(R.askAgain(S, k), { board: true });
    ask(ci, qi);
  });
}

// ----- starting and ending -----

function newGame() {
  begin(R.newGame(D));
  board();
}

function startNew() {
  if (R.underWay(S)) sure(T.startNew, newGame);
  else newGame();
}

function resume() {
  S = R.resume(S); // nothing new to keep: a started game is saved as started at its first move
  board();
}

function switchTurn() {
  if (screen !== "board") return;
  commit(R.switchTurn(D, S));
  board();
}

function askEnd() {
  if (screen === "intro") return;
  sure(T.endGame, () => end());
}

function again() {
  sure(T.again, newGame);
}

function reset() {
  closeDialog($("helpDlg"));
  sure(T.startOver, () => {
    begin(R.fresh(D));
    intro();
  });
}

function correct(i, sign) {
  if (commit(R.correct(D, S, i, sign))) scored(i);
}

// A team's score changed: the bar shows it, and a screen reader hears it.
function scored(i) {
  drawScores(i);
  say(T.scoreNow(D.teams[i].name, S.scores[i]));
}

function toggleSound() {
  setSound(!soundOn());
  const b = $("soundBtn");
  b.setAttribute("aria-pressed", String(soundOn()));
  b.textContent = soundOn() ? T.soundOn : T.soundOff;
}

// Another window of this game saved: it acted last, so its state is the game
// now. This window draws it where it shows the state, and leaves a question
// on screen open (its marking applies to the state followed).
function follow(text) {
  const next = R.restore(D, text);
  if (!next) return;
  S = next;
  X = H.readExtras(load(XKEY), text);
  drawSwitches();
  // Started over there: the game is back at its start here too.
  shownState();
}

// The history and the switches saved over there (just after its game).
function followExtras(text) {
  X = H.readExtras(text, load(KEY));
  drawSwitches();
  drawScores();
  drawBuzz();
}

// ----- input -----

const ACTS = {
  new: startNew, resume, turn: switchTurn, end: () => { if (screen === "board") end(); },
  reveal, pause: togglePause, back, board: () => { if (screen === "end") board(); }, again,
  zoom: (b) => { if (screen === "q") P.zoom(b.dataset.zoom); },
  many: toggleMany, marked: finishMany,
};

// The acts that move the game, by name: the host's markings, corrections,
// undo and switches, and the teams' buzzers. Clicks and keys go through them.
const MOVES = {
  right: finish, nobody: () => finish(-1), wrong, pick: pickTeam, many: finishMany, correct, undo, buzz,
  buzzers: toggleBuzzers, manySwitch: toggleMany,
};

// One act by its name (MOVES) with its arguments.
export function act(name, ...args) {
  if (Object.hasOwn(MOVES, name)) MOVES[name](...args);
}

// Before any other listener: a stray click (the second of a double click, on
// a screen drawn by the first) goes no further. The score bar's buttons keep
// their place and meaning when it is redrawn, so each of their clicks counts.
function onAnyClick(e) {
  if (e.target.closest && e.target.closest("#scorebar")) return;
  if (strays.stray({ detail: e.detail, x: e.clientX, y: e.clientY })) {
    e.stopImmediatePropagation();
    e.preventDefault();
  }
}

function onScreenClick(e) {
  const b = e.target.closest("button");
  if (!b || b.disabled) return;
  if (b.dataset.act && ACTS[b.dataset.act]) ACTS[b.dataset.act](b);
  else if (b.dataset.tile) pick(b.dataset.tile);
  else if (b.dataset.win !== undefined) markTeam(Number(b.dataset.win));
  else if (b.dataset.lose !== undefined) wrong(Number(b.dataset.lose));
}

// A team's button (or digit) on the question: right, or with several teams right chosen.
function markTeam(w) {
  if (X.many && w >= 0) pickTeam(w);
  else finish(w);
}

function onScoreClick(e) {
  const b = e.target.closest("button");
  if (!b) return;
  if (b.dataset.plus !== undefined) correct(Number(b.dataset.plus), 1);
  else if (b.dataset.minus !== undefined) correct(Number(b.dataset.minus), -1);
}

// Keys by what they carry, so that the Hebrew layout's letter on the same key works too.
const KEYS = { f: "full", "כ": "full", m: "sound", "צ": "sound", t: "pause", "א": "pause" };

// Ctrl+Z (or Command+Z) by the key's place, so that the Hebrew layout's key works too.
const isUndoKey = (e) => (e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey && (e.code === "KeyZ" || /^[zZז]$/.test(e.key || ""));

function onKey(e) {
  if (isUndoKey(e)) {
    e.preventDefault();
    if (!e.repeat && !firstOpenDialog()) undo();
    return;
  }
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  const key = (e.key || "").toLowerCase();
  // A picture full screen: Escape or its key returns, the game's keys rest.
  if (P.zoomed()) {
    if (e.key === "Escape" || P.ZOOM_KEYS.includes(key)) {
      e.preventDefault();
      P.unzoom();
    }
    return;
  }
  const open = firstOpenDialog();
  if (e.key === "Escape") {
    if (open) closeDialog(open);
    else if (screen === "q" && isBoard()) back();
    return;
  }
  // A held Enter or Space presses a button once, not again on every repeat of the key.
  if (e.repeat && (e.key === "Enter" || e.key === " ")) e.preventDefault();
  // With a dialog open the game's keys rest; Enter and Space still press the focused button.
  if (open || e.repeat) return;
  // A team's buzzer, by the key's place on the keyboard.
  const team = X.buzzers ? B.teamOfKey(e.code, D.teams.length) : -1;
  if (team >= 0) {
    buzz(team);
    return;
  }
  const what = KEYS[key];
  if (what === "full") full();
  else if (what === "sound") toggleSound();
  const on = document.activeElement;
  const onButton = on && on.closest && on.closest("button, a");
  if (screen === "intro" && e.key === "Enter" && !onButton) {
    const main = document.querySelector("[data-main]");
    if (main) {
      e.preventDefault();
      main.click();
    }
    return;
  }
  if (screen === "board" && ARROWS[e.key] && !(onButton && !onButton.dataset.tile)) {
    e.preventDefault();
    moveOnBoard(ARROWS[e.key]);
    return;
  }
  if (screen !== "q") return;
  if (P.ZOOM_KEYS.includes(key)) {
    P.zoom(P.zoomTarget($("screen")));
    return;
  }
  if (e.key === " " || e.key === "Enter") {
    if (!revealed) {
      e.preventDefault();
      reveal();
    }
  } else if (what === "pause") {
    togglePause();
  } else if (/^[0-8]$/.test(e.key)) {
    const n = Number(e.key);
    if (n <= D.teams.length) markTeam(n - 1);
  }
}

// The arrow keys move between the board's tiles, as they stand on the
// screen: left and right across the categories (the first category stands at
// the right of a right-to-left page), up and down the rows; Home and End go
// to the row's first and last category.
const ARROWS = { ArrowLeft: { right: -1 }, ArrowRight: { right: 1 }, ArrowUp: { down: -1 }, ArrowDown: { down: 1 },
  Home: { across: -Infinity }, End: { across: Infinity } };

function moveOnBoard({ down = 0, right = 0, across = 0 }) {
  const grid = document.querySelector(".board");
  if (!grid) return;
  const rtl = getComputedStyle(grid).direction === "rtl";
  const next = R.tileFrom(D, tileAt, down, across || (rtl ? -right : right));
  const to = grid.querySelector('[data-tile="' + next + '"]');
  if (!to) return;
  for (const t of grid.querySelectorAll('.tile[tabindex="0"]')) t.tabIndex = -1;
  to.tabIndex = 0;
  tileAt = next;
  to.focus();
}

// While a dialog is open over a question, its time stands still.
function onDialogs(open) {
  strays.changed();
  if (open) clock.pause("dialog");
  else clock.resume("dialog");
}

// ----- set-up -----

function frame() {
  const theme = Core.THEMES[D.theme];
  const root = document.documentElement.style;
  root.setProperty("--ta", theme.a);
  root.setProperty("--tb", theme.b);
  root.setProperty("--tc", theme.c);
  document.title = T.docTitle(Core.quizTitle(D));
  $("ttl").innerHTML = V.header(D);
  // Up to four teams on one line of the score bar, more on two even lines.
  const n = D.teams.length;
  $("scorebar").style.setProperty("--per", String(n <= 4 ? n : Math.ceil(n / 2)));
  document.addEventListener("click", onAnyClick, true);
  $("screen").addEventListener("click", onScreenClick);
  $("scorebar").addEventListener("click", onScoreClick);
  $("boardBtn").addEventListener("click", () => board());
  $("soundBtn").addEventListener("click", toggleSound);
  $("fullBtn").addEventListener("click", full);
  $("endBtn").addEventListener("click", askEnd);
  $("helpBtn").addEventListener("click", () => openDialog($("helpDlg"), $("helpX")));
  $("resetBtn").addEventListener("click", reset);
  $("undoBtn").addEventListener("click", undo);
  $("buzzBtn").addEventListener("click", toggleBuzzers);
  wireDialogs();
  watchDialogs(onDialogs);
  document.addEventListener("keydown", onKey);
  onStored(KEY, follow);
  onStored(XKEY, followExtras);
  // A new window size (full screen, a turned phone): the bar and the screen are arranged again, once a frame.
  let pending = false;
  addEventListener("resize", () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      fitScores();
      fitScreen(screen);
    });
  });
}

export function startGame(quiz) {
  D = quiz;
  LIST = R.questionList(D);
  ROWS = R.rowCount(D);
  KEY = R.storageKey(D);
  XKEY = H.extrasKey(D);
  const text = load(KEY);
  S = (text !== null && R.restore(D, text)) || R.fresh(D);
  X = H.readExtras(load(XKEY), text);
  frame();
  drawSwitches();
  drawScores();
  fitScores();
  intro();
  P.decodeAhead(D, (ci, qi) => !R.isUsed(S, ci + "-" + qi));
}

// In place of the game when its data cannot be read.
export function showUnreadable() {
  for (const id of ["boardBtn", "undoBtn", "buzzBtn", "soundBtn", "fullBtn", "endBtn", "helpBtn", "scorebar"]) $(id).hidden = true;
  $("ttl").textContent = Core.quizTitle({});
  $("screen").innerHTML = V.unreadable();
}

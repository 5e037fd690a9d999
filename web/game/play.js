// The game window's wiring: the one game state `S`, the screens drawn from it,
// the clicks and keys that move it through the moves of rules.js, its saving
// after every move, and following another window of the same game. The rules
// themselves are in rules.js, the countdown in countdown.js, the buzzers'
// lock in buzzers.js and the history that undo takes back in history.js.
//
// Every act of the host or of a team (a marking, a wrong answer, ＋ or －,
// undo, a buzzer's press, the switches, a tile asked, the reveal...) is one
// function, named in `MOVES`, which the clicks and keys reach by name through
// `act`; act also sends it to the other window of a pair (the host's window
// beside the audience's, link.js), which applies the same entry.
import * as Core from "../core/core.js";
import * as R from "./rules.js";
import * as B from "./buzzers.js";
import * as H from "./history.js";
import * as V from "./view.js";
import * as Pic from "./pictures.js";
import { countdown } from "./countdown.js";
import { strayGuard } from "./strays.js";
import { sfx, soundOn, setSound, prepare as prepareSound } from "./sound.js";
import { confetti } from "./confetti.js";
import { sure, openDialog, closeDialog, firstOpenDialog, wireDialogs, watchDialogs } from "./dialogs.js";
import { load, store, onStored, full } from "./device.js";
import { fitScreen, fitScores } from "./layout.js";
import * as L from "./link.js";
import * as P from "./host.js";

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

// The host's window (its address names its link), or the audience's.
const HOST = L.hostLink(location.hash) !== null;
let link = null; // the link to the other window of the pair, once there is one

const $ = (id) => document.getElementById(id);

const clock = countdown({ every: (fn, ms) => setInterval(fn, ms), cancel: (h) => clearInterval(h) },
  { onStep: drawTimer, onTick: () => sound("tick"), onOut: timeUp });
const strays = strayGuard(() => performance.now());

const isBoard = () => D.mode === "board";

// The host's window is silent while the audience's window beside it plays the sounds.
const sounding = () => !(HOST && link && link.peer());
function sound(name) {
  if (sounding()) sfx(name);
}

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

// Saves the game and its history; in the window that follows an act of the
// other, which has saved them already, nothing is written (no second copy
// that could land after a newer one).
function save() {
  const text = R.saveText(S);
  if (!echo) store(KEY, text);
  saveExtras(text);
  drawSwitches();
}

function saveExtras(text = R.saveText(S)) {
  if (!echo) store(XKEY, H.extrasText(X, text));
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
  Pic.unzoom();
  main.innerHTML = html;
  Pic.show(main);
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
  if (HOST) P.markDoubles($("screen"), D, S);
  drawScores();
  Pic.decodeAhead(D, (ci, qi) => !R.isUsed(S, ci + "-" + qi));
  if (sounding()) prepareSound();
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
  sound("double");
  setTimeout(() => {
    if (screen === "splash" && shown === mine) showQ();
  }, 1700);
}

// The question screen of `cur`; `again` is where undo (or the other window)
// found it (its wrong answers, the buzzers' lock, the answer shown), drawn without its sound.
function showQ(again) {
  const line = isBoard() ? null : { n: S.idx + 1, of: LIST.length };
  picked = [];
  lock = X.buzzers ? (again && again.lock) || B.opened() : null;
  draw("q", V.question(D, cur, line, { buzzers: X.buzzers, many: X.many }));
  if (HOST) hostQuestion();
  for (const i of cur.lost) disableWrong(i);
  if (lock) for (const i of lock.out) disableWrong(i);
  drawScores();
  drawBuzz();
  if (!again) sound("open");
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
  sound("fanfare");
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
  sound("out");
  say(T.timeUp);
  const pause = $("pauseBtn");
  if (pause) pause.hidden = true;
}

// The host's pause on (true) or off: an act, so that it holds in both windows of a pair.
function setPause(on) {
  if (!clock.running() || on === clock.pausedBy("host")) return;
  if (on) clock.pause("host");
  else clock.resume("host");
  $("pauseBtn").textContent = clock.pausedBy("host") ? T.goOn : T.pause;
}

const togglePause = () => act("pause", !clock.pausedBy("host"));

// ----- playing a question -----

// The answer on the question's screen: the correct option marked, the answer
// and its note shown. Gives the correct option, or null.
function showAnswer() {
  const x = D.cats[cur.ci].qs[cur.qi];
  let right = null;
  if (Core.isChoice(x)) {
    for (const li of document.querySelectorAll(".opt")) {
      const isRight = Number(li.dataset.opt) === x.correct;
      li.classList.add(isRight ? "right" : "dim");
      if (isRight) {
        if (!li.querySelector(".tick")) li.insertAdjacentHTML("beforeend", V.rightMark());
        right = li;
      }
    }
  }
  const area = $("answer");
  area.innerHTML = (HOST ? P.answerTag(revealed) : "") + V.answer(x);
  Pic.show(area);
  area.hidden = !HOST && area.innerHTML === "";
  return right;
}

// The host's question: its answer from the start, and whose turn comes after it.
function hostQuestion() {
  showAnswer();
  document.querySelector(".q-line").insertAdjacentHTML("beforeend", P.nextTurn(D, S));
  fitScreen("q");
}

function reveal() {
  if (screen !== "q" || revealed) return;
  revealed = true;
  clock.stop();
  strays.changed();
  const right = showAnswer();
  const area = $("answer");
  const focused = document.activeElement;
  const lost = !focused || focused === document.body || focused.id === "revealBtn" || focused.id === "pauseBtn";
  $("revealBtn").hidden = true;
  const pause = $("pauseBtn");
  if (pause) pause.hidden = true;
  fitScreen("q", { again: true });
  // The keyboard's focus goes to the answer, where a screen reader reads it.
  const to = !area.hidden && area.querySelector(".ans, .note") ? area : right;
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
function finishMany(ws) {
  const teams = Array.isArray(ws) ? ws.filter((i) => Number.isInteger(i) && D.teams[i]) : [];
  if (!teams.length) {
    finish(-1);
    return;
  }
  if (screen !== "q" || !commit(R.finishMany(D, S, cur, teams), here())) return;
  marked(teams);
}

// After a marking: its sound, the scores, a moment for the result, then on.
function marked(ws) {
  clock.stop();
  sound(ws.length ? "right" : "wrong");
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
  sound("wrong");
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
  const ok = document.querySelector(".many-ok");
  if (ok) ok.hidden = !X.many;
  const nobody = document.querySelector('[data-win="-1"]');
  if (nobody) nobody.hidden = X.many;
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
  sound("buzz");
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

// A tile clicked: its question, after asking whether to ask again a question already played.
function pick(k) {
  if (screen !== "board" || !R.isCell(D, k)) return;
  tileAt = k;
  if (!R.isUsed(S, k)) act("ask", k);
  else sure(T.askAgain, () => act("ask", k));
}

function askCell(k) {
  if (screen !== "board" || !R.isCell(D, k)) return;
  tileAt = k;
  if (R.isUsed(S, k)) commit(R.askAgain(S, k), { board: true });
  const [ci, qi] = k.split("-").map(Number);
  ask(ci, qi);
}

// ----- starting and ending -----

// The doubles' places are drawn where the act starts, and go with it to the other window.
const newGame = () => act("new", Core.pickDoubles(D));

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
  sure(T.endGame, () => act("end"));
}

function again() {
  sure(T.again, newGame);
}

function reset() {
  closeDialog($("helpDlg"));
  sure(T.startOver, () => act("reset", Core.pickDoubles(D)));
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
  if (!next || text === R.saveText(S)) return;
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

// ----- acts -----

// Every act of the game, by name: what it does to this window's game, given
// its argument (plain data). Each is applied where it is made and, through
// act(), in the other window of a pair.
const MOVES = {
  new: (doubles) => {
    begin(R.newGame(D, doubles));
    board();
  },
  reset: (doubles) => {
    begin(R.fresh(D, doubles));
    intro();
  },
  resume,
  turn: switchTurn,
  ask: askCell,
  reveal,
  pause: setPause,
  back,
  win: markTeam, // a team's button or digit: right, or chosen with several teams right
  wrong,
  marked: (ws) => finishMany(ws), // the teams chosen, confirmed
  correct,
  undo,
  buzz,
  buzzers: toggleBuzzers,
  many: toggleMany,
  toEnd: () => { if (screen === "board") end(); }, // the board's results button
  end: () => { if (screen !== "intro") end(); }, // the header's, once confirmed
  board: () => { if (screen === "end") board(); }, // from the end screen
  toBoard: () => board(), // the header's
  // A picture full screen, by its key, where it is shown: the answer's
  // waits in the audience's window until the answer is shown there.
  zoom: (key) => { if (screen === "q" && Pic.isShown($("screen"), key)) Pic.zoom(key); },
  unzoom: () => Pic.unzoom(),
};

// True while this window applies an act made in the other window: that window
// saves the game and its history, this one only follows them in memory.
let echo = false;

// An act made in this window: sent to the other window with the game, its
// history and switches, and the moment it was made on, so that it lands on
// the same state there (sent first, so that the two windows draw it at once),
// and applied here.
export function act(name, ...args) {
  if (!Object.hasOwn(MOVES, name)) return;
  if (link) {
    const text = R.saveText(S);
    link.send("act", { name, args, S: text, X: H.extrasText(X, text), lock, view: moment() });
  }
  MOVES[name](...args);
}

const moment = () => L.moment({ screen, cur, revealed, left: clock.left(), paused: clock.pausedBy("host") });

// ----- the pair of windows -----

function onLinkMessage(msg) {
  if (msg.kind === "hello") {
    const text = R.saveText(S);
    link.send("state", { S: text, X: H.extrasText(X, text), lock, view: moment() });
  } else if (msg.kind === "state") {
    alignExtras(msg);
    align(msg.S, msg.view, B.readLock(msg.lock, D.teams.length));
  } else if (msg.kind === "act" && Object.hasOwn(MOVES, msg.name)) {
    alignExtras(msg);
    align(msg.S, msg.view, B.readLock(msg.lock, D.teams.length));
    echo = true;
    try {
      MOVES[msg.name](...(Array.isArray(msg.args) ? msg.args : []));
    } finally {
      echo = false;
    }
  }
}

// The other window's history and switches, as they stood when it sent.
function alignExtras(msg) {
  if (typeof msg.X !== "string") return;
  const buzzers = X.buzzers;
  X = H.readExtras(msg.X, msg.S);
  drawSwitches();
  if (X.buzzers !== buzzers) {
    drawScores();
    fitScores();
  }
}

// Brings this window to the other's game and moment, drawing only what differs.
// `held` is the buzzers' lock there (null with none).
function align(text, v, held) {
  const next = R.restore(D, text);
  const changed = next !== null && text !== R.saveText(S);
  if (changed) S = next;
  const here = screen === "splash" ? "q" : screen;
  const there = v.screen === "splash" ? "q" : v.screen;
  const same = here === there && (cur && cur.k) === (v.cur && v.cur.k);
  if (!same) {
    if (there === "q") alignQuestion(v, held);
    else if (there === "intro") intro();
    else if (there === "end" || (there === "wait" && R.isOver(D, S))) end(true);
    else board();
    return;
  }
  if (here === "q") {
    for (const i of v.cur.lost) if (!cur.lost.includes(i)) markLost(i);
    alignLock(held);
    if (v.revealed) reveal();
    else setPause(v.paused);
  } else if (changed && here === "board") board();
  else if (changed && here === "end") end(true);
  if (changed) drawScores();
}

// The other window's question, drawn as it stands there: its answer shown or
// not, the teams that lost on it, its seconds left and its pause.
function alignQuestion(v, held) {
  clock.stop();
  cur = { ...v.cur, lost: [] };
  revealed = false;
  $("boardBtn").hidden = !isBoard();
  showQ({ lock: held });
  for (const i of v.cur.lost) markLost(i);
  if (v.revealed) {
    reveal();
    return;
  }
  if (!D.seconds) return;
  clock.start(v.left);
  if (lock && lock.holder >= 0) clock.pause("buzz");
  if (v.left <= 0) $("pauseBtn").hidden = true;
  else setPause(v.paused);
}

// The buzzers' lock of the question on screen as the other window has it.
function alignLock(held) {
  if (!X.buzzers || revealed) return;
  lock = held || B.opened();
  if (lock.holder >= 0) clock.pause("buzz");
  else clock.resume("buzz");
  for (const i of lock.out) disableWrong(i);
  drawBuzz();
}

function markLost(i) {
  if (!cur.lost.includes(i)) cur = { ...cur, lost: [...cur.lost, i] };
  const b = document.querySelector('[data-lose="' + i + '"]');
  if (b) b.disabled = true;
}

// The pair's link id in this window: the host window's from its address, the
// audience's kept for its tab (made when it first opens the host's window).
const LINK_KEY = () => "zelfira-link:" + KEY;

function keptLink() {
  try {
    return sessionStorage.getItem(LINK_KEY());
  } catch (e) {
    return null;
  }
}

function joinLink(id) {
  if (link || !id) return;
  link = L.openLink({ key: KEY, link: id, onMessage: onLinkMessage });
  link.send("hello");
}

let hostWin = null;

// Opens the host's window beside this one (or brings it forward).
function openHost() {
  if (HOST) return;
  if (hostWin && !hostWin.closed) {
    hostWin.focus();
    return;
  }
  let id = keptLink();
  if (!id) {
    id = L.newId();
    try {
      sessionStorage.setItem(LINK_KEY(), id);
    } catch (e) {
      // kept in this page only: a reload leaves the pair
    }
  }
  const w = window.open(L.hostAddress(location.href, id), L.HOST_NAME, L.HOST_FEATURES);
  if (!w) {
    notice(T.hostBlocked);
    return;
  }
  hostWin = w;
  joinLink(id);
  link.reach(w);
}

// ----- input -----

// The screens' buttons by data-act that are not acts themselves: those that
// ask first, and the several-teams-right confirmation, which carries the teams chosen.
const ASKS = { new: startNew, again, pause: togglePause, end: () => act("toEnd"), marked: () => act("marked", picked),
  zoom: (b) => act("zoom", b.dataset.zoom) };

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
  const name = b.dataset.act;
  if (name && Object.hasOwn(ASKS, name)) ASKS[name](b);
  else if (name && Object.hasOwn(MOVES, name)) act(name);
  else if (b.dataset.tile) pick(b.dataset.tile);
  else if (b.dataset.win !== undefined) act("win", Number(b.dataset.win));
  else if (b.dataset.lose !== undefined) act("wrong", Number(b.dataset.lose));
}

// A team's button (or digit) on the question: right, or with several teams right chosen.
function markTeam(w) {
  if (X.many && w >= 0) pickTeam(w);
  else finish(w);
}

function onScoreClick(e) {
  const b = e.target.closest("button");
  if (!b) return;
  if (b.dataset.plus !== undefined) act("correct", Number(b.dataset.plus), 1);
  else if (b.dataset.minus !== undefined) act("correct", Number(b.dataset.minus), -1);
}

// Keys by what they carry, so that the Hebrew layout's letter on the same key works too.
const KEYS = { f: "full", "כ": "full", m: "sound", "צ": "sound", t: "pause", "א": "pause" };
// The host's window opens by the key's place ("H" in English, "י" in Hebrew).
const HOST_KEY = "KeyH";

// Ctrl+Z (or Command+Z) by the key's place, so that the Hebrew layout's key works too.
const isUndoKey = (e) => (e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey && (e.code === "KeyZ" || /^[zZז]$/.test(e.key || ""));

function onKey(e) {
  if (isUndoKey(e)) {
    e.preventDefault();
    if (!e.repeat && !firstOpenDialog()) act("undo");
    return;
  }
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  const key = (e.key || "").toLowerCase();
  // A picture full screen: Escape or its key returns, the game's keys rest.
  if (Pic.zoomed()) {
    if (e.key === "Escape" || Pic.ZOOM_KEYS.includes(key)) {
      e.preventDefault();
      if (!e.repeat) act("unzoom");
    }
    return;
  }
  const open = firstOpenDialog();
  if (e.key === "Escape") {
    if (open) closeDialog(open);
    else if (screen === "q" && isBoard()) act("back");
    return;
  }
  // A held Enter or Space presses a button once, not again on every repeat of the key.
  if (e.repeat && (e.key === "Enter" || e.key === " ")) e.preventDefault();
  // With a dialog open the game's keys rest; Enter and Space still press the focused button.
  if (open || e.repeat) return;
  // A team's buzzer, by the key's place on the keyboard.
  const team = X.buzzers ? B.teamOfKey(e.code, D.teams.length) : -1;
  if (team >= 0) {
    act("buzz", team);
    return;
  }
  const what = KEYS[key];
  if (what === "full") full();
  else if (what === "sound") toggleSound();
  else if (e.code === HOST_KEY) openHost();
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
  if (Pic.ZOOM_KEYS.includes(key)) {
    const target = Pic.zoomTarget($("screen"), revealed);
    if (target && !e.repeat) act("zoom", target);
    return;
  }
  if (e.key === " " || e.key === "Enter") {
    if (!revealed) {
      e.preventDefault();
      act("reveal");
    }
  } else if (what === "pause") {
    togglePause();
  } else if (/^[0-8]$/.test(e.key)) {
    const n = Number(e.key);
    if (n <= D.teams.length) act("win", n - 1);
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
  $("boardBtn").addEventListener("click", () => act("toBoard"));
  $("hostBtn").addEventListener("click", openHost);
  $("soundBtn").addEventListener("click", toggleSound);
  $("fullBtn").addEventListener("click", full);
  $("endBtn").addEventListener("click", askEnd);
  $("helpBtn").addEventListener("click", () => openDialog($("helpDlg"), $("helpX")));
  $("resetBtn").addEventListener("click", reset);
  $("undoBtn").addEventListener("click", () => act("undo"));
  $("buzzBtn").addEventListener("click", () => act("buzzers"));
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
  Pic.onClose(() => act("unzoom"));
  if (HOST) hostFrame();
  drawScores();
  fitScores();
  intro();
  Pic.decodeAhead(D, (ci, qi) => !R.isUsed(S, ci + "-" + qi));
  joinLink(HOST ? L.hostLink(location.hash) : keptLink());
}

// The host's window: named as such, without the button that opens it.
function hostFrame() {
  document.documentElement.classList.add("host");
  document.title = T.hostTitle + document.title;
  $("hostBtn").hidden = true;
  $("ttl").insertAdjacentHTML("afterbegin", '<span class="host-badge">' + T.hostOpen + "</span>");
}

// A message with only a button to close it: [title, text].
function notice([title, text]) {
  $("noteT").textContent = title;
  $("noteP").textContent = text;
  openDialog($("noteDlg"), $("noteOk"));
}

// In place of the game when its data cannot be read.
export function showUnreadable() {
  for (const id of ["boardBtn", "undoBtn", "buzzBtn", "hostBtn", "soundBtn", "fullBtn", "endBtn", "helpBtn", "scorebar"]) $(id).hidden = true;
  $("ttl").textContent = Core.quizTitle({});
  $("screen").innerHTML = V.unreadable();
}

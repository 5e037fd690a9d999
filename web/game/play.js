// The game's flow: its state `S`, the screens, the rules of play and scoring,
// the confirmations and the keyboard. `S` is saved after every change of it.
import * as Core from "../core/core.js";
import * as R from "./rules.js";
import * as V from "./view.js";
import { sfx, soundOn, setSound } from "./sound.js";
import { confetti } from "./confetti.js";
import { sure, openDialog, closeDialog, firstOpenDialog, wireDialogs } from "./dialogs.js";
import { load, store, full } from "./device.js";

let D; // the quiz, normalised
let S; // the game state
let LIST; // every question as [category, position], in board order
let ROWS; // board rows
let KEY; // where this quiz's progress is kept

// Transient: not saved.
let screen = "intro";
let cur = null; // the question on screen: ci, qi, k, pts, dbl
let timer = null;
let left = 0;
let paused = false;
let revealed = false;
let lost = []; // teams that lost points on this showing
let shown = 0; // counts screens drawn, so that a delayed step knows whether its screen is still there

const $ = (id) => document.getElementById(id);

export const fresh = () => R.fresh(D);
export const usedCount = () => R.usedCount(S);

export function save() {
  store(KEY, JSON.stringify(S));
}

function draw(name, html) {
  screen = name;
  shown++;
  const main = $("screen");
  // Read before the new markup goes in, so that asking forces no layout.
  const scrolled = main.scrollTop !== 0;
  main.innerHTML = html;
  if (scrolled) main.scrollTop = 0;
  return shown;
}

const isBoard = () => D.mode === "board";
const teamCount = () => D.teams.length;

export function drawScores(bump) {
  $("scorebar").innerHTML = V.scores(D, S, bump, isBoard() && S.started);
}

// ----- screens -----

function intro() {
  stopTimer();
  cur = null;
  $("boardBtn").hidden = true;
  draw("intro", V.intro(D, R.resumable(S)));
  drawScores();
}

// The board, or in line mode the next question (or the end after the last).
function board() {
  stopTimer();
  if (!isBoard()) {
    if (S.idx >= LIST.length) end();
    else ask(...LIST[S.idx]);
    return;
  }
  cur = null;
  $("boardBtn").hidden = true;
  draw("board", V.board(D, S, ROWS));
  drawScores();
}

function ask(ci, qi) {
  stopTimer();
  cur = R.asked(D, S, ci, qi);
  revealed = false;
  paused = false;
  $("boardBtn").hidden = !isBoard();
  if (!cur.dbl) {
    showQ();
    return;
  }
  const mine = draw("splash", V.splash());
  sfx("double");
  setTimeout(() => {
    if (screen === "splash" && shown === mine) showQ();
  }, 1700);
}

function showQ() {
  lost = [];
  const line = isBoard() ? null : { n: S.idx + 1, of: LIST.length };
  draw("q", V.question(D, cur, line));
  sfx("open");
  if (D.seconds) startTimer();
}

function end() {
  stopTimer();
  $("boardBtn").hidden = !(isBoard() && !R.isOver(D, S));
  const mine = draw("end", V.end(D, S, isBoard() && !R.isOver(D, S)));
  drawScores();
  sfx("fanfare");
  const accent = Core.THEMES[D.theme].a;
  confetti([accent, "#fff", "#5fe3a0", "#ff6b5e", "#4fa3ff", ...D.teams.map((t) => t.color)],
    () => screen === "end" && shown === mine);
}

// ----- timer -----

function startTimer() {
  stopTimer();
  left = D.seconds;
  paused = false;
  drawTimer();
  timer = setInterval(step, 1000);
}

function step() {
  if (paused) return;
  left--;
  drawTimer();
  if (left >= 1 && left <= 5) sfx("tick");
  if (left <= 0) {
    stopTimer();
    sfx("out");
    const pause = $("pauseBtn");
    if (pause) pause.disabled = true;
  }
}

function drawTimer() {
  const ring = $("ring");
  if (!ring) return;
  $("ringFg").setAttribute("stroke-dashoffset", String(V.RING * (1 - left / D.seconds)));
  ring.classList.toggle("warn", left <= 5);
  ring.classList.toggle("out", left <= 0);
  $("ringNum").textContent = left > 0 ? String(left) : "נגמר הזמן";
}

function togglePause() {
  if (!timer) return;
  paused = !paused;
  $("pauseBtn").textContent = paused ? "▶ המשך הזמן" : "⏸ עצירת הזמן";
}

function stopTimer() {
  if (timer) clearInterval(timer);
  timer = null;
}

// ----- playing a question -----

function reveal() {
  if (screen !== "q" || revealed) return;
  revealed = true;
  stopTimer();
  const x = D.cats[cur.ci].qs[cur.qi];
  if (Core.isChoice(x)) {
    for (const li of document.querySelectorAll(".opt")) {
      li.classList.add(Number(li.dataset.opt) === x.correct ? "right" : "dim");
    }
  }
  const area = $("answer");
  area.innerHTML = V.answer(x);
  area.hidden = area.innerHTML === "";
  $("revealBtn").hidden = true;
  const pause = $("pauseBtn");
  if (pause) pause.hidden = true;
}

function finish(w) {
  if (screen !== "q" || w < -1 || w >= teamCount()) return;
  stopTimer();
  if (w >= 0) {
    S.scores[w] += cur.pts;
    sfx("right");
  } else {
    sfx("wrong");
  }
  S.used[cur.k] = { w };
  if (isBoard()) S.turn = (S.turn + 1) % teamCount();
  else S.idx++;
  save();
  drawScores(w >= 0 ? w : undefined);
  const over = R.isOver(D, S);
  const mine = draw("wait", V.wait(D, cur, w));
  setTimeout(() => {
    if (screen !== "wait" || shown !== mine) return;
    if (over) end();
    else board();
  }, w >= 0 ? 900 : 500);
}

function lose(i) {
  if (screen !== "q" || !D.negative || i < 0 || i >= teamCount() || lost.includes(i)) return;
  lost.push(i);
  S.scores[i] -= cur.pts;
  save();
  drawScores(i);
  sfx("wrong");
  const b = document.querySelector('[data-lose="' + i + '"]');
  if (b) b.disabled = true;
}

function back() {
  if (screen !== "q" && screen !== "splash") return;
  board();
}

function pick(k) {
  if (screen !== "board") return;
  const [ci, qi] = k.split("-").map(Number);
  if (!D.cats[ci] || !D.cats[ci].qs[qi]) return;
  if (!R.isUsed(S, k)) {
    ask(ci, qi);
    return;
  }
  sure("לשאול שוב את השאלה?", "השאלה הזאת כבר נשאלה. הניקוד שכבר ניתן עליה יישאר.", () => {
    delete S.used[k];
    save();
    ask(ci, qi);
  });
}

// ----- starting and ending -----

function newGame() {
  S = fresh();
  S.started = true;
  save();
  board();
}

function startNew() {
  if (S.started && (usedCount() > 0 || S.idx > 0)) {
    sure("להתחיל משחק חדש?", "הניקוד והשאלות שכבר נשאלו יימחקו.", newGame);
  } else {
    newGame();
  }
}

function resume() {
  S.started = true;
  board();
}

function switchTurn() {
  if (screen !== "board") return;
  S.turn = (S.turn + 1) % teamCount();
  save();
  board();
}

function askEnd() {
  if (screen === "intro") return;
  sure("לסיים את המשחק?", "יוצגו התוצאות. אפשר לחזור ללוח אחר כך.", end);
}

function again() {
  sure("משחק חדש?", "הניקוד יתאפס, וכל השאלות יחזרו ללוח.", newGame);
}

function reset() {
  closeDialog($("helpDlg"));
  sure("להתחיל מחדש?", "הניקוד והשאלות שכבר נשאלו יימחקו.", () => {
    S = fresh();
    save();
    intro();
  });
}

function correct(i, sign) {
  if (i < 0 || i >= teamCount()) return;
  S.scores[i] += sign * D.step;
  save();
  drawScores(i);
}

function toggleSound() {
  setSound(!soundOn());
  const b = $("soundBtn");
  b.setAttribute("aria-pressed", String(soundOn()));
  b.textContent = soundOn() ? "🔊" : "🔇";
}

// ----- input -----

const ACTS = {
  new: startNew, resume, turn: switchTurn, end: () => { if (screen === "board") end(); },
  reveal, pause: togglePause, back, board: () => { if (screen === "end") board(); }, again,
};

function onScreenClick(e) {
  const b = e.target.closest("button");
  if (!b || b.disabled) return;
  if (b.dataset.act && ACTS[b.dataset.act]) ACTS[b.dataset.act]();
  else if (b.dataset.tile) pick(b.dataset.tile);
  else if (b.dataset.win !== undefined) finish(Number(b.dataset.win));
  else if (b.dataset.lose !== undefined) lose(Number(b.dataset.lose));
}

function onScoreClick(e) {
  const b = e.target.closest("button");
  if (!b) return;
  if (b.dataset.plus !== undefined) correct(Number(b.dataset.plus), 1);
  else if (b.dataset.minus !== undefined) correct(Number(b.dataset.minus), -1);
}

// Keys by what they carry, so that the Hebrew layout's letter on the same key works too.
const KEYS = { f: "full", "כ": "full", m: "sound", "צ": "sound", t: "pause", "א": "pause" };

function onKey(e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  const open = firstOpenDialog();
  if (e.key === "Escape") {
    if (open) closeDialog(open);
    else if (screen === "q" && isBoard()) back();
    return;
  }
  // With a dialog open the game's keys rest; Enter and Space still press the focused button.
  if (open || e.repeat) return;
  const what = KEYS[(e.key || "").toLowerCase()];
  if (what === "full") full();
  else if (what === "sound") toggleSound();
  if (screen !== "q") return;
  if (e.key === " " || e.key === "Enter") {
    if (!revealed) {
      e.preventDefault();
      reveal();
    }
  } else if (what === "pause") {
    togglePause();
  } else if (/^[0-8]$/.test(e.key)) {
    const n = Number(e.key);
    if (n <= teamCount()) finish(n - 1);
  }
}

// ----- set-up -----

function frame() {
  const theme = Core.THEMES[D.theme];
  const root = document.documentElement.style;
  root.setProperty("--ta", theme.a);
  root.setProperty("--tb", theme.b);
  root.setProperty("--tc", theme.c);
  document.title = (D.title || "חידון") + " | Velmora";
  $("ttl").innerHTML = V.header(D);
  // Up to four teams on one line of the score bar, more on two even lines.
  const n = teamCount();
  $("scorebar").style.setProperty("--per", String(n <= 4 ? n : Math.ceil(n / 2)));
  $("screen").addEventListener("click", onScreenClick);
  $("scorebar").addEventListener("click", onScoreClick);
  $("boardBtn").addEventListener("click", () => board());
  $("soundBtn").addEventListener("click", toggleSound);
  $("fullBtn").addEventListener("click", full);
  $("endBtn").addEventListener("click", askEnd);
  $("helpBtn").addEventListener("click", () => openDialog($("helpDlg"), $("helpX")));
  $("resetBtn").addEventListener("click", reset);
  wireDialogs();
  document.addEventListener("keydown", onKey);
}

export function startGame(quiz) {
  D = quiz;
  LIST = R.questionList(D);
  ROWS = R.rowCount(D);
  KEY = R.storageKey(D);
  S = fresh();
  const text = load(KEY);
  if (text !== null) S = R.restore(D, text) || S;
  frame();
  intro();
}

// In place of the game when its data cannot be read.
export function showUnreadable() {
  for (const id of ["boardBtn", "soundBtn", "fullBtn", "endBtn", "helpBtn", "scorebar"]) $(id).hidden = true;
  $("ttl").textContent = "חידון";
  $("screen").innerHTML = '<section class="unreadable"><p class="unreadable-h">אי אפשר לפתוח את המשחק הזה.</p>' +
    "<p>הנתונים שבקובץ נפגמו או נערכו ביד. בקשו ממי ששלח אותו לשמור את המשחק שוב מהתוכנה ולשלוח אותו מחדש.</p></section>";
}

// Markup of the game's screens and of the score bar. Each function takes what
// it shows and gives HTML; every quiz text passes Core.esc, and every element
// that shows one takes its direction from the text itself (its first strong
// character's, as everywhere else), or sits in a <bdi> inside a sentence of the page's own, so
// that an English question reads left to right inside the right-to-left page.
import * as Core from "../core/core.js";
import * as R from "./rules.js";
import * as P from "./pictures.js";
import { BUZZ_KEYS } from "./buzzers.js";

const esc = Core.esc;
const T = Core.GAME;

// A team's colour as --tm on its element, and as --ti the ink that reads on it.
// Colours are #rrggbb after normalisation; escaped all the same, since they go into attributes.
const tint = (team) => ' style="--tm:' + esc(team.color) + ";--ti:" + R.inkOn(team.color) + '"';

// The direction of an element that shows a text of the quiz: the one its
// letters mostly take (R.direction).
const dir = (text) => ' dir="' + R.direction(text) + '"';

// A name inside a sentence of the page: its own direction, isolated.
const bdi = (text) => "<bdi" + dir(text) + ">" + esc(text) + "</bdi>";

// A score kept left to right, so that a minus sign stays in front of its digits in a right-to-left line.
const num = (n) => '<bdi dir="ltr">' + n + "</bdi>";

export const RING = 301.6; // circumference of the timer ring, r = 48

export function header(D) {
  return Core.art(D.theme, 34) + '<span class="ttl-text"' + dir(Core.quizTitle(D)) + ">" + esc(Core.quizTitle(D)) + "</span>";
}

// The intro; its main start button (the one Enter presses) is marked data-main.
export function intro(D, canResume) {
  const chips = D.teams
    .map((t) => '<li class="chip"' + tint(t) + ' title="' + esc(t.name) + '"><i class="dot"></i><span' + dir(t.name) + ">" + esc(t.name) + "</span></li>")
    .join("");
  const starts = canResume
    ? '<button class="b b-main b-big" type="button" data-act="resume" data-main>' + T.resume + "</button>" +
      '<button class="b b-big" type="button" data-act="new">' + T.newGame + "</button>"
    : '<button class="b b-main b-big" type="button" data-act="new" data-main>' + T.start + "</button>";
  return '<section class="intro">' +
    '<div class="intro-art">' + Core.art(D.theme, 150) + "</div>" +
    '<h1 class="intro-title fit"' + dir(Core.quizTitle(D)) + ">" + esc(Core.quizTitle(D)) + "</h1>" +
    (D.audience ? '<p class="intro-aud"' + dir(D.audience) + ">" + esc(D.audience) + "</p>" : "") +
    '<ul class="chips">' + chips + "</ul>" +
    '<div class="starts">' + starts + "</div>" +
    '<p class="tip">' + esc(T.tip(Core.summary(D))) + "</p>" +
    "</section>";
}

// The board. `at` is the cell key of the tile that the keyboard reaches (the
// one tile in the tab order; the arrow keys move it).
export function board(D, S, rows, at) {
  const n = D.teams.length;
  const turnTeam = D.teams[((S.turn % n) + n) % n];
  let cells = "";
  D.cats.forEach((c, ci) => {
    const name = c.name || T.noCatName;
    cells += '<div class="head" style="grid-column:' + (ci + 1) + ';grid-row:1"><span' + dir(name) + ">" + esc(name) + "</span></div>";
    for (let qi = 0; qi < rows; qi++) {
      const place = ' style="grid-column:' + (ci + 1) + ";grid-row:" + (qi + 2) + '"';
      if (qi >= c.qs.length) {
        cells += '<div class="tile none"' + place + ' aria-hidden="true"></div>';
        continue;
      }
      const k = R.cellKey(ci, qi);
      const value = R.valueOf(D, ci, qi);
      const used = R.isUsed(S, k);
      const ws = R.winnersOf(S, k).filter((i) => D.teams[i]);
      cells += '<button class="tile' + (used ? " used" : "") + '" type="button" data-tile="' + k + '"' + place +
        ' tabindex="' + (k === at ? "0" : "-1") + '" aria-label="' + esc(T.tileLabel(name, value, used)) + '"><span>' + value + "</span>" +
        dots(D, ws) + "</button>";
    }
  });
  const all = R.usedCount(S) >= R.questionList(D).length;
  return '<section class="board-screen">' +
    '<div class="turn">' + T.turn + '<span class="badge"' + tint(turnTeam) + dir(turnTeam.name) + ">" + esc(turnTeam.name) + "</span>" +
    '<button class="lnk" type="button" data-act="turn">' + T.switchTurn + "</button></div>" +
    '<div class="board" style="--cols:' + D.cats.length + ";--rows:" + rows + '">' + cells + "</div>" +
    (all ? '<div class="to-end"><button class="b b-main b-big" type="button" data-act="end">' + T.toResults + "</button></div>" : "") +
    "</section>";
}

// The dot of the team that was right in a used tile's corner; several teams right, a row of smaller dots.
function dots(D, ws) {
  if (ws.length === 1) return '<i class="dot"' + tint(D.teams[ws[0]]) + "></i>";
  if (!ws.length) return "";
  return '<span class="dots">' + ws.map((i) => '<i class="dot"' + tint(D.teams[i]) + "></i>").join("") + "</span>";
}

export function splash() {
  return '<section class="splash"><p class="splash-text">' + T.splash + "</p></section>";
}

// The question screen, a grid of named areas: "top" (category, value, count,
// timer), "stage" (the text area "text", beside which a picture can stand in
// an area of its own) and "ctrl" (reveal, pause and back to the board, who
// was right, who was wrong). The stage takes the room the others leave, and its text is
// sized to it. `buzzers`: the teams have buzzers, so a wrong answer puts a team
// out even without negative scoring; `many`: several teams may be marked
// right, each team's button a toggle with a button that marks them.
export function question(D, cur, line, { buzzers = false, many = false } = {}) {
  const x = D.cats[cur.ci].qs[cur.qi];
  const cat = D.cats[cur.ci].name;
  let top = '<div class="q-line">' + (cat ? '<span class="q-cat"' + dir(cat) + ">" + esc(cat) + "</span>" : "") +
    '<span class="val' + (cur.dbl ? " shine" : "") + '">' + T.value(cur.pts, cur.dbl) + "</span>" +
    (line ? '<span class="q-count">' + T.count(line.n, line.of) + "</span>" : "") + "</div>";
  if (D.seconds) {
    top += '<div class="ring" id="ring"><svg viewBox="0 0 110 110" aria-hidden="true">' +
      '<circle class="ring-bg" cx="55" cy="55" r="48"/>' +
      '<circle class="ring-fg" id="ringFg" cx="55" cy="55" r="48" stroke-dasharray="' + RING + '" stroke-dashoffset="0"/>' +
      '</svg><b id="ringNum" role="timer">' + D.seconds + "</b></div>";
  }
  let opts = "";
  if (Core.isChoice(x)) {
    opts = '<ol class="opts">' + x.opts.map((o, i) => (o.trim() === "" ? "" :
      '<li class="opt" data-opt="' + i + '"><b class="letter">' + Core.LETTERS[i] + '</b><span class="opt-t"' + dir(o) + ">" + esc(o) + "</span></li>"))
      .join("") + "</ol>";
  }
  const wins = D.teams.map((t, i) => '<button class="win" type="button" data-win="' + i + '"' + tint(t) +
    (many ? ' aria-pressed="false"' : "") + '><span class="nm"' + dir(t.name) + ">" +
    esc(t.name) + '</span><b dir="ltr">+' + cur.pts + "</b></button>").join("");
  const loses = D.negative || buzzers
    ? '<div class="lose"><span class="row-h">' + (D.negative ? T.wrongRow(cur.pts) : T.wrongOut) + "</span>" +
      D.teams.map((t, i) => '<button class="lose-b" type="button" data-lose="' + i + '"' + tint(t) + '><span class="nm">' +
        (D.negative ? T.wrongTeam(bdi(t.name)) : T.outTeam(bdi(t.name))) + "</span></button>").join("") + "</div>"
    : "";
  const pic = P.questionPicture(x);
  const switchMany = '<button class="lnk many-sw" type="button" data-act="many" aria-pressed="' + many + '">' + T.manyRight + "</button>";
  // With several teams right, the button that marks the teams chosen stands in the place of "nobody" (none chosen: nobody).
  const markMany = '<button class="win many-ok" type="button" data-act="marked"' + (many ? "" : " hidden") + ">" + T.markMany + "</button>";
  return '<section class="q-screen">' +
    '<div class="q-top">' + top + "</div>" +
    '<div class="q-stage' + (pic ? " has-pic" : "") + '"><div class="q-body">' +
    '<p class="q-text"' + dir(x.q) + ">" + esc(x.q) + "</p>" +
    opts +
    '<div class="answer" id="answer" hidden></div>' +
    "</div>" + (pic ? '<div class="q-media">' + pic + "</div>" : "") + "</div>" +
    '<div class="q-ctrl">' +
    '<div class="q-tools"><button class="b b-main" type="button" data-act="reveal" id="revealBtn">' + T.reveal + "</button>" +
    (D.seconds ? '<button class="b" type="button" data-act="pause" id="pauseBtn">' + T.pause + "</button>" : "") +
    (D.mode === "board" ? '<button class="lnk back" type="button" data-act="back">' + T.back + "</button>" : "") + switchMany + "</div>" +
    '<div class="award"><span class="row-h">' + T.whoWasRight + "</span>" + wins +
    '<button class="win nobody" type="button" data-win="-1"' + (many ? " hidden" : "") + ">" + T.nobody + "</button>" + markMany + "</div>" +
    loses +
    "</div></section>";
}

// The answer area once the answer is shown: an open question's answer with its
// note, or a multiple-choice question's note alone; the answer's picture with them.
export function answer(x) {
  const note = x.note ? '<p class="note"' + dir(x.note) + ">" + esc(x.note) + "</p>" : "";
  const text = (Core.isChoice(x) ? "" : '<p class="ans"' + dir(x.a) + ">" + esc(x.a) + "</p>") + note;
  const pic = P.answerPicture(x);
  if (!pic) return text;
  return '<div class="ans-pic">' + (text ? '<div class="ans-text">' + text + "</div>" : "") + pic + "</div>";
}

// What marks the correct option besides its colour: a check mark, and the words for a screen reader.
export function rightMark() {
  return '<span class="tick" aria-hidden="true">✓</span><span class="sr">' + T.rightAnswer + "</span>";
}

// After a marking: a card for each team that was right (`ws`), or one for nobody.
export function wait(D, cur, ws) {
  const cards = ws.filter((i) => D.teams[i]).map((i) => '<div class="result"' + tint(D.teams[i]) + '><span class="nm"' + dir(D.teams[i].name) + ">" +
    esc(D.teams[i].name) + '</span><b dir="ltr">+' + cur.pts + "</b></div>").join("");
  return '<section class="wait"><div class="results">' + (cards || '<div class="result none"><span class="nm">' + T.nobody + "</span></div>") +
    "</div></section>";
}

// Podium blocks stand as high as their place: these heights at full size, scaled with the screen.
export const PODIUM = { 1: 220, 2: 150, 3: 110 };

export function end(D, S, canGoBack) {
  const order = R.standings(D, S);
  const top = R.winners(order);
  const heading = top.length > 1 ? T.tie : T.won(bdi(D.teams[top[0].i].name));
  const steps = R.podium(order).map((e) => {
    const t = D.teams[e.i];
    return '<div class="step p' + e.place + '"' + tint(t) + '><span class="nm"' + dir(t.name) + ">" + esc(t.name) + "</span>" +
      '<span class="pts">' + T.points(num(e.score)) + "</span>" +
      '<div class="block" style="--h:' + PODIUM[e.place] + '"><b>' + e.place + "</b></div></div>";
  }).join("");
  const rest = order.slice(3)
    .map((e) => '<span class="rest-one">' + T.rest(e.place, bdi(D.teams[e.i].name), num(e.score)) + "</span>").join("");
  return '<section class="end">' +
    '<h1 class="end-h">' + heading + "</h1>" +
    (D.finalMsg ? '<p class="final"' + dir(D.finalMsg) + ">" + esc(D.finalMsg) + "</p>" : "") +
    '<div class="podium">' + steps + "</div>" +
    (rest ? '<p class="rest">' + rest + "</p>" : "") +
    '<div class="end-btns">' +
    (canGoBack ? '<button class="b b-big" type="button" data-act="board">' + T.toBoard + "</button>" : "") +
    '<button class="b b-main b-big" type="button" data-act="again">' + T.newGame + "</button></div>" +
    "</section>";
}

// The score bar. With `keys`, each team's buzzer key in its colour in place of
// its dot; `lock` (buzzers.js) lights the box of the team that pressed and dims those out.
export function scores(D, S, bump, turnShown, { keys = false, lock = null } = {}) {
  const n = D.teams.length;
  const turn = ((S.turn % n) + n) % n;
  return D.teams.map((t, i) => {
    const name = esc(t.name);
    const key = BUZZ_KEYS[i];
    const state = lock && lock.holder === i ? " buzz" : lock && lock.out.includes(i) ? " out" : "";
    return '<div class="sbox' + (turnShown && i === turn ? " turn" : "") + state + '"' + tint(t) + ">" +
      (keys ? '<kbd class="dot key" title="' + esc(T.keyOf(key.en, key.he)) + '">' + esc(key.en) + "<small>" + esc(key.he) + "</small></kbd>" : '<i class="dot"></i>') +
      '<span class="nm"' + dir(t.name) + ' title="' + name + '">' + name + "</span>" +
      '<b class="sc' + (i === bump ? " bump" : "") + '" dir="ltr">' + S.scores[i] + "</b>" +
      '<span class="pm"><button type="button" data-plus="' + i + '" aria-label="' + T.addTo(name) + '">' + T.plus + "</button>" +
      '<button type="button" data-minus="' + i + '" aria-label="' + T.takeFrom(name) + '">' + T.minus + "</button></span></div>";
  }).join("");
}

// In place of the game when its data cannot be read.
export function unreadable() {
  return '<section class="unreadable"><p class="unreadable-h">' + T.unreadable + "</p><p>" + T.unreadableWhy + "</p></section>";
}

// Markup of the game's screens and of the score bar. Each function takes what
// it shows and gives HTML; every quiz text passes Core.esc.
import * as Core from "../core/core.js";
import * as R from "./rules.js";
import * as P from "./pictures.js";

const esc = Core.esc;
const T = Core.GAME;
// Team colours are #rrggbb after normalisation; escaped all the same, since they go into attributes.
const tint = (team) => ' style="--tm:' + esc(team.color) + '"';

// A score kept left to right, so that a minus sign stays in front of its digits in a right-to-left line.
const num = (n) => '<bdi dir="ltr">' + n + "</bdi>";

export const RING = 301.6; // circumference of the timer ring, r = 48
const LONG_TITLE = 36; // a longer title gets a smaller face on the intro, so that the start buttons stay in view

export function header(D) {
  return Core.art(D.theme, 34) + '<span class="ttl-text">' + esc(Core.quizTitle(D)) + "</span>";
}

export function intro(D, canResume) {
  const chips = D.teams
    .map((t) => '<li class="chip"' + tint(t) + ' title="' + esc(t.name) + '"><i class="dot"></i><span>' + esc(t.name) + "</span></li>")
    .join("");
  const starts = canResume
    ? '<button class="b b-main b-big" type="button" data-act="resume">' + T.resume + "</button>" +
      '<button class="b b-big" type="button" data-act="new">' + T.newGame + "</button>"
    : '<button class="b b-main b-big" type="button" data-act="new">' + T.start + "</button>";
  const title = Core.quizTitle(D);
  return '<section class="intro">' +
    '<div class="intro-art">' + Core.art(D.theme, 150) + "</div>" +
    '<h1 class="intro-title' + (title.length > LONG_TITLE ? " long" : "") + '">' + esc(title) + "</h1>" +
    (D.audience ? '<p class="intro-aud">' + esc(D.audience) + "</p>" : "") +
    '<ul class="chips">' + chips + "</ul>" +
    '<div class="starts">' + starts + "</div>" +
    '<p class="tip">' + esc(T.tip(Core.summary(D))) + "</p>" +
    "</section>";
}

export function board(D, S, rows) {
  const n = D.teams.length;
  const turnTeam = D.teams[((S.turn % n) + n) % n];
  let cells = "";
  D.cats.forEach((c, ci) => {
    const name = c.name || T.noCatName;
    cells += '<div class="head" style="grid-column:' + (ci + 1) + ';grid-row:1"><span>' + esc(name) + "</span></div>";
    for (let qi = 0; qi < rows; qi++) {
      const place = ' style="grid-column:' + (ci + 1) + ";grid-row:" + (qi + 2) + '"';
      if (qi >= c.qs.length) {
        cells += '<div class="tile none"' + place + ' aria-hidden="true"></div>';
        continue;
      }
      const k = R.cellKey(ci, qi);
      const value = R.valueOf(D, ci, qi);
      const used = R.isUsed(S, k);
      const w = used ? S.used[k].w : -1;
      cells += '<button class="tile' + (used ? " used" : "") + '" type="button" data-tile="' + k + '"' + place +
        ' aria-label="' + esc(T.tileLabel(name, value, used)) + '"><span>' + value + "</span>" +
        (w >= 0 && D.teams[w] ? '<i class="dot"' + tint(D.teams[w]) + "></i>" : "") + "</button>";
    }
  });
  const all = R.usedCount(S) >= R.questionList(D).length;
  return '<section class="board-screen">' +
    '<div class="turn">' + T.turn + '<span class="badge"' + tint(turnTeam) + ">" + esc(turnTeam.name) + "</span>" +
    '<button class="lnk" type="button" data-act="turn">' + T.switchTurn + "</button></div>" +
    '<div class="board" style="--cols:' + D.cats.length + ";--rows:" + rows + '">' + cells + "</div>" +
    (all ? '<div class="to-end"><button class="b b-main b-big" type="button" data-act="end">' + T.toResults + "</button></div>" : "") +
    "</section>";
}

export function splash() {
  return '<section class="splash"><p class="splash-text">' + T.splash + "</p></section>";
}

export function question(D, cur, line) {
  const x = D.cats[cur.ci].qs[cur.qi];
  const cat = D.cats[cur.ci].name;
  let top = '<div class="q-line">' + (cat ? '<span class="q-cat">' + esc(cat) + "</span>" : "") +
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
    const longest = Math.max(...x.opts.map((o) => o.length));
    opts = '<ol class="opts' + (longest > 100 ? " long" : longest > 50 ? " mid" : "") + '">' + x.opts.map((o, i) => (o.trim() === "" ? "" :
      '<li class="opt" data-opt="' + i + '"><b class="letter">' + Core.LETTERS[i] + "</b><span>" + esc(o) + "</span></li>"))
      .join("") + "</ol>";
  }
  const wins = D.teams.map((t, i) => '<button class="win" type="button" data-win="' + i + '"' + tint(t) + '><span class="nm">' +
    esc(t.name) + '</span><b dir="ltr">+' + cur.pts + "</b></button>").join("");
  const loses = D.negative
    ? '<div class="lose"><span class="row-h">' + T.wrongRow(cur.pts) + "</span>" +
      D.teams.map((t, i) => '<button class="lose-b" type="button" data-lose="' + i + '"' + tint(t) + '><span class="nm">' +
        T.wrongTeam(esc(t.name)) + "</span></button>").join("") + "</div>"
    : "";
  return '<section class="q-screen">' +
    '<div class="q-top">' + top + "</div>" +
    main(x) +
    opts +
    '<div class="answer" id="answer" hidden></div>' +
    '<div class="q-tools"><button class="b b-main" type="button" data-act="reveal" id="revealBtn">' + T.reveal + "</button>" +
    (D.seconds ? '<button class="b" type="button" data-act="pause" id="pauseBtn">' + T.pause + "</button>" : "") + "</div>" +
    '<div class="award"><span class="row-h">' + T.whoWasRight + "</span>" + wins +
    '<button class="win nobody" type="button" data-win="-1">' + T.nobody + "</button></div>" +
    loses +
    (D.mode === "board" ? '<button class="lnk back" type="button" data-act="back">' + T.back + "</button>" : "") +
    "</section>";
}

// The question's text, with its picture beside it (wide screens) or under it (tall ones).
function main(x) {
  const pic = P.questionPicture(x);
  return '<div class="q-main' + (pic ? " has-pic" : "") + '"><p class="q-text" style="--fs:' + R.textSize(x.q) + 'px">' + esc(x.q) + "</p>" +
    pic + "</div>";
}

// The answer area once the answer is shown: an open question's answer with its
// note, or a multiple-choice question's note alone; the answer's picture with them.
export function answer(x) {
  const note = x.note ? '<p class="note">' + esc(x.note) + "</p>" : "";
  const text = (Core.isChoice(x) ? "" : '<p class="ans">' + esc(x.a) + "</p>") + note;
  const pic = P.answerPicture(x);
  if (!pic) return text;
  return '<div class="ans-pic">' + (text ? '<div class="ans-text">' + text + "</div>" : "") + pic + "</div>";
}

export function wait(D, cur, w) {
  const t = D.teams[w];
  const card = t
    ? '<div class="result"' + tint(t) + '><span class="nm">' + esc(t.name) + '</span><b dir="ltr">+' + cur.pts + "</b></div>"
    : '<div class="result none"><span class="nm">' + T.nobody + "</span></div>";
  return '<section class="wait">' + card + "</section>";
}

export function end(D, S, canGoBack) {
  const order = R.standings(D, S);
  const top = R.winners(order);
  const heading = top.length > 1 ? T.tie : T.won(esc(D.teams[top[0].i].name));
  const heights = { 1: 220, 2: 150, 3: 110 };
  const steps = R.podium(order).map((e) => {
    const t = D.teams[e.i];
    return '<div class="step p' + e.place + '"' + tint(t) + '><span class="nm">' + esc(t.name) + "</span>" +
      '<span class="pts">' + T.points(num(e.score)) + "</span>" +
      '<div class="block" style="height:' + heights[e.place] + 'px"><b>' + e.place + "</b></div></div>";
  }).join("");
  const rest = order.slice(3)
    .map((e) => '<span class="rest-one">' + T.rest(e.place, esc(D.teams[e.i].name), num(e.score)) + "</span>").join("");
  return '<section class="end">' +
    '<h1 class="end-h">' + heading + "</h1>" +
    (D.finalMsg ? '<p class="final">' + esc(D.finalMsg) + "</p>" : "") +
    '<div class="podium">' + steps + "</div>" +
    (rest ? '<p class="rest">' + rest + "</p>" : "") +
    '<div class="end-btns">' +
    (canGoBack ? '<button class="b b-big" type="button" data-act="board">' + T.toBoard + "</button>" : "") +
    '<button class="b b-main b-big" type="button" data-act="again">' + T.newGame + "</button></div>" +
    "</section>";
}

export function scores(D, S, bump, turnShown) {
  const n = D.teams.length;
  const turn = ((S.turn % n) + n) % n;
  return D.teams.map((t, i) => {
    const name = esc(t.name);
    return '<div class="sbox' + (turnShown && i === turn ? " turn" : "") + '"' + tint(t) + '>' +
      '<i class="dot"></i><span class="nm">' + name + "</span>" +
      '<b class="sc' + (i === bump ? " bump" : "") + '" dir="ltr">' + S.scores[i] + "</b>" +
      '<span class="pm"><button type="button" data-plus="' + i + '" aria-label="' + T.addTo(name) + '">' + T.plus + "</button>" +
      '<button type="button" data-minus="' + i + '" aria-label="' + T.takeFrom(name) + '">' + T.minus + "</button></span></div>";
  }).join("");
}

// In place of the game when its data cannot be read.
export function unreadable() {
  return '<section class="unreadable"><p class="unreadable-h">' + T.unreadable + "</p><p>" + T.unreadableWhy + "</p></section>";
}

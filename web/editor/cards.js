// The category area: the head row of the selected category, a card per
// question, and the question and category tools with undo for deletions.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, dispatch, offerUndo, curCat, cardField } from "./state.js";

const $ = Base.$;
const esc = Core.esc;
const T = Core.EDITOR;

function attr(name, text) {
  return " " + name + '="' + esc(text) + '"';
}

// A field of the quiz's own text runs the way its text does.
function dir(text) {
  return ' dir="' + Core.textDir(text) + '"';
}

function tool(data, label, text, disabled, tip) {
  return '<button type="button" class="tool" ' + data + attr("aria-label", label) + attr("title", tip || label) +
    (disabled ? " disabled" : "") + ">" + text + "</button>";
}

// A picture of the card: `which` is "img" (the question's) or "aimg" (the
// answer's). Its thumbnail, named by its key (the page gives it its address
// after drawing), with replace and remove; or the button that adds one.
function pictureBox(x, i, which) {
  const data = ' data-i="' + i + '" data-which="' + which + '"';
  const name = which === "img" ? T.questionPicture : T.answerPicture;
  if (!x[which]) {
    return '<div class="qpic" data-pics="' + which + '"><button type="button" class="btn picadd" data-picadd' + data + ">" +
      (which === "img" ? T.addPicture : T.addAnswerPicture) + "</button></div>";
  }
  return '<div class="qpic has" data-pics="' + which + '"><img data-pic="' + Core.pictureKey(x[which]) + '"' + attr("alt", name) + ">" +
    '<span class="picname">' + name + "</span>" +
    '<button type="button" class="link" data-picadd' + data + attr("aria-label", T.replaceWhich(name)) + ">" + T.replacePicture + "</button>" +
    '<button type="button" class="link" data-picdel' + data + attr("aria-label", T.removeWhich(name)) + ">" + T.removePicture + "</button></div>";
}

function card(Q, x, i, n, why) {
  const f = (name) => ' data-f="' + name + '" data-i="' + i + '"';
  const choice = Core.isChoice(x);
  let html = '<article class="qcard' + (why ? " bad" : "") + '" id="q' + i + '" aria-labelledby="qh' + i + '">' +
    '<div class="qhead"><h3 id="qh' + i + '">' + T.question + " " + (i + 1) + "</h3>" +
    '<label class="qpts"><span>' + T.points + '</span><input type="number" id="pts' + i + '" min="0" max="10000" step="1"' + f("pts") +
    attr("value", x.pts ? x.pts : "") + attr("placeholder", (i + 1) * Q.step) + "></label>" +
    '<div class="seg" style="--n:2" role="radiogroup"' + attr("aria-label", T.kind) + ">" +
    '<label><input type="radio" name="type' + i + '" value="open"' + f("type") + (choice ? "" : " checked") + "><span>" + T.openType + "</span></label>" +
    '<label><input type="radio" name="type' + i + '" value="choice"' + f("type") + (choice ? " checked" : "") + "><span>" + T.choice + "</span></label></div>" +
    '<div class="qtools">' +
    tool('data-qmove="-1" data-i="' + i + '"', T.up, "↑", i === 0) +
    tool('data-qmove="1" data-i="' + i + '"', T.down, "↓", i === n - 1) +
    tool('data-qcopy data-i="' + i + '"', T.copy, "⧉", false) +
    tool('data-qdel data-i="' + i + '"', T.deleteQuestion, "🗑", false, T.deleteTip) +
    "</div></div>" +
    '<textarea maxlength="600"' + f("q") + dir(x.q) + attr("placeholder", T.questionField) + attr("aria-label", T.questionField) + ">" + esc(x.q) + "</textarea>" +
    pictureBox(x, i, "img");
  if (choice) {
    html += '<div class="opts">';
    for (let k = 0; k < 4; k++) {
      const letter = Core.LETTERS[k];
      html += '<div class="opt"><input type="radio" name="cor' + i + '" value="' + k + '"' + f("correct") +
        attr("aria-label", T.correctOption(letter)) + (x.correct === k ? " checked" : "") + "><b>" + esc(letter) + "</b>" +
        '<input type="text" maxlength="160"' + f("opt") + ' data-k="' + k + '"' + attr("value", x.opts[k]) + dir(x.opts[k]) +
        attr("placeholder", T.option(letter)) + attr("aria-label", T.option(letter)) + "></div>";
    }
    html += '</div><p class="hint">' + T.correctHint + "</p>";
  } else {
    html += '<input type="text" maxlength="300"' + f("a") + attr("value", x.a) + dir(x.a) + attr("placeholder", T.answer) + attr("aria-label", T.answer) + ">";
  }
  html += pictureBox(x, i, "aimg");
  html += '<input type="text" maxlength="400"' + f("note") + attr("value", x.note) + dir(x.note) + attr("aria-label", T.note) +
    attr("placeholder", T.noteHint) + ">";
  if (why) html += '<p class="why">⚠ ' + esc(why) + "</p>";
  return html + "</article>";
}

function area() {
  const Q = state.Q;
  const ci = state.cat;
  const c = Q.cats[ci];
  const n = c.qs.length;
  const marks = state.P.marks;
  let html = '<div class="cathead"><label class="field"><span>' + T.catNameLabel + '</span><input type="text" id="catName" maxlength="40"' +
    attr("value", c.name) + dir(c.name) + attr("placeholder", T.catNameHint) + "></label>" +
    tool('data-cmove="1"', T.catRight, "→", ci === 0) +
    tool('data-cmove="-1"', T.catLeft, "←", ci === Q.cats.length - 1) +
    '<button type="button" id="delCat" class="btn btn--bad"' + (Q.cats.length <= 1 ? " disabled" : "") + ">" + T.deleteCat + "</button></div>";
  html += '<div class="cards">';
  c.qs.forEach((x, i) => { html += card(Q, x, i, n, marks[ci + "-" + i]); });
  html += '</div><div class="qadd"><button type="button" id="addQ" class="btn"' + (n >= Core.LIMITS.qs ? " disabled" : "") + ">" +
    T.addQuestion + '</button><button type="button" id="pasteBtn" class="btn">' + T.pasteMany + "</button></div>";
  return html;
}

// Shows, changes or removes the warning of question i without redrawing its card.
function refreshMark(i) {
  const card = $("q" + i);
  if (!card) return;
  const why = state.P.marks[state.cat + "-" + i];
  card.classList.toggle("bad", why !== undefined);
  let line = card.querySelector(".why");
  if (why === undefined) {
    if (line) line.remove();
    return;
  }
  if (!line) {
    line = document.createElement("p");
    line.className = "why";
    card.appendChild(line);
  }
  line.textContent = "⚠ " + why;
}

// What the area was drawn from. Typing in a card changes its category but
// not what the cards show (the field shows it already): the card list is
// drawn again only for a change of anything else, so the caret and the focus
// stay where they are.
let shown = {};

export function draw(action) {
  const Q = state.Q;
  const c = Q.cats[state.cat];
  const now = { c, cat: state.cat, cats: Q.cats.length, step: Q.step };
  if (now.c === shown.c && now.cat === shown.cat && now.cats === shown.cats && now.step === shown.step) return;
  const typed = action && action.fromField && now.cat === shown.cat && now.cats === shown.cats && now.step === shown.step &&
    (action.type === "editQuestion" || action.type === "renameCat");
  shown = now;
  if (typed) {
    if (action.type === "editQuestion") refreshMark(action.qi);
    return;
  }
  $("catArea").innerHTML = area();
  Core.showPictures($("catArea"));
}

function focusCard(i) {
  const field = cardField(i, "q");
  if (field) field.focus();
  else $("addQ").focus();
}

// Swaps question i with its neighbour (d is -1 for up, 1 for down); the focus
// follows the question.
function moveQuestion(i, d) {
  if (!dispatch({ type: "moveQuestion", ci: state.cat, qi: i, d })) return;
  const j = i + d;
  const same = document.querySelector("#q" + j + ' [data-qmove="' + d + '"]');
  if (same && !same.disabled) same.focus();
  else focusCard(j);
}

function copyQuestion(i) {
  if (!dispatch({ type: "copyQuestion", ci: state.cat, qi: i })) {
    Base.toast(T.qsFull(Core.LIMITS.qs));
    return;
  }
  const again = document.querySelector("#q" + i + " [data-qcopy]");
  if (again) again.focus();
}

// Undo puts the question back into the category it came from, wherever that
// category stands by then, unless the category is full or gone.
function deleteQuestion(i) {
  const ci = state.cat;
  const question = curCat().qs[i];
  if (!dispatch({ type: "deleteQuestion", ci, qi: i })) return;
  focusCard(Math.min(i, curCat().qs.length - 1));
  offerUndo(T.questionDeleted, { type: "restoreQuestion", ci, at: i, question }, (a) => focusCard(Math.min(a.at, curCat().qs.length - 1)));
}

function addQuestion() {
  if (!dispatch({ type: "addQuestion", ci: state.cat })) return;
  const i = curCat().qs.length - 1;
  cardField(i, "q").focus({ preventScroll: true });
  $("q" + i).scrollIntoView({ behavior: "smooth", block: "center" });
}

// Moves the selected category: 1 one place towards the start of the list (the
// right-hand side of the tab row), -1 towards its end.
function moveCat(d) {
  if (!dispatch({ type: "moveCat", ci: state.cat, d })) return;
  const same = document.querySelector('[data-cmove="' + d + '"]');
  const other = document.querySelector('[data-cmove="' + -d + '"]');
  if (same && !same.disabled) same.focus();
  else if (other && !other.disabled) other.focus();
  else $("catName").focus();
}

function deleteCat() {
  const cats = state.Q.cats;
  if (cats.length <= 1) return;
  const c = cats[state.cat];
  Base.ask(T.deleteCatTitle, T.deleteCatText(Core.catLabel(c, state.cat), c.qs.length), T.deleteYes, () => {
    // The category may have moved while the question was open.
    const at = state.Q.cats.indexOf(c);
    if (at < 0 || !dispatch({ type: "deleteCat", ci: at })) return;
    $("tab" + state.cat).focus();
    offerUndo(T.catDeleted, { type: "restoreCat", at, cat: c }, () => $("tab" + state.cat).focus());
  });
}

function switchType(i, to) {
  dispatch({ type: "switchType", ci: state.cat, qi: i, to });
  const next = to === "choice" ? cardField(i, "opt", 1) : cardField(i, "a");
  if (next) next.focus();
}

function onInput(e) {
  const t = e.target;
  if (t.id === "catName") {
    dispatch({ type: "renameCat", ci: state.cat, name: t.value, fromField: true });
    return;
  }
  const f = t.dataset.f;
  if (f !== "q" && f !== "a" && f !== "note" && f !== "pts" && f !== "opt") return; // radio buttons come through their change
  const action = { type: "editQuestion", ci: state.cat, qi: Number(t.dataset.i), field: f, value: t.value, fromField: true };
  if (f === "opt") action.k = Number(t.dataset.k);
  dispatch(action);
}

function onChange(e) {
  const t = e.target;
  if (!t.checked) return;
  const i = Number(t.dataset.i);
  if (t.dataset.f === "type") switchType(i, t.value === "choice" ? "choice" : "open");
  else if (t.dataset.f === "correct") dispatch({ type: "editQuestion", ci: state.cat, qi: i, field: "correct", value: Number(t.value), fromField: true });
}

function onClick(e) {
  const t = e.target.closest("button");
  if (!t || t.disabled) return;
  const i = Number(t.dataset.i);
  if (t.dataset.qmove !== undefined) moveQuestion(i, Number(t.dataset.qmove));
  else if (t.dataset.qcopy !== undefined) copyQuestion(i);
  else if (t.dataset.qdel !== undefined) deleteQuestion(i);
  else if (t.dataset.cmove !== undefined) moveCat(Number(t.dataset.cmove));
  else if (t.id === "delCat") deleteCat();
  else if (t.id === "addQ") addQuestion();
}

export function bind() {
  const area = $("catArea");
  area.addEventListener("input", onInput);
  area.addEventListener("change", onChange);
  area.addEventListener("click", onClick);
}

// The category area: the head row of the selected category and a card per question.
import * as Core from "../core/core.js";
import * as Base from "../shell/base.js";
import { state, curCat, cardField } from "./state.js";
import { update } from "./update.js";
import { moveQuestion, copyQuestion, deleteQuestion, addQuestion, moveCat, deleteCat } from "./tools.js";
import { openPaste } from "./paste.js";

const $ = Base.$;
const esc = Core.esc;

function attr(name, text) {
  return " " + name + '="' + esc(text) + '"';
}

function tool(data, label, text, disabled, tip) {
  return '<button type="button" class="tool" ' + data + attr("aria-label", label) + attr("title", tip || label) +
    (disabled ? " disabled" : "") + ">" + text + "</button>";
}

function card(Q, x, i, n, why) {
  const f = (name) => ' data-f="' + name + '" data-i="' + i + '"';
  const choice = Core.isChoice(x);
  let html = '<article class="qcard' + (why ? " bad" : "") + '" id="q' + i + '" aria-labelledby="qh' + i + '">' +
    '<div class="qhead"><h3 id="qh' + i + '">שאלה ' + (i + 1) + "</h3>" +
    '<label class="qpts"><span>ניקוד</span><input type="number" id="pts' + i + '" min="0" max="10000" step="1"' + f("pts") +
    attr("value", x.pts ? x.pts : "") + attr("placeholder", (i + 1) * Q.step) + "></label>" +
    '<div class="seg" style="--n:2" role="radiogroup" aria-label="סוג השאלה">' +
    '<label><input type="radio" name="type' + i + '" value="open"' + f("type") + (choice ? "" : " checked") + "><span>פתוחה</span></label>" +
    '<label><input type="radio" name="type' + i + '" value="choice"' + f("type") + (choice ? " checked" : "") + "><span>אמריקאית</span></label></div>" +
    '<div class="qtools">' +
    tool('data-qmove="-1" data-i="' + i + '"', "הזזה למעלה", "↑", i === 0) +
    tool('data-qmove="1" data-i="' + i + '"', "הזזה למטה", "↓", i === n - 1) +
    tool('data-qcopy data-i="' + i + '"', "שכפול", "⧉", false) +
    tool('data-qdel data-i="' + i + '"', "מחיקת השאלה", "🗑", false, "מחיקה") +
    "</div></div>" +
    '<textarea maxlength="600"' + f("q") + attr("placeholder", "השאלה") + attr("aria-label", "השאלה") + ">" + esc(x.q) + "</textarea>";
  if (choice) {
    html += '<div class="opts">';
    for (let k = 0; k < 4; k++) {
      const letter = Core.LETTERS[k];
      html += '<div class="opt"><input type="radio" name="cor' + i + '" value="' + k + '"' + f("correct") +
        attr("aria-label", "אפשרות " + letter + " היא הנכונה") + (x.correct === k ? " checked" : "") + "><b>" + esc(letter) + "</b>" +
        '<input type="text" maxlength="160"' + f("opt") + ' data-k="' + k + '"' + attr("value", x.opts[k]) +
        attr("placeholder", "אפשרות " + letter) + attr("aria-label", "אפשרות " + letter) + "></div>";
    }
    html += '</div><p class="hint">מסמנים בעיגול את התשובה הנכונה.</p>';
  } else {
    html += '<input type="text" maxlength="300"' + f("a") + attr("value", x.a) + attr("placeholder", "התשובה") + attr("aria-label", "התשובה") + ">";
  }
  html += '<input type="text" maxlength="400"' + f("note") + attr("value", x.note) + attr("aria-label", "הסבר") +
    attr("placeholder", "הסבר קצר שיופיע עם התשובה (לא חובה)") + ">";
  if (why) html += '<p class="why">⚠ ' + esc(why) + "</p>";
  return html + "</article>";
}

export function catArea() {
  const Q = state.Q;
  const ci = state.cat;
  const c = Q.cats[ci];
  const n = c.qs.length;
  const marks = state.P.marks;
  let html = '<div class="cathead"><label class="field"><span>שם הקטגוריה</span><input type="text" id="catName" maxlength="40"' +
    attr("value", c.name) + ' placeholder="למשל: הלכות ההדלקה"></label>' +
    tool('data-cmove="1"', "הזזת הקטגוריה ימינה", "→", ci === 0) +
    tool('data-cmove="-1"', "הזזת הקטגוריה שמאלה", "←", ci === Q.cats.length - 1) +
    '<button type="button" id="delCat" class="btn btn--bad"' + (Q.cats.length <= 1 ? " disabled" : "") + ">🗑 מחיקת הקטגוריה</button></div>";
  html += '<div class="cards">';
  c.qs.forEach((x, i) => { html += card(Q, x, i, n, marks[ci + "-" + i]); });
  html += '</div><div class="qadd"><button type="button" id="addQ" class="btn"' + (n >= Core.LIMITS.qs ? " disabled" : "") +
    '>＋ הוספת שאלה</button><button type="button" id="pasteBtn" class="btn">📋 הדבקה מהירה של הרבה שאלות</button></div>';
  $("catArea").innerHTML = html;
}

// Shows, changes or removes the warning of question i without redrawing its card.
export function refreshMark(i) {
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

function onInput(e) {
  const t = e.target;
  if (t.id === "catName") {
    curCat().name = t.value;
    update();
    return;
  }
  const i = Number(t.dataset.i);
  const x = curCat().qs[i];
  if (!x) return;
  switch (t.dataset.f) {
    case "q": x.q = t.value; break;
    case "a": x.a = t.value; break;
    case "note": x.note = t.value; break;
    case "pts": {
      const n = parseInt(t.value, 10);
      x.pts = Number.isNaN(n) || n < 0 ? 0 : n;
      break;
    }
    case "opt": {
      const k = Number(t.dataset.k);
      x.opts[k] = t.value;
      if (k === x.correct) x.a = t.value;
      break;
    }
    default: return; // radio buttons come through their change
  }
  update();
  refreshMark(i);
}

function switchType(i, type) {
  const x = curCat().qs[i];
  x.type = type;
  if (type === "choice" && x.opts.every((o) => o.trim() === "") && x.a.trim() !== "") {
    x.opts[0] = x.a;
    x.correct = 0;
  }
  if (type === "open" && x.a.trim() === "") x.a = x.opts[x.correct] || "";
  update(true);
  const next = type === "choice" ? cardField(i, "opt", 1) : cardField(i, "a");
  if (next) next.focus();
}

function onChange(e) {
  const t = e.target;
  const i = Number(t.dataset.i);
  const x = curCat().qs[i];
  if (!x || !t.checked) return;
  if (t.dataset.f === "type") {
    switchType(i, t.value === "choice" ? "choice" : "open");
  } else if (t.dataset.f === "correct") {
    x.correct = Number(t.value);
    x.a = x.opts[x.correct];
    update();
    refreshMark(i);
  }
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
  else if (t.id === "pasteBtn") openPaste();
}

export function bindCards() {
  const area = $("catArea");
  area.addEventListener("input", onInput);
  area.addEventListener("change", onChange);
  area.addEventListener("click", onClick);
}

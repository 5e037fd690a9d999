// The print kit: the printable material made from one quiz (host's guide,
// answer sheets, question cards, score table, diplomas), laid out as one HTML
// document for A4 paper in the colours of the quiz's design. The tables and
// text rules here are shared with the Word builder (kitdoc.js).

import { THEMES, LETTERS, esc, normalize, points, isChoice, summary, pickDoubles } from "./model.js";
import { art } from "./art.js";
import { pictureKey } from "./shown.js";
import { SITE_HOME, hostOf } from "./site.js";
import { KIT, quizTitle, catLabel } from "./texts.js";
import { textDir } from "./direction.js";

// The kit parts in their fixed order: the kit always lays out the chosen ones in this order.
// (Named apart from the kit page's own PARTS, the job's list, which follows the core on that page.)
const KIT_PARTS = Object.freeze(["guide", "sheets", "cards", "scores", "diplomas"]
  .map((id) => Object.freeze({ id, name: KIT.parts[id][0], hint: KIT.parts[id][1] })));
export { KIT_PARTS as PARTS };

const SITE_HOST = hostOf(SITE_HOME);

// The credit line at the foot of every kit page and of the Word document.
export const CREDIT = KIT.credit(SITE_HOST);

export const CARDS_PER_SHEET = 8;
const LINE_COLUMNS = 12; // score columns of single questions in the "line" form

// The chosen part ids in the fixed order; none given means all five.
export function settleParts(parts) {
  const list = Array.isArray(parts) ? parts : [];
  if (list.length === 0) return KIT_PARTS.map((p) => p.id);
  return KIT_PARTS.map((p) => p.id).filter((id) => list.includes(id));
}

// How many questions the game hides as doubles: the same count as pickDoubles
// (none outside the board form, none without a question below the first row).
function doubleCount(d) {
  return Object.keys(pickDoubles(d, 1)).length;
}

function doubleRule(d) {
  const n = doubleCount(d);
  if (n === 0) return KIT.rules.noDouble;
  return n === 1 ? KIT.rules.oneDouble : KIT.rules.twoDoubles;
}

// The rules of the game as the kit states them: [label, text] pairs.
export function rules(d) {
  const r = KIT.rules;
  return [
    [r.mode, d.mode === "board" ? r.board : r.line],
    [r.seconds, d.seconds === 0 ? r.noLimit : r.inSeconds(d.seconds)],
    [r.negative, d.negative ? r.takesPoints : r.keepsPoints],
    [r.double, doubleRule(d)],
  ];
}

// An option's letter and full stop, joined to its text by a no-break space so
// that a line never ends with the letter alone.
export function lettered(k, text) {
  return LETTERS[k] + ".\u00a0" + text;
}

export function answerText(x) {
  return isChoice(x) ? lettered(x.correct, x.opts[x.correct]) : x.a;
}

// The options that are not blank, each with its letter, in one line.
export function optsText(x) {
  const out = [];
  x.opts.forEach((o, k) => { if (o.trim() !== "") out.push(lettered(k, o)); });
  return out.join("   ");
}

// Every question in order, category by category.
export function allQs(d) {
  const out = [];
  d.cats.forEach((cat, ci) => cat.qs.forEach((x, qi) => out.push({ cat, ci, x, qi })));
  return out;
}

export function scoreCols(d) {
  if (d.mode === "board") return d.cats.map((c) => (c.name === "" ? "—" : c.name));
  const n = allQs(d).length;
  const cols = [];
  for (let i = 1; i <= Math.min(n, LINE_COLUMNS); i++) cols.push(String(i));
  if (n > LINE_COLUMNS) cols.push(LINE_COLUMNS + 1 + "–" + n);
  return cols;
}

export function kitName(d) {
  return quizTitle(d);
}

export function kitSub(d) {
  return (d.audience === "" ? "" : d.audience + " · ") + summary(d);
}

// A note, a closing message: shown only when there is something to read.
export function hasText(s) {
  return s.trim() !== "";
}

// ---- Markup ----

// The quiz's texts as markup, each through Core.esc once: the guide and the
// cards show the same questions, options and answers, every band the quiz name.
function escaped(d) {
  return {
    title: esc(quizTitle(d)),
    audience: esc(d.audience),
    finalMsg: esc(d.finalMsg),
    teams: d.teams.map((t) => ({ name: esc(t.name), color: esc(t.color) })),
    cats: d.cats.map((c) => ({
      name: esc(c.name),
      qs: c.qs.map((x) => ({ q: esc(x.q), a: esc(x.a), opts: x.opts.map(esc), note: esc(x.note) })),
    })),
  };
}

// The kit runs right to left. A block of the quiz's own text that runs left to
// right (its first strong character is Latin) says so, and a name of the quiz
// inside a line of the kit is set apart the same way, so that its words and
// marks keep their order: "What color is the sky?" keeps its question mark on
// the right.
function blockDir(text) {
  return textDir(text) === "ltr" ? ' dir="ltr"' : "";
}

function own(text, html) {
  return textDir(text) === "ltr" ? '<span dir="ltr">' + html + "</span>" : html;
}

// An option's letter, a full stop and a no-break space, then its text in its own direction.
function letteredHTML(x, ex, k) {
  return lettered(k, own(x.opts[k], ex.opts[k]));
}

// The answer text as markup.
function answerHTML(x, ex) {
  return isChoice(x) ? letteredHTML(x, ex, x.correct) : own(x.a, ex.a);
}

// The options that are not blank, as markup: [lettered text, correct].
function optionsHTML(x, ex) {
  const out = [];
  x.opts.forEach((o, k) => { if (o.trim() !== "") out.push([letteredHTML(x, ex, k), k === x.correct]); });
  return out;
}

// A picture of the quiz as markup: named by its key (the kit page gives it its
// address once the markup is in place), with the class that sizes it.
function picture(address, className) {
  return address ? '<img class="' + className + '" data-pic="' + pictureKey(address) + '" alt="">' : "";
}

function head(d, e, sub) {
  return '<header class="head"><div><h1>' + own(quizTitle(d), e.title) + "</h1><p>" + sub + "</p></div>" + art(d.theme, 64) + "</header>";
}

function guide(d, e) {
  const sub = KIT.guide + " · " + (e.audience === "" ? "" : own(d.audience, e.audience) + " · ") + summary(d);
  let html = '<section class="sec">' + head(d, e, sub) + '<div class="rules">';
  for (const [label, text] of rules(d)) html += "<div><b>" + label + ":</b> " + text + "</div>";
  html += "</div>";
  d.cats.forEach((cat, ci) => {
    const ec = e.cats[ci];
    html += "<h2>" + own(catLabel(cat, ci), esc(catLabel(cat, ci))) + '</h2><table class="qt"><thead><tr><th class="pts">' + KIT.pts + "</th><th>" + KIT.question +
      '</th><th class="ans">' + KIT.answer + "</th></tr></thead><tbody>";
    cat.qs.forEach((x, qi) => {
      const ex = ec.qs[qi];
      html += '<tr><td class="pts">' + points(d, qi, x) + '</td><td class="tx">' + picture(x.img, "gp") + (blockDir(x.q) ? "<div" + blockDir(x.q) + ">" + ex.q + "</div>" : ex.q);
      if (isChoice(x)) {
        const opts = optionsHTML(x, ex).map(([text, right]) => (right ? "<b>" + text + "</b>" : text));
        if (opts.length) html += '<div class="opts">' + opts.join(" · ") + "</div>";
      }
      html += '</td><td class="ans tx">' + picture(x.aimg, "gp") + (isChoice(x) || !blockDir(x.a) ? answerHTML(x, ex) : "<div" + blockDir(x.a) + ">" + ex.a + "</div>");
      if (hasText(x.note)) html += '<div class="note"' + blockDir(x.note) + ">" + ex.note + "</div>";
      html += "</td></tr>";
    });
    html += "</tbody></table>";
  });
  if (hasText(d.finalMsg)) html += "<h2>" + KIT.atTheEnd + '</h2><p class="tx"' + blockDir(d.finalMsg) + ">" + e.finalMsg + "</p>";
  return html + "</section>";
}

function writingLine(label) {
  return '<div class="wl"><b>' + label + "</b><i></i></div>";
}

function sheets(d, e) {
  // The same lines on every team's sheet.
  let lines = "";
  if (d.mode === "board") {
    d.cats.forEach((cat, ci) => {
      lines += '<div class="box"><h3>' + own(catLabel(cat, ci), esc(catLabel(cat, ci))) + "</h3>";
      cat.qs.forEach((x, qi) => { lines += writingLine(points(d, qi, x)); });
      lines += "</div>";
    });
  } else {
    allQs(d).forEach((_, i) => { lines += writingLine(i + 1 + "."); });
  }
  return e.teams.map((team, i) => '<section class="sec">' + head(d, e, KIT.sheet) +
    '<div class="team"><span class="dot" style="background:' + team.color + '"></span>' + KIT.team + own(d.teams[i].name, team.name) +
    '</div><div class="grid">' + lines + "</div></section>").join("\n");
}

function card(d, e, { ci, x, qi }) {
  const ex = e.cats[ci].qs[qi];
  let html = '<div class="card"><div class="ct"><span' + blockDir(d.cats[ci].name) + ">" + e.cats[ci].name + '</span><span class="pill">' +
    points(d, qi, x) + " " + KIT.pts + '</span></div><div class="cq tx"' + blockDir(x.q) + ">" + ex.q + "</div>" + picture(x.img, "cp");
  if (isChoice(x)) {
    html += '<div class="co">';
    for (const [text] of optionsHTML(x, ex)) html += "<div>" + text + "</div>";
    html += "</div>";
  }
  return html + '<div class="cf tx">' + KIT.forHost + "<b>" + answerHTML(x, ex) + "</b></div></div>";
}

function cards(d, e) {
  const qs = allQs(d);
  const out = [];
  for (let i = 0; i < qs.length; i += CARDS_PER_SHEET) {
    out.push('<div class="cards">' + qs.slice(i, i + CARDS_PER_SHEET).map((q) => card(d, e, q)).join("") + "</div>");
  }
  return out.join("\n");
}

function scores(d, e) {
  const cols = scoreCols(d);
  let html = '<section class="sec">' + head(d, e, KIT.scores) + '<table class="st"><thead><tr><th class="tn">' + KIT.teamCol + "</th>";
  for (const c of cols) html += "<th>" + own(c, esc(c)) + "</th>";
  html += '<th class="tot">' + KIT.total + "</th></tr></thead><tbody>";
  e.teams.forEach((team, i) => {
    html += '<tr><td class="tn">' + own(d.teams[i].name, team.name) + "</td>" + "<td></td>".repeat(cols.length) + '<td class="tot"></td></tr>';
  });
  return html + "</tbody></table></section>";
}

function diplomas(d, e) {
  const closing = hasText(d.finalMsg) ? '<div class="dm tx"' + blockDir(d.finalMsg) + ">" + e.finalMsg + "</div>" : "";
  return e.teams.map((team, i) => '<div class="dip">' + art(d.theme, 120) + '<div class="dt">' + KIT.diploma + "</div>" +
    '<div class="dl">' + KIT.awardedTo + '</div><div class="dn">' + own(d.teams[i].name, team.name) + "</div>" +
    '<div class="dl">' + KIT.takingPart + own(quizTitle(d), e.title) + "</div>" +
    '<div class="dl place">' + KIT.place + '</div><div class="dw"></div><div class="dl">' + KIT.score + '</div><div class="dw"></div>' +
    closing + "</div>").join("\n");
}

const SECTIONS = { guide, sheets, cards, scores, diplomas };

export function kitBody(d, parts) {
  const e = escaped(d);
  return settleParts(parts).map((id) => SECTIONS[id](d, e)).filter((s) => s !== "").join("\n");
}

// ---- Style sheet ----

// A text as a CSS string: quotes and backslashes escaped, line feeds as \a.
export function cssString(s) {
  return '"' + String(s).replace(/[\\"]/g, "\\$&").replace(/\n/g, "\\a ") + '"';
}

const SANS = '"Segoe UI",Arial,sans-serif';
const SERIF = 'David,"Frank Ruhl Libre",serif';

export function kitCSS(d) {
  const { a, b, c, ink, paper } = THEMES[d.theme];
  return [
    // Page: A4, the credit line in the bottom margin of every page, colours printed as set.
    "@page{size:A4;margin:13mm 13mm 16mm;@bottom-center{content:" + cssString(CREDIT) + ";font:9pt " + SANS +
      ";color:#7a7a86;direction:rtl}}",
    "html{-webkit-print-color-adjust:exact;print-color-adjust:exact}",
    // No base style sheet here: heights in millimetres must include borders and padding.
    "*,*::before,*::after{box-sizing:border-box}",
    // A word longer than its box (an address, a long number) breaks inside it.
    "body{margin:0;background:#fff;font:11.5pt/1.5 " + SANS + ";color:#15161c;direction:rtl;overflow-wrap:anywhere}",
    "h1,h2,h3,p{margin:0}",
    ".tx{white-space:pre-line}",
    // Page breaks.
    "body>*+*{break-before:page}",
    "tr,.box,.card{break-inside:avoid}",
    "h2,h3{break-after:avoid}",
    // Header band.
    ".head{display:flex;align-items:center;justify-content:space-between;gap:12px;border-radius:14px;padding:12px 18px;" +
      "margin-bottom:14px;background:" + b + ";color:#fff}",
    ".head h1{font:bold 24pt/1.25 " + SERIF + ";color:" + a + "}",
    ".head p{font-size:11pt;color:#dfe4f2}",
    ".head svg{flex:none}",
    // Category heading and rules box.
    "h2{font:bold 16pt/1.3 " + SERIF + ";color:" + ink + ";border-bottom:2.5px solid " + a + ";margin:16px 0 8px}",
    ".rules{display:grid;grid-template-columns:1fr 1fr;gap:6px 18px;padding:10px 14px;border-radius:12px;background:" + paper +
      ";border:1px solid #e3dcc9;font-size:10.5pt}",
    // Tables of the guide.
    "table{width:100%;border-collapse:collapse}",
    "th{background:" + b + ";color:#fff;font-weight:bold;font-size:10pt;text-align:right;padding:6px 8px}",
    // A cell's text keeps to the start of its own direction: an English question starts on the left.
    "td{border-bottom:1px solid #ddd;padding:6px 8px;vertical-align:top;text-align:start}",
    ".qt .pts{width:52px;text-align:center}",
    ".qt td.pts{font-weight:bold;color:" + c + "}",
    ".qt .ans{width:32%}",
    ".qt td.ans{font-weight:bold;color:#0f5132}",
    ".opts{font-size:9.5pt;color:#555;font-weight:normal}",
    ".opts b{color:#0f5132}",
    ".note{font-size:9pt;color:#6b6b78;font-weight:normal}",
    // Pictures, for a quiz that has them: small beside a row of the guide, fitted to the room a card leaves.
    ...(allQs(d).some(({ x }) => x.img || x.aimg) ? [
      ".gp{float:left;max-width:30mm;max-height:22mm;margin:0 8px 4px 0;border-radius:3px}",
      // A card's picture takes the room its text leaves (the card never grows for it): at least
      // 14 mm where smaller type makes that room, else what is left ("squeezed", set by the kit page).
      ".card>.cp{flex:1 1 0;min-height:14mm;width:100%;object-fit:contain}",
      ".card.squeezed>.cp{min-height:0}",
    ] : []),
    // Answer sheets.
    ".team{display:flex;align-items:center;gap:10px;margin-bottom:12px;font:bold 20pt/1.3 " + SERIF + ";color:" + ink + "}",
    ".dot{flex:none;width:22px;height:22px;border-radius:50%}",
    ".grid{display:grid;grid-template-columns:1fr 1fr;gap:10px 16px}",
    ".box{border:1.5px solid #c9c2ae;border-radius:10px;padding:6px 10px}",
    ".box h3{font-size:12pt;color:" + ink + "}",
    ".wl{display:flex;align-items:flex-end;height:30px;font-size:10pt;color:#666}",
    ".wl b{flex:none;width:46px;font-weight:bold;color:" + c + "}",
    ".wl i{flex:1;border-bottom:1.3px solid #9a9a9a;margin-bottom:5px}",
    // Card sheets: four rows of 64 mm, eight cards to a page. The kit page sets
    // each card's --k, the scale of its type, so that its text fits the card,
    // with no part below --floor (7 pt), and makes a card that does not fit
    // even so two rows tall ("tall").
    ".cards{display:grid;grid-template-columns:1fr 1fr;grid-auto-rows:64mm}",
    // A card's size is its place on the sheet, whatever it holds: fitting one lays out no other.
    ".card{--k:1;--floor:7pt;contain:strict;display:flex;flex-direction:column;gap:5px;overflow:hidden;border:1.2px dashed #9c9c9c;padding:9px 12px 8px}",
    ".card.tall{grid-row:span 2}",
    ".card>*{flex:none}",
    ".ct{display:flex;justify-content:space-between;align-items:center;gap:8px;font-size:max(var(--floor),calc(9.5pt * var(--k)));font-weight:bold;color:" + ink + "}",
    ".ct>span:first-child{min-width:0}",
    ".pill{flex:none;border-radius:999px;background:" + a + ";color:#111;padding:0 9px;white-space:nowrap}",
    ".cq{font-size:max(var(--floor),calc(13.5pt * var(--k)));font-weight:600;line-height:1.4}",
    ".co{display:grid;grid-template-columns:1fr 1fr;gap:0 10px;font-size:max(var(--floor),calc(10.5pt * var(--k)))}",
    ".cf{margin-top:auto;border-top:1px solid #e5e5e5;padding-top:3px;font-size:max(var(--floor),calc(8.5pt * var(--k)));color:#666}",
    ".cf b{color:#0f5132}",
    // Score table.
    ".st{table-layout:fixed}",
    ".st th{overflow-wrap:anywhere}",
    ".st th,.st td{border:1.3px solid #b9b9b9;text-align:center;vertical-align:middle;height:34px;padding:4px 6px}",
    ".st .tn{width:24%;text-align:right;font-weight:bold}",
    ".st td.tot{background:" + paper + ";font-weight:bold}",
    // Diplomas: one block filling the page. The kit page lowers --k, the
    // scale of everything in it, until the longest names and closing message fit.
    ".dip{--k:1;contain:size layout;height:262mm;overflow:hidden;display:flex;flex-direction:column;align-items:center;justify-content:center;" +
      "gap:calc(12px * var(--k));border:4mm double " + a + ";border-radius:10mm;background:" + paper + ";padding:18mm;text-align:center;" +
      "font-size:calc(15pt * var(--k));color:#333}",
    ".dip>*{flex:none;max-width:100%}",
    ".dip svg{width:calc(120px * var(--k));height:calc(120px * var(--k))}",
    ".dt{font:bold calc(40pt * var(--k))/1.2 " + SERIF + ";color:" + ink + "}",
    ".dn{font:bold calc(30pt * var(--k))/1.2 " + SERIF + ";color:" + c + "}",
    ".dw{width:60%;height:calc(30px * var(--k));border-bottom:1.5px solid #888}",
    ".place{margin-top:calc(14px * var(--k))}",
    ".dm{margin-top:calc(12px * var(--k));font-weight:bold;color:" + c + "}",
  ].join("\n");
}

// The kit of a quiz: its name, its style sheet and its markup.
export function kitParts(data, parts) {
  const d = normalize(data);
  return { title: kitName(d), css: kitCSS(d), body: kitBody(d, parts) };
}

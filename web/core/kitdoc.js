// The print kit as the document model of a Word file (headings, paragraphs,
// tables, page breaks, and the quiz's own pictures where the printed kit has
// them). The process writes the file from it. Parts, order, texts and derived
// values are the printed kit's (kit.js).

import { THEMES, normalize, points, isChoice } from "./model.js";
import {
  CREDIT, CARDS_PER_SHEET, settleParts, rules, answerText, optsText, allQs, scoreCols, kitName, kitSub, hasText,
} from "./kit.js";
import { KIT, catLabel } from "./texts.js";
import { pictureSize, fitted } from "./picture.js";

const WHITE = "FFFFFF";
const GREY = "555555"; // subtitles and options
const GREEN = "0F5132"; // answers
const NOTE_GREY = "6B6B78";
const LABEL_GREY = "666666"; // the host's label on cards
const LIGHT = "EEEEEE"; // header row of the score table
const UNDERLINE = "_".repeat(14);

// A colour of the quiz without its "#", in the letter case the quiz holds it.
function hex(colour) {
  return colour.slice(1);
}

// A run: its text (numbers as their decimal text) and the given keys.
function R(text, o) {
  return { text: String(text), ...o };
}

// Boxes in points that the pictures are fitted into: small in the guide's
// rows, as large as the room of a card allows.
const GUIDE_PICTURE = { w: 72, h: 54 };
const CARD_PICTURE = { w: 200, h: 84 };

// A paragraph of the picture, fitted into `box` in proportion; none when the
// picture's header does not tell its size.
function pictureParas(address, box) {
  const size = address ? pictureSize(address) : null;
  if (!size) return [];
  const { w, h } = fitted(size, box.w, box.h);
  return [[{ img: address, w, h }]];
}

// A cell of one paragraph of the given runs (an empty one when none).
function cell(runs, shade) {
  const c = { paras: [runs || []] };
  if (shade !== undefined) c.shade = shade;
  return c;
}

export function kitDoc(data, parts) {
  const d = normalize(data);
  const ids = settleParts(parts);
  const ink = hex(THEMES[d.theme].ink);
  const second = hex(THEMES[d.theme].c);
  const name = kitName(d);
  const blocks = [];

  // So the document never begins with a page break.
  const page = () => { if (blocks.length > 0) blocks.push({ t: "break" }); };
  const title = (sub) => {
    blocks.push({ t: "h1", runs: [R(name, { color: ink })] });
    blocks.push({ t: "p", runs: [R(sub, { color: GREY })] });
  };

  const build = {
    guide() {
      page();
      title(KIT.guide + " · " + kitSub(d));
      for (const [label, text] of rules(d)) blocks.push({ t: "p", space: 2, runs: [R(label + ": ", { b: true }), R(text)] });
      d.cats.forEach((cat, ci) => {
        blocks.push({ t: "h2", runs: [R(catLabel(cat, ci), { color: ink })] });
        const rows = [[KIT.pts, KIT.question, KIT.answer].map((h) => cell([R(h, { b: true, color: WHITE })], ink))];
        cat.qs.forEach((x, qi) => {
          const question = [[R(x.q)]];
          if (isChoice(x)) question.push([R(optsText(x), { size: 10, color: GREY })]);
          question.push(...pictureParas(x.img, GUIDE_PICTURE));
          const answer = [[R(answerText(x), { b: true, color: GREEN })]];
          if (hasText(x.note)) answer.push([R(x.note, { size: 9, color: NOTE_GREY })]);
          answer.push(...pictureParas(x.aimg, GUIDE_PICTURE));
          rows.push([cell([R(points(d, qi, x), { b: true })]), { paras: question }, { paras: answer }]);
        });
        blocks.push({ t: "table", head: true, widths: [10, 55, 35], rows });
      });
      if (hasText(d.finalMsg)) {
        blocks.push({ t: "h2", runs: [R(KIT.atTheEnd, { color: ink })] });
        blocks.push({ t: "p", runs: [R(d.finalMsg)] });
      }
    },

    sheets() {
      for (const team of d.teams) {
        page();
        title(KIT.sheet);
        blocks.push({ t: "h2", runs: [R(KIT.team + team.name, { color: hex(team.color) })] });
        if (d.mode === "board") {
          d.cats.forEach((cat, ci) => {
            blocks.push({ t: "p", space: 2, keep: true, runs: [R(catLabel(cat, ci), { b: true, color: ink })] });
            blocks.push({
              t: "table", widths: [12, 88], height: 18, keep: true,
              rows: cat.qs.map((x, qi) => [cell([R(points(d, qi, x), { b: true })]), cell()]),
            });
          });
        } else {
          blocks.push({
            t: "table", widths: [10, 90], height: 22,
            rows: allQs(d).map((_, i) => [cell([R(i + 1 + ".", { b: true })]), cell()]),
          });
        }
      }
    },

    cards() {
      const card = ({ cat, x, qi }) => {
        const paras = [
          [R(cat.name + " · " + points(d, qi, x) + " " + KIT.pts, { b: true, size: 10, color: ink })],
          [R(x.q, { b: true, size: 13 })],
          ...pictureParas(x.img, CARD_PICTURE),
        ];
        if (isChoice(x)) paras.push([R(optsText(x), { size: 11 })]);
        paras.push([R(KIT.forHost, { size: 9, color: LABEL_GREY }), R(answerText(x), { b: true, size: 9, color: GREEN })]);
        return { paras };
      };
      const qs = allQs(d);
      for (let i = 0; i < qs.length; i += CARDS_PER_SHEET) {
        const group = qs.slice(i, i + CARDS_PER_SHEET);
        const rows = [];
        for (let k = 0; k < group.length; k += 2) rows.push([card(group[k]), k + 1 < group.length ? card(group[k + 1]) : cell()]);
        page();
        blocks.push({ t: "table", border: "dashed", widths: [50, 50], height: 170, rows });
      }
    },

    scores() {
      page();
      title(KIT.scores);
      const cols = scoreCols(d);
      const w = Math.floor(66 / (cols.length + 1));
      const headRow = [cell([R(KIT.teamCol, { b: true })], LIGHT), ...cols.map((c) => cell([R(c, { b: true, size: 10 })], LIGHT)),
        cell([R(KIT.total, { b: true })], LIGHT)];
      const teamRows = d.teams.map((team) => [cell([R(team.name, { b: true })]), ...cols.map(() => cell()), cell()]);
      blocks.push({ t: "table", head: true, height: 26, widths: [34, ...cols.map(() => w), w], rows: [headRow, ...teamRows] });
    },

    diplomas() {
      const closing = hasText(d.finalMsg) ? d.finalMsg : "";
      for (const team of d.teams) {
        page();
        const lines = [
          ["\n\n\n", { size: 12 }],
          [KIT.diploma, { size: 40, color: ink, b: true }],
          [KIT.awardedTo, { size: 16 }],
          [team.name, { size: 30, color: second, b: true }],
          [KIT.takingPart + name, { size: 16 }],
          ["\n" + KIT.place + ": " + UNDERLINE, { size: 16 }],
          [KIT.score + ": " + UNDERLINE, { size: 16 }],
          [closing, { size: 16, color: second, b: true }],
        ];
        for (const [text, o] of lines) if (text !== "") blocks.push({ t: "p", align: "center", space: 10, runs: [R(text, o)] });
      }
    },
  };

  for (const id of ids) build[id]();
  return { title: name, credit: CREDIT, blocks };
}

// Each screen's texts sized to the room that the screen leaves them, and the
// score bar arranged so that every team's name shows whole, worked out by
// measuring the page (fit.js): once when a screen is drawn and again when the
// window changes size, never on a tick of the timer. The sizes go into custom
// properties of the screen's elements (--fs, --hf, --tf, --pu); the style
// sheet derives the rest from them.
import { largest, room, roomOfAll, spare } from "./fit.js";

// A phone, or a window as small: tighter controls and a floor of 10 px (the
// same query as the style sheet's).
export const SMALL = "(max-width:560px),(max-height:500px)";
const FLOOR = 12;
const SMALL_FLOOR = 10;
// A name of up to this many characters shows whole in the score bar.
export const WHOLE_NAME = 15;

const $ = (id) => document.getElementById(id);
const px = (el, prop, size) => el.style.setProperty(prop, size + "px");

function windowNow() {
  const W = innerWidth;
  const H = innerHeight;
  const small = matchMedia(SMALL).matches;
  return { W, H, small, floor: small ? SMALL_FLOOR : FLOOR, landscape: W > H };
}

// Text widths without a layout, for texts on one line.
let pen = null;
function textWidth(text, font) {
  if (!pen) pen = document.createElement("canvas").getContext("2d");
  pen.font = font;
  return pen.measureText(text).width;
}

// ----- the screens -----

// The board's sizes, kept for its size on the window: redrawing the board
// after a question finds them here and measures nothing again.
let boardFit = null;

export function fitScreen(name, { again = false } = {}) {
  const section = $("screen").firstElementChild;
  if (!section) return;
  const w = windowNow();
  if (name === "intro") fitIntro(section, w);
  else if (name === "board") fitBoard(section, w);
  else if (name === "splash") fitSplash(section, w);
  else if (name === "q") fitQuestion(section, w, again);
  else if (name === "wait") fitWait(section, w);
  else if (name === "end") fitEnd(section, w);
}

// One size for the screen's main text; the rest of the screen follows it in the style sheet.
function fitWhole(section, el, lo, hi) {
  const s = largest(lo, hi, (size) => {
    px(el, "--fs", size);
    return room(section);
  });
  px(el, "--fs", s);
  return s;
}

function fitIntro(section, w) {
  fitWhole(section, section, w.floor, Math.min(w.W * 0.062, w.H * 0.085));
}

function fitWait(section, w) {
  fitWhole(section, section, w.floor, Math.min(w.W * 0.06, w.H * 0.12));
}

function fitEnd(section, w) {
  const s = largest(w.floor, Math.min(w.W * 0.055, w.H * 0.085), (size) => {
    px(section, "--fs", size);
    section.style.setProperty("--pu", String(size / 76));
    return room(section);
  });
  px(section, "--fs", s);
  section.style.setProperty("--pu", String(s / 76)); // the podium at its full height with a heading of 76 px
}

// One line, as wide as the screen allows and at most a sixth of its height.
function fitSplash(section, w) {
  const text = section.firstElementChild;
  const style = getComputedStyle(text);
  const at100 = textWidth(text.textContent, style.fontWeight + " 100px " + style.fontFamily);
  const s = Math.max(w.floor, Math.floor(Math.min(w.H / 6, (section.clientWidth * 0.92 * 100) / at100)));
  px(section, "--fs", s);
}

// The question: the controls are arranged (below the stage or beside it),
// then the question, its options and the answer take the largest size at
// which the stage holds them. `again` (the answer shown) keeps the
// arrangement.
const SIDE = [["34%", "7.5rem"], ["40%", "7.5rem"], ["46%", "7rem"], ["52%", "6rem"]];
// On a phone, the top and the controls may shrink this far (--cs) before the text goes under its floor.
const PHONE_SCALES = [1, 0.85, 0.72];

function fitQuestion(section, w, again) {
  const stage = section.querySelector(".q-stage");
  const hi = Math.min(w.H * 0.09, w.W * 0.065);
  // Measured as it will stand: the answer's pop and the options' change are not under way.
  stage.classList.add("sizing");
  stage.classList.remove("tight");
  const now = Number(section.style.getPropertyValue("--cs")) || 1;
  const scales = w.small ? PHONE_SCALES.filter((cs) => !again || cs <= now) : [1];
  let s = w.floor;
  for (let i = 0; i < scales.length; i++) {
    const last = i === scales.length - 1;
    section.style.setProperty("--cs", String(scales[i]));
    // With the answer shown, the arrangement stays unless nothing else helps.
    const held = again && i === 0 ? true : arrangeControls(section, w);
    if (!held && !last) continue;
    placePicture(stage);
    s = stageSize(stage, w.floor, hi);
    if (s > w.floor || fitsAt(stage, s)) break;
    // Still too much at the floor once the answer is shown: the wrong options make way.
    if (again && stage.querySelector(".opt.dim")) {
      stage.classList.add("tight");
      s = stageSize(stage, w.floor, hi);
      if (s > w.floor || fitsAt(stage, s)) break;
    }
  }
  px(stage, "--fs", s);
  stage.classList.remove("sizing");
}

function fitsAt(stage, size) {
  px(stage, "--fs", size);
  return stageRoom(stage) >= 1;
}

function stageSize(stage, lo, hi) {
  return largest(lo, hi, (size) => {
    px(stage, "--fs", size);
    return stageRoom(stage);
  });
}

// With a picture the text has its own area of the stage, which its content
// must stay inside as well as the stage. Where it fits, the room its column
// leaves tells the search how much larger it could be.
function stageRoom(stage) {
  const body = stage.querySelector(".q-body");
  const r = stage.classList.contains("has-pic") ? Math.min(room(stage), room(body)) : room(stage);
  return r < 1 ? r : Math.max(1, spare(body));
}

// The question's picture beside the text on a stage wider than high, under it otherwise.
function placePicture(stage) {
  if (stage.classList.contains("has-pic")) stage.classList.toggle("wide", stage.clientWidth > stage.clientHeight * 1.15);
}

// The controls beside the stage when below it they would leave it less than
// half the screen's height on a landscape window, in a column wide enough to
// hold them. Whether they are held.
function arrangeControls(section, w) {
  section.classList.remove("side");
  const ctrl = section.querySelector(".q-ctrl");
  const top = section.querySelector(".q-top");
  if (!w.landscape || ctrl.offsetHeight + top.offsetHeight <= section.clientHeight * 0.45) {
    return section.scrollHeight <= section.clientHeight + 1;
  }
  section.classList.add("side");
  for (const [width, cell] of SIDE) {
    section.style.setProperty("--ctrl-w", width);
    section.style.setProperty("--cell", cell);
    if (ctrl.scrollHeight + top.offsetHeight <= section.clientHeight) return true;
  }
  return false;
}

// The board: one size for the category names that every head holds, and the
// tiles' numbers as large as the widest of them allows in a tile. Where the
// turn line above the board would leave tiles lower than a finger needs on a
// computer screen (or half that on a phone), it stands beside the board ("side").
const TILE_MIN = 44;

function fitBoard(section, w) {
  const board = section.querySelector(".board");
  const tile = board.querySelector(".tile:not(.none)");
  const head = board.querySelector(".head");
  if (!tile || !head) return;
  // What the sizes depend on, read without laying the page out: the window,
  // the grid's shape, the turn line's text and the results button under the board.
  const key = [w.W, w.H, w.floor, board.style.getPropertyValue("--cols"), board.style.getPropertyValue("--rows"),
    section.querySelector(".turn").textContent, !!section.querySelector(".to-end"), document.getElementById("scorebar").className].join(" ");
  if (!boardFit || boardFit.key !== key) {
    const side = tile.offsetHeight < (w.small ? TILE_MIN / 2 : TILE_MIN);
    section.classList.toggle("side", side);
    const heads = [...board.querySelectorAll(".head")];
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
    board.style.removeProperty("--head-h");
    // Words whole if they can be, broken only where a word is longer than a head at the floor.
    const headSize = () => largest(w.floor, Math.min(rem * 1.75, head.clientHeight * 0.75), (size) => {
      px(board, "--hf", size);
      return roomOfAll(heads);
    });
    board.classList.add("words");
    let hf = headSize();
    px(board, "--hf", hf);
    if (roomOfAll(heads) < 1) {
      board.classList.remove("words");
      hf = headSize();
    }
    // Names too long for the heads at the floor: the heads' row grows to hold them, the tiles give way.
    let headH = 0;
    if (hf === w.floor) {
      px(board, "--hf", hf);
      if (roomOfAll(heads) < 1) {
        headH = Math.max(...heads.map((h) => h.scrollHeight + h.offsetHeight - h.clientHeight));
        px(board, "--head-h", headH);
      }
    }
    const style = getComputedStyle(tile);
    const values = new Set([...board.querySelectorAll(".tile:not(.none)")].map((t) => t.textContent));
    let widest = 1;
    for (const v of values) widest = Math.max(widest, textWidth(v, style.fontWeight + " 100px " + style.fontFamily));
    // The winner's dot sits in a corner: the number stands beside it (a
    // wide tile) or under it (a tall one), whichever lets it be larger.
    const dot = Math.max(12, rem * 1.375);
    const across = (x, y) => Math.min(y, (x * 100) / widest);
    const tf = Math.max(w.floor, Math.floor(Math.max(
      across(tile.clientWidth - 2 * dot, tile.clientHeight * 0.55),
      across(tile.clientWidth * 0.8, Math.min(tile.clientHeight * 0.55, tile.clientHeight - 2 * dot)))));
    boardFit = { key, side, hf, tf, headH, words: board.classList.contains("words") };
  }
  section.classList.toggle("side", boardFit.side);
  board.classList.toggle("words", boardFit.words);
  if (boardFit.headH) px(board, "--head-h", boardFit.headH);
  px(board, "--hf", boardFit.hf);
  px(board, "--tf", boardFit.tf);
}

// ----- the score bar -----

// The arrangements tried, best first: under the screen in one row, with each
// box on one line, on two, or in a column; in two rows; beside the screen on
// a landscape window (one column of boxes on one line, of boxes on two lines,
// two such columns); under the screen in as few rows as hold the boxes.
function arrangements(n, w) {
  const list = [{ side: false, box: "one", per: n }, { side: false, box: "two", per: n }, { side: false, box: "col", per: n }];
  if (n > 4) list.push({ side: false, box: "one", per: Math.ceil(n / 2) }, { side: false, box: "two", per: Math.ceil(n / 2) });
  if (w.landscape && n > 4) list.push({ side: true, box: "one", per: 1 }, { side: true, box: "two", per: 1 }, { side: true, box: "two", per: 2 });
  for (let rows = 2; rows <= n; rows++) {
    for (const box of ["two", "col"]) {
      const per = Math.ceil(n / rows);
      if (!list.some((a) => !a.side && a.box === box && a.per === per)) list.push({ side: false, box, per });
    }
  }
  return list;
}

// Whether the bar stays within its share of the window (under the screen, a
// third of its height; beside it, a little more than a third of its width,
// and no taller than the window), and whether it shows every name whole or,
// when longer than WHOLE_NAME characters, with at least the room that its
// first WHOLE_NAME characters take, and every score whole, clear of its
// buttons.
function within(bar, a, w) {
  if (a.side) return bar.offsetWidth <= w.W * 0.36 + 1 && bar.scrollHeight <= bar.clientHeight + 1;
  return bar.offsetHeight <= w.H * 0.3;
}

function wholeNames(bar) {
  if (bar.scrollWidth > bar.clientWidth + 1) return false;
  for (const box of bar.children) {
    if (box.scrollWidth > box.clientWidth + 1) return false;
    // The score whole, and clear of its buttons.
    const sc = box.querySelector(".sc");
    const pm = box.querySelector(".pm");
    if (sc && sc.scrollWidth > sc.clientWidth + 1) return false;
    if (sc && pm && overlap(sc.getBoundingClientRect(), pm.getBoundingClientRect())) return false;
  }
  for (const nm of bar.querySelectorAll(".nm")) {
    if (nm.scrollWidth <= nm.clientWidth + 0.5) continue;
    const text = nm.textContent;
    if (text.length <= WHOLE_NAME) return false;
    if (nm.clientWidth < textWidth(text.slice(0, WHOLE_NAME), getComputedStyle(nm).font)) return false;
  }
  return true;
}

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

function arrange(bar, a) {
  bar.parentElement.classList.toggle("side", a.side);
  bar.classList.toggle("two", a.box === "two");
  bar.classList.toggle("col", a.box === "col");
  bar.style.setProperty("--per", String(a.per));
}

// Takes the first arrangement that stays within its share and shows the
// names whole; when none does, the first within its share (names cut at
// their end, whole in their tooltip and for a screen reader); when none is,
// the one that leaves the screen most room.
export function fitScores() {
  const bar = $("scorebar");
  const w = windowNow();
  let fallback = null;
  let smallest = null;
  for (const a of arrangements(bar.children.length, w)) {
    arrange(bar, a);
    const inside = within(bar, a, w);
    if (inside && wholeNames(bar)) return a;
    if (inside && !fallback) fallback = a;
    const area = bar.offsetWidth * bar.offsetHeight;
    if (!smallest || area < smallest.area) smallest = { a, area };
  }
  const best = fallback || smallest.a;
  arrange(bar, best);
  return best;
}

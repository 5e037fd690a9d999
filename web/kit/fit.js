// The kit's fixed boxes fitted to their text, once the kit is laid out: a
// question card is a quarter of a sheet (64 mm) and a diploma fills its page,
// so texts at their limits would run past them. A box whose text runs past it
// gets smaller type (its --k, the scale of its type), down to a floor; a card's
// picture takes the room its text leaves, at least 14 mm where smaller type
// makes it, else what is left; a card whose text does not fit even so takes
// two rows of its sheet (its picture again at least 14 mm where it can); and
// the cards are then
// placed on their sheets again, in their order, four rows of two to a sheet.
// The kit's width is the same on the screen and on paper, so what fits here
// fits in print and in the PDF.

const ROWS = 4;
const COLUMNS = 2;
const CLOSE_ENOUGH = 0.02; // of the type's scale: a step no eye tells on paper
// A card is made smaller down to 0.65 of its type (the question at 8.8 pt) before
// it takes two rows; a tall card down to 0.5, where every part is at its 7 pt
// floor, and below that only when even so its text would be cut (a card of
// wide capitals and nothing else).
const ONE_ROW = [0.65, 1];
const TWO_ROWS = [0.5, 1];
const BELOW_FLOOR = [0.25, 0.5];
const DIPLOMA = [0.45, 1];

const px = (v) => parseFloat(v) || 0;

// How high what a box holds is, beside the height of its padding box, and
// whether it stays inside it.
function measure(box) {
  const r = box.getBoundingClientRect();
  const s = getComputedStyle(box);
  const top = r.top + px(s.borderTopWidth) + px(s.paddingTop);
  const bottom = r.bottom - px(s.borderBottomWidth) - px(s.paddingBottom);
  const first = box.firstElementChild.getBoundingClientRect();
  const last = box.lastElementChild.getBoundingClientRect();
  const need = last.bottom - first.top;
  return { need, space: bottom - top, fits: first.top >= top - 0.5 && last.bottom <= bottom + 0.5 && box.scrollWidth <= box.clientWidth };
}

function setScale(box, k) {
  box.style.setProperty("--k", String(Math.round(k * 1000) / 1000));
  return measure(box);
}

// Text takes room as the square of its type's scale: the scale at which what
// was measured at `k` would just fill its space.
function guess(k, m, [low, high]) {
  return Math.max(low, Math.min(high, k * Math.sqrt(m.space / m.need) * 0.99));
}

// Sets the box's scale to the largest in [low, high] at which it fits (to
// within CLOSE_ENOUGH); false, with the box at `low`, when none does. Each
// try lays the box out again, so the first tries go where the room says.
function scaleToFit(box, range) {
  const [low, high] = range;
  let m = setScale(box, high);
  if (m.fits) return true;
  let bad = high;
  let good = 0;
  let k = guess(high, m, range);
  for (;;) {
    m = setScale(box, k);
    if (m.fits) {
      good = k;
      break;
    }
    bad = k;
    if (k === low) return false;
    // Lower again where the room says; where it says no lower (the type at its floor), a step.
    const next = guess(k, m, range);
    k = next < k ? next : Math.max(low, k - CLOSE_ENOUGH);
  }
  while (bad - good > CLOSE_ENOUGH) {
    const mid = (good + bad) / 2;
    if (setScale(box, mid).fits) good = mid;
    else bad = mid;
  }
  setScale(box, good);
  return true;
}

// A card's picture takes its least room (14 mm) while smaller type can make
// it; else, with the type at its smallest, what the text leaves ("squeezed");
// where that is a sliver or nothing, the card goes without its picture and its
// text takes the room. So a picture never makes a card taller.
const PICTURE_MIN_PX = (6 * 96) / 25.4;

function fitWith(card, picture, range) {
  if (scaleToFit(card, range)) return true;
  if (!picture) return false;
  card.classList.add("squeezed");
  if (setScale(card, range[0]).fits && picture.getBoundingClientRect().height >= PICTURE_MIN_PX) return true;
  picture.hidden = true;
  if (scaleToFit(card, range)) return true;
  card.classList.remove("squeezed");
  picture.hidden = false;
  return false;
}

function fitCard(card) {
  const picture = card.querySelector(":scope > .cp");
  if (fitWith(card, picture, ONE_ROW)) return;
  card.classList.add("tall");
  if (fitWith(card, picture, TWO_ROWS)) return;
  // The text below its floor: no room for a picture.
  if (picture) picture.hidden = true;
  card.style.setProperty("--floor", "0pt");
  scaleToFit(card, BELOW_FLOOR);
}

// Where each card goes: sheets of ROWS × COLUMNS places filled in reading
// order, a tall card taking a place and the one below it; a card never goes
// before the one ahead of it, so the order of the questions is kept.
export function placeCards(spans) {
  const places = [];
  let sheet = -1;
  let taken = null;
  let next = 0;
  for (const span of spans) {
    for (;;) {
      if (taken) {
        let p = next;
        while (p < ROWS * COLUMNS && (taken[p] || Math.floor(p / COLUMNS) + span > ROWS || (span === 2 && taken[p + COLUMNS]))) p++;
        if (p < ROWS * COLUMNS) {
          taken[p] = true;
          if (span === 2) taken[p + COLUMNS] = true;
          places.push({ sheet, row: Math.floor(p / COLUMNS), column: p % COLUMNS, span });
          next = p + 1;
          break;
        }
      }
      sheet++;
      taken = new Array(ROWS * COLUMNS).fill(false);
      next = 0;
    }
  }
  return places;
}

function fitCards(root) {
  const sheets = [...root.querySelectorAll(":scope > .cards")];
  const cards = sheets.flatMap((s) => [...s.children]);
  if (cards.length === 0) return;
  cards.forEach(fitCard);
  const places = placeCards(cards.map((c) => (c.classList.contains("tall") ? 2 : 1)));
  while (sheets.length <= places.at(-1).sheet) {
    const more = document.createElement("div");
    more.className = "cards";
    sheets.at(-1).after(more);
    sheets.push(more);
  }
  cards.forEach((card, i) => {
    const p = places[i];
    card.style.gridArea = p.row + 1 + " / " + (p.column + 1) + " / span " + p.span;
    sheets[p.sheet].append(card);
  });
}

export function fitKit(root) {
  fitCards(root);
  for (const dip of root.querySelectorAll(":scope > .dip")) scaleToFit(dip, DIPLOMA);
}

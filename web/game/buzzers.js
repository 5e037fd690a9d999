// The teams' buzzers as pure functions: each team a key of its own, read by
// the key's place on the keyboard (`event.code`), so that the Hebrew and the
// English layouts, and USB buzzers that type a key, all work the same; and
// the lock of a question: the first press of a team gets it, a team that
// answered wrong is out for this question, and the others may press again.
//
// The lock is { holder, out }: the team that pressed first (-1: none) and the
// teams out. `null` is a lock that takes no press: no question on the screen,
// or its answer already shown. A move returns a new lock, or null where it
// does not apply; it never changes what it is given.

// The keys in the order the teams take them: each new team as far as the
// keyboard allows from those before it (two teams at the two ends of the
// middle row, three with one between them, four with the top row's two
// sides...). Not the digits (they mark a team right), nor F, M, T, Z and the
// keys of the page (full screen, sound, the timer, undo), nor Space, Enter,
// Escape. `he` is the Hebrew layout's letter on the same key.
export const BUZZ_KEYS = [
  { code: "KeyA", en: "A", he: "ש" },
  { code: "KeyL", en: "L", he: "ך" },
  { code: "KeyG", en: "G", he: "ע" },
  { code: "KeyE", en: "E", he: "ק" },
  { code: "KeyU", en: "U", he: "ו" },
  { code: "KeyC", en: "C", he: "ב" },
  { code: "KeyN", en: "N", he: "מ" },
  { code: "Slash", en: "/", he: "." },
];

// The team whose buzzer `code` is, among `teams` teams; -1 for any other key.
export function teamOfKey(code, teams) {
  const i = BUZZ_KEYS.findIndex((k) => k.code === code);
  return i < teams ? i : -1;
}

// The lock of a question as it shows: nobody has pressed, nobody is out.
export const opened = () => ({ holder: -1, out: [] });

const teamIn = (teams, i) => Number.isInteger(i) && i >= 0 && i < teams;

// Team `i` presses: it gets the question when nobody holds it and it is not
// out; every other press does nothing (null).
export function press(lock, teams, i) {
  if (!lock || !teamIn(teams, i) || lock.holder !== -1 || lock.out.includes(i)) return null;
  return { ...lock, holder: i };
}

// Team `i` answered wrong: it is out for this question, and when it held the
// question the others may press again. A team already out gives null.
export function wrong(lock, teams, i) {
  if (!lock || !teamIn(teams, i) || lock.out.includes(i)) return null;
  return { holder: lock.holder === i ? -1 : lock.holder, out: [...lock.out, i] };
}

// Every team is out: no press can take the question any more.
export const allOut = (lock, teams) => lock !== null && lock.out.length >= teams;

// A lock as another window sent it, if it is one for `teams` teams; else null.
export function readLock(v, teams) {
  if (!v || typeof v !== "object" || !Number.isInteger(v.holder) || v.holder < -1 || v.holder >= teams) return null;
  if (!Array.isArray(v.out) || !v.out.every((i) => Number.isInteger(i) && i >= 0 && i < teams)) return null;
  return { holder: v.holder, out: [...new Set(v.out)] };
}

// The largest quiz the editor allows: 6 categories of 10 questions with every
// text at its limit, and 8 teams. Shared by the benchmarks.
export function largestQuiz(Core) {
  const text = (n, seed) => ('תורה ופרשה ' + seed + ' "quiz" & <text> ').repeat(Math.ceil(n / 20)).slice(0, n);
  return {
    ...Core.blank(),
    title: text(90, 'title'), audience: text(90, 'aud'), finalMsg: text(300, 'end'), theme: 'torah',
    teams: Array.from({ length: 8 }, (_, i) => ({ name: text(40, 'team' + i), color: Core.TEAM_COLORS[i] })),
    cats: Array.from({ length: 6 }, (_, c) => ({
      name: text(40, 'cat' + c),
      qs: Array.from({ length: 10 }, (_, q) => ({
        q: text(600, `${c}-${q}`), a: text(300, 'a'), opts: [0, 1, 2, 3].map((o) => text(160, 'opt' + o)),
        correct: q % 4, type: q % 2 ? 'choice' : 'open', pts: q === 9 ? 1000 : 0, note: text(400, 'note'),
      })),
    })),
  };
}

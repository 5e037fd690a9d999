// Quizzes for the kit's tests and benchmark: a complete holiday quiz of the
// size a host writes (5 categories of 5 questions, 3 teams), and the fullest
// one the editor allows (6 categories of 10 questions, 8 teams, every text at
// its limit) with unnamed categories and blank options mixed in.
import { largestQuiz } from '../../bench/largest-quiz.mjs';

const open = (q, a, note = '') => ({ q, a, type: 'open', note });
const choice = (q, opts, correct, note = '') => ({ q, opts, correct, type: 'choice', note });

export function holidayQuiz() {
  return {
    title: 'חידון חנוכה', audience: 'כיתה ה׳', theme: 'chanukah', mode: 'board', seconds: 30, negative: false, double: true,
    step: 100, finalMsg: 'חג אורים שמח לכל הקבוצות!',
    teams: [{ name: 'המכבים', color: '#e94f4f' }, { name: 'הסביבונים', color: '#2f7fe8' }, { name: 'הלביבות', color: '#2bb673' }],
    cats: [
      { name: 'היסטוריה', qs: [
        open('מי הנהיג את המרד נגד היוונים?', 'יהודה המכבי', 'בנו של מתתיהו'),
        choice('באיזו עיר היה בית המקדש?', ['ירושלים', 'חברון', 'צפת', 'טבריה'], 0),
        open('מה שם המלך היווני בסיפור החנוכה?', 'אנטיוכוס'),
        choice('כמה ימים דלק פך השמן?', ['שלושה', 'שבעה', 'שמונה', 'עשרה'], 2, 'ולכן חוגגים שמונה ימים'),
        open('מה פירוש המילה חנוכה?', 'חנוכת בית המקדש'),
      ] },
      { name: 'מנהגים', qs: [
        open('כמה נרות מדליקים בלילה הראשון (בלי השמש)?', 'אחד'),
        choice('איפה נהוג להניח את החנוכייה?', ['ליד החלון או הפתח', 'במטבח', 'בארון', 'מתחת למיטה'], 0),
        open('מה כתוב על סביבון בארץ ישראל?', 'נס גדול היה פה'),
        choice('מה נותנים לילדים בחנוכה?', ['דמי חנוכה', 'משלוח מנות', 'מצות', 'ענפי ערבה'], 0),
        open('איך נקרא הנר שמדליק את שאר הנרות?', 'השמש'),
      ] },
      { name: 'מאכלים', qs: [
        open('איזה מאכל מטוגן אוכלים בחנוכה חוץ מלביבות?', 'סופגניות'),
        choice('ממה מכינים לביבות?', ['תפוחי אדמה', 'אורז', 'שוקולד', 'גזר'], 0),
        open('למה אוכלים מאכלים בשמן?', 'לזכר נס פך השמן'),
        choice('מה ממלאים בדרך כלל בסופגנייה?', ['ריבה', 'חומוס', 'טחינה', 'גבינה צהובה'], 0),
        open('באיזו שפה סופגנייה היא "פונצ׳יק"?', 'רוסית ופולנית'),
      ] },
      { name: 'שירים', qs: [
        open('השלימו: "באנו חושך ..."', 'לגרש'),
        choice('איזה שיר שרים אחרי הדלקת הנרות?', ['מעוז צור', 'אדון עולם', 'חד גדיא', 'שלום עליכם'], 0),
        open('השלימו: "סביבון סוב סוב סוב, חנוכה הוא ..."', 'חג טוב'),
        choice('"מי ימלל" הוא שיר על...', ['גבורות ישראל', 'הים', 'האביב', 'הגשם'], 0),
        open('השלימו: "אנו נושאים ..."', 'לפידים'),
      ] },
      { name: 'מספרים', qs: [
        open('כמה נרות מדליקים בסך הכול בכל החג (בלי השמש)?', '36'),
        choice('כמה ימים נמשך החג?', ['7', '8', '9', '10'], 1),
        open('כמה אותיות יש על סביבון?', 'ארבע'),
        choice('באיזה חודש עברי מתחיל חנוכה?', ['כסלו', 'ניסן', 'תשרי', 'אדר'], 0),
        open('כמה ענפים יש לחנוכייה כולל השמש?', 'תשעה'),
      ] },
    ],
  };
}

// Categories 2 and 5 without a name; in every multiple-choice question the
// option after the correct one is blank.
export function fullQuiz(Core) {
  const d = largestQuiz(Core);
  d.cats[1].name = '';
  d.cats[4].name = '';
  for (const cat of d.cats) {
    for (const x of cat.qs) if (x.type === 'choice') x.opts[(x.correct + 1) % 4] = '   ';
  }
  return d;
}

// A quiz in English with some Hebrew: English questions, options, answers,
// notes, names and closing message; a Hebrew question with English inside; a
// sum with no letter at all.
export function englishQuiz() {
  return {
    title: 'General Knowledge Quiz (Grade 6)', audience: 'Class 6B', theme: 'general', mode: 'board', seconds: 30, negative: false,
    double: true, step: 100, finalMsg: 'Well done, everybody! See you next time.',
    teams: [{ name: 'Red Team', color: '#e94f4f' }, { name: 'הכחולים 2', color: '#2f7fe8' }],
    cats: [
      { name: 'Science?', qs: [
        open('What color is the sky?', 'Blue', 'Because of Rayleigh scattering.'),
        choice('Which planet is the largest?', ['Mars', 'Jupiter', 'Venus', 'Earth'], 1),
        open('What is H2O?', 'Water'),
        choice('מה הצבע של Coca-Cola?', ['Red', 'אדום', '3', 'Blue and white stripes with a long name that wraps'], 0),
      ] },
      { name: 'English', qs: [
        open('Spell "necessary".', 'N-E-C-E-S-S-A-R-Y'),
        choice('Pick the verb:', ['run', 'blue', 'table', 'quickly'], 0),
        open('1+2+3+4 = ?', '10'),
      ] },
      { name: 'כללי', qs: [open('כמה זה 7 × 8?', '56'), open('השיר Yellow Submarine שייך ללהקה?', 'The Beatles', 'Liverpool, 1966')] },
    ],
  };
}

// The fullest quiz again with every text in wide capitals ("WMW…"): what the
// kit's boxes must hold at the very worst.
export function capitalsQuiz(Core) {
  const d = largestQuiz(Core);
  const wide = (t) => 'WMWMWMW '.repeat(Math.ceil(t.length / 8)).slice(0, t.length);
  const out = JSON.parse(JSON.stringify(d), (key, v) => (typeof v === 'string' && !['theme', 'mode', 'type', 'color'].includes(key) ? wide(v) : v));
  return out;
}

// Every screen of an ordinary quiz and of the largest the editor allows on a
// phone, upright and on its side (game-look.mjs).
import { describeWalk, PHONES } from './game-look.mjs';

describeWalk({ quizzes: ['ordinary', 'full'], only: PHONES });

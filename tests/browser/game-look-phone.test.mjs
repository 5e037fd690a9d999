// Every screen of the largest quiz the editor allows on a phone, upright and on its side (game-look.mjs).
import { describeWalk, PHONES } from './game-look.mjs';

describeWalk({ quizzes: ['full'], only: PHONES });

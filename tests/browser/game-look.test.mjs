// Every screen of an ordinary quiz at every computer's size (game-look.mjs).
import { describeWalk, COMPUTERS } from './game-look.mjs';

describeWalk({ quizzes: ['ordinary'], only: COMPUTERS });

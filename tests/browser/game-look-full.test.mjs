// Every screen of the largest quiz the editor allows at every computer's size (game-look.mjs).
import { describeWalk, COMPUTERS } from './game-look.mjs';

describeWalk({ quizzes: ['full'], only: COMPUTERS });

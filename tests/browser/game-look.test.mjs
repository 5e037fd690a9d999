// Every screen of an ordinary quiz at every size (game-look.mjs).
import { describeWalk } from './game-look.mjs';

describeWalk({ quizzes: ['ordinary'] });

// Every screen of the largest quiz the editor allows at every size (game-look.mjs).
import { describeWalk } from './game-look.mjs';

describeWalk({ quizzes: ['full'] });

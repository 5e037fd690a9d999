// The axe-core check of WCAG 2.1 A and AA on every screen and dialog of the game, for an ordinary quiz (game-look.mjs).
import { describeWalk } from './game-look.mjs';

describeWalk({ axe: ['ordinary'] });

// The axe-core check of WCAG 2.1 A and AA on every screen and dialog of the game, for the largest quiz (game-look.mjs).
import { describeWalk } from './game-look.mjs';

describeWalk({ axe: ['full'] });

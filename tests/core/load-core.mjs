// The quiz core as tests use it: its modules themselves, and the one script that
// the build makes of them for the pages.
import * as Core from '../../web/core/core.js';

export { coreScript as coreSource } from '../../tools/bundle.mjs';

export function loadCore() {
  return Core;
}

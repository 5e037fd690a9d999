// Screenshots of the screens the browser suites walk through, to be looked at
// by eye: written only when ZELFIRA_SCREENSHOTS is set (README). Drawing and
// encoding the picture of a window is most of the work of a walk over the
// screens (a second of CPU for a 4K window), and no test reads them.
// Without it the page is brought where the screenshot would have brought it
// for the checks that follow: its fonts loaded and, where `animations` is
// 'disabled', its finite animations and transitions run to their end. (No
// animation frame is awaited: a page on a stopped clock never draws one, and
// every check measures the layout, which the page computes when asked.)
import { mkdirSync } from 'node:fs';
import { dirname } from 'node:path';

export const SCREENSHOTS = !!process.env.ZELFIRA_SCREENSHOTS;

export async function screenshot(page, options) {
  if (SCREENSHOTS) {
    mkdirSync(dirname(options.path), { recursive: true });
    await page.screenshot(options);
    return;
  }
  await page.evaluate(async (finish) => {
    await document.fonts.ready;
    if (!finish) return;
    for (const a of document.getAnimations()) {
      if (Number.isFinite(a.effect?.getComputedTiming().endTime)) a.finish();
    }
  }, options.animations === 'disabled');
}

// Accessibility checks in the browser tests: axe-core, put into the page as it
// stands, checks it against the WCAG 2.1 A and AA rules it knows.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

// The violations on the page now, each as "rule: target, target, …" so that a
// failing assertion says where to look. `include`/`exclude` narrow the check
// (CSS selectors); `rules` turns single rules off or on by id.
export async function axeViolations(page, { include, exclude, rules } = {}) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: AXE });
  const found = await page.evaluate(async ({ include, exclude, rules, tags }) => {
    const context = include || exclude ? { include: include ? [include] : undefined, exclude: exclude ? [exclude] : [] } : document;
    const result = await window.axe.run(context, { runOnly: { type: 'tag', values: tags }, rules: rules || {}, resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, help: v.help, targets: v.nodes.map((n) => n.target.join(' ')) }));
  }, { include, exclude, rules, tags: TAGS });
  return found.map((v) => `${v.id} (${v.help}): ${v.targets.join(', ')}`);
}

// What the build makes of web/: the shared scripts with their one global each, and
// page templates that hold their own scripts and styles inline but no second copy
// of the scripts the process puts in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { baseScript, coreScript, pageTemplate } from '../../tools/bundle.mjs';

test('the shared window script opens with the token line and defines TOKEN and Base only', async () => {
  const text = await baseScript();
  assert.ok(text.startsWith('var TOKEN = "__TOKEN__";\n'), text.slice(0, 60));
  const sandbox = {};
  vm.runInNewContext(text, sandbox);
  assert.deepEqual(Object.keys(sandbox).sort(), ['Base', 'TOKEN']);
  assert.equal(typeof sandbox.Base.api, 'function');
});

test('page templates: own scripts inline, shared scripts left to their placeholders', async () => {
  const core = await coreScript();
  const placeholders = {
    editor: ['__APPID__', '__BASECSS__', '__BASEHTML__', '__BASEJS__', '__CORE__', '__LOGO__', '__TITLE__', '__VERSION__'],
    game: ['__APPID__', '__BASECSS__', '__CORE__', '__DATA__', '__LOGO__', '__SIG__'],
    kit: ['__CORE__', '__DATA__', '__PARTS__'],
  };
  for (const [page, expected] of Object.entries(placeholders)) {
    const text = await pageTemplate(page);
    // Only the placeholders hold "__": the process would take anything else for one left unfilled.
    assert.deepEqual([...new Set(text.match(/__\w*/g))].sort(), expected, page);
    assert.doesNotMatch(text, /<script src=|<link rel="stylesheet"/, page);
    // The core's own code appears once on a page: where __CORE__ puts it.
    assert.ok(!text.includes('function normalize('), page);
    // The ready-made quiz is the editor's alone: game pages and game files never carry it.
    assert.equal(text.includes('function sample('), page === 'editor', page);
    for (const script of text.matchAll(/<script>([^]*?)<\/script>/g)) {
      const body = script[1].replace(/^\s*__CORE__\s*$|^\s*__BASEJS__\s*$/gm, '').replace(/__DATA__|__PARTS__/g, 'null');
      assert.doesNotThrow(() => new vm.Script(body), page); // every script parses
    }
  }
  assert.ok(core.includes('function normalize('));
  assert.doesNotMatch(core, /__/);
});

test('the credit line names the host of the site address the build was given', async () => {
  const saved = process.env.ZELFIRA_SITE_HOME_BUILD;
  try {
    process.env.ZELFIRA_SITE_HOME_BUILD = 'https://quiz.example.org:8443/apps/';
    const sandbox = {};
    vm.runInNewContext(await coreScript(), sandbox);
    assert.ok(sandbox.Core.CREDIT.endsWith(' · quiz.example.org'), sandbox.Core.CREDIT);
  } finally {
    if (saved === undefined) delete process.env.ZELFIRA_SITE_HOME_BUILD;
    else process.env.ZELFIRA_SITE_HOME_BUILD = saved;
  }
});

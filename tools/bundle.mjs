// Build-time tool: turns the sources under web/ into the texts the program holds.
//   node tools/bundle.mjs OUT_DIR
// writes OUT_DIR/core.js (the quiz core, global `Core`), OUT_DIR/base.js (the
// shared window script, global `Base`, headed by the token line) and the three
// page templates, each with its own style sheets and scripts put inline, so that
// every page the process serves is one self-contained document. A file whose
// text is unchanged is not written again, which keeps the rebuild short.
import { build } from "esbuild";
import { mkdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const WEB = join(ROOT, "web");
const CORE_ENTRY = join(WEB, "core", "core.js");
const BASE_ENTRY = join(WEB, "shell", "base.js");
const TOKEN_LINE = 'var TOKEN = "__TOKEN__";';
const PAGES = ["editor", "game", "kit"];

const COMMON = { bundle: true, write: false, format: "iife", charset: "utf8", target: "es2022", legalComments: "none",
  absWorkingDir: ROOT };

// Minifiers' hints are of no use on a page, and their "__" would read as a placeholder left unfilled.
const HINT = /\/\* @__PURE__ \*\/ /g;

// The maker's site home address fixed at build time: the build passes its setting.
function siteHome() {
  return process.env.ZELFIRA_SITE_HOME_BUILD || "https://velmora.co.il/";
}

async function bundle(entry, options) {
  const define = { ZELFIRA_SITE_HOME: JSON.stringify(siteHome()) };
  const out = await build({ ...COMMON, define, entryPoints: [entry], ...options });
  return out.outputFiles[0].text.replace(HINT, "");
}

// A module and its imports as one classic script that defines the global `name`:
// a function run once that returns a plain object of the module's exports.
async function globalScript(entry, name) {
  const text = await bundle(entry, { format: "esm" });
  const tail = text.match(/\nexport \{([^}]*)\};\n$/);
  if (!tail) throw new Error(entry + ": the bundle does not end in one export list");
  const members = tail[1].split(",").map((m) => m.trim()).filter(Boolean)
    .map((m) => m.split(/\s+as\s+/)).map(([local, as]) => (as && as !== local ? as + ": " + local : local));
  return "var " + name + " = (() => {\n\"use strict\";\n" + text.slice(0, tail.index + 1) +
    "return { " + members.join(", ") + " };\n})();\n";
}

// Page scripts import the core and the shared window script as modules, which
// names what they use; on the page both are already there as globals, so the
// page's bundle takes their members from those globals instead of holding a
// second copy.
const GLOBALS = new Map([[relative(ROOT, CORE_ENTRY), "Core"], [relative(ROOT, BASE_ENTRY), "Base"]]);

async function exportNames(entry) {
  const out = await build({ ...COMMON, entryPoints: [entry], format: "esm", metafile: true });
  return Object.values(out.metafile.outputs)[0].exports;
}

const useGlobals = {
  name: "page-globals",
  setup(build) {
    build.onResolve({ filter: /\.js$/ }, (args) => {
      const path = relative(ROOT, resolve(args.resolveDir, args.path));
      return GLOBALS.has(path) ? { path, namespace: "page-global" } : undefined;
    });
    build.onLoad({ filter: /.*/, namespace: "page-global" }, async (args) => ({
      contents: "export const { " + (await exportNames(join(ROOT, args.path))).join(", ") + " } = globalThis." + GLOBALS.get(args.path) + ";",
      loader: "js",
    }));
  },
};

export function coreScript() {
  return globalScript(CORE_ENTRY, "Core");
}

export async function baseScript() {
  return TOKEN_LINE + "\n" + await globalScript(BASE_ENTRY, "Base");
}

// A page template with every <link rel="stylesheet" href="..."> and
// <script src="..."></script> naming a file beside it replaced by that file's
// text (scripts bundled). Nothing else in the template changes.
export async function pageTemplate(page) {
  const dir = join(WEB, page);
  let text = readFileSync(join(dir, page + ".html"), "utf8").replace(/<link rel="stylesheet" href="([\w.-]+\.css)">/g,
    (_, file) => "<style>\n" + readFileSync(join(dir, file), "utf8").trimEnd() + "\n</style>");
  for (const [tag, file] of [...text.matchAll(/<script src="([\w.-]+\.js)"><\/script>/g)]) {
    const script = await bundle(join(dir, file), { plugins: [useGlobals] });
    text = text.replace(tag, () => "<script>\n" + script.trimEnd() + "\n</script>");
  }
  return text;
}

function writeIfChanged(path, text) {
  if (existsSync(path) && readFileSync(path, "utf8") === text) return;
  writeFileSync(path, text);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) {
    console.error("usage: node tools/bundle.mjs OUT_DIR");
    process.exit(2);
  }
  mkdirSync(out, { recursive: true });
  writeIfChanged(join(out, "core.js"), await coreScript());
  writeIfChanged(join(out, "base.js"), await baseScript());
  for (const page of PAGES) writeIfChanged(join(out, page + ".html"), await pageTemplate(page));
}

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

async function bundle(entry, options) {
  const out = await build({ ...COMMON, entryPoints: [entry], ...options });
  return out.outputFiles[0].text;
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
  return bundle(CORE_ENTRY, { globalName: "Core" });
}

export function baseScript() {
  return bundle(BASE_ENTRY, { globalName: "Base", banner: { js: TOKEN_LINE } });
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

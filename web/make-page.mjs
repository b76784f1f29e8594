// Builds palindrome.html, one file that needs nothing beside it: the page
// template with its style and script, the program's JavaScript (as text,
// from which the page makes its worker), its C++ source for the page's
// source view, and the notices, written into it.
//
//   node make-page.mjs --program palindrome.js --source palindrome.cpp
//                      --licence LICENSE --version 1.0.0 --out palindrome.html
//
// Its notices are the program's licence and THIRD-PARTY-NOTICES beside this
// script (the runtime the compiled program holds).

import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const here = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    program: { type: "string" },
    source: { type: "string" },
    licence: { type: "string" },
    version: { type: "string", default: "" },
    out: { type: "string" },
  },
});
for (const name of ["program", "source", "licence", "out"]) {
  if (!options[name]) {
    console.error(`make-page: --${name} is missing`);
    process.exit(2);
  }
}

const read = (path) => readFileSync(path, "utf8");
// Inlined text must not close its element early, nor open an HTML comment
// inside a script, which changes how the browser finds the element's end.
function inline(name, text, closing) {
  const lower = text.toLowerCase();
  if (lower.includes(closing) || (closing === "</script" && lower.includes("<!--"))) {
    throw new Error(`${name} holds "${closing}" or "<!--" and cannot be inlined as it is`);
  }
  return text;
}

// The program goes in as a string literal; escaping "<" keeps any markup
// in it from meaning anything to the HTML parser.
const program = JSON.stringify(read(options.program))
  .replace(/</g, "\\u003c")
  .replace(/\u2028/g, "\\u2028")
  .replace(/\u2029/g, "\\u2029");

// The source as the text of the page's <code>, a line to an element, which
// numbers it.
const escaped = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const source = read(options.source)
  .split(/(?<=\n)/)
  .map((line) => `<span class="zeile">${escaped(line)}</span>`)
  .join("");

// Notices go into an HTML comment, word for word: nothing in them may end it.
function notice(name, text) {
  if (text.includes("--")) {
    throw new Error(`${name} holds "--", which an HTML comment cannot`);
  }
  return text.trim();
}

const parts = {
  VERSION: options.version,
  LICENSE: notice("the licence", read(options.licence)),
  NOTICES: notice("THIRD-PARTY-NOTICES", read(join(here, "THIRD-PARTY-NOTICES"))),
  PAGE_CSS: inline("page.css", read(join(here, "page.css")), "</style"),
  SOURCE: source,
  PROGRAM: program,
  PAGE_JS: inline("page.js", read(join(here, "page.js")), "</script"),
};

const page = read(join(here, "page.html")).replace(/@([A-Z_]+)@/g, (whole, name) => {
  if (!(name in parts)) {
    throw new Error(`page.html names an unknown part ${whole}`);
  }
  return parts[name];
});

// Written whole or not at all: a half-written page must not pass for built.
const partial = options.out + ".part";
writeFileSync(partial, page);
renameSync(partial, options.out);

// Builds palindrome.html, one file that needs nothing beside it: the page
// template filled with its style and scripts, the head's and the page's
// (as esbuild joined and minified them), the program's JavaScript (as text, which only the
// page's worker parses) with its map (program-map.py), the source view
// that highlight.py made, the learners' guide (guide.mjs), the licence
// and notices, and the icon.  Every input is named on the command line
// (web/CMakeLists.txt, which lists them once):
//
//   node make-page.mjs --template page.html --style page.min.css
//        --head-script head.min.js --script page.min.js --icon icon.png --program palindrome.min.js
//        --map program-map.json --source-view palindrome.cpp.json
//        --source-name src/palindrome.cpp --guide LIESMICH
//        --guide-leaves-out TITLE... --licence LICENSE --notices NOTICES
//        --version 1.0.0 --out palindrome.html

import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { parseArgs } from "node:util";

import { escaped, guide } from "./guide.mjs";

const inputs = ["template", "style", "head-script", "script", "icon", "program", "map", "source-view", "source-name",
  "guide", "guide-leaves-out", "licence", "notices", "version", "out"];
// The guide may leave out several sections, each named once.
const { values: options } = parseArgs({
  options: Object.fromEntries(inputs.map((name) => [name, { type: "string", multiple: name === "guide-leaves-out" }])),
});
for (const name of inputs) {
  if (options[name] === undefined) {
    console.error(`make-page: --${name} is missing`);
    process.exit(2);
  }
}

const read = (path) => readFileSync(path, "utf8");

// Text inlined into a raw text element (a script, a style) must not close
// it early, nor open an HTML comment inside a script, which changes how
// the browser finds the element's end.
function inline(name, text, closing) {
  const lower = text.toLowerCase();
  if (lower.includes(closing) || (closing === "</script" && lower.includes("<!--"))) {
    throw new Error(`${name} holds "${closing}" or "<!--" and cannot be inlined as it is`);
  }
  return text;
}

// The program goes into the page as the text of a script element that the
// browser does not run (only the worker parses it), read back as it is:
// the HTML parser would turn a carriage return into a line feed and a NUL
// into U+FFFD.
function unrun(name, text) {
  if (/[\r\0]/.test(text)) {
    throw new Error(`${name} holds a carriage return or NUL, which the page's text would not keep`);
  }
  return inline(name, text, "</script");
}

// Notices go into an HTML comment, word for word: nothing in them may end it.
function notice(name, text) {
  if (text.includes("--")) {
    throw new Error(`${name} holds "--", which an HTML comment cannot`);
  }
  return text.trim();
}

const sourceView = JSON.parse(read(options["source-view"]));
const parts = {
  VERSION: options.version,
  ICON: "data:image/png;base64," + readFileSync(options.icon).toString("base64"),
  LICENSE: notice("the licence", read(options.licence)),
  NOTICES: notice("the notices", read(options.notices)),
  PAGE_CSS: inline("the page's style", read(options.style), "</style"),
  SOURCE_NAME: escaped(options["source-name"]),
  SOURCE: sourceView.view,
  GUIDE: guide(read(options.guide), options["guide-leaves-out"]),
  PROGRAM: unrun("the program", read(options.program)),
  MAP: inline("the program's map", read(options.map), "</script"),
  HEAD_JS: inline("the head's script", read(options["head-script"]), "</script"),
  PAGE_JS: inline("the page's script", read(options.script), "</script"),
};

const page = read(options.template).replace(/@([A-Z_]+)@/g, (whole, name) => {
  if (!(name in parts)) {
    throw new Error(`the template names an unknown part ${whole}`);
  }
  return parts[name];
});

// Written whole or not at all: a half-written page must not pass for built.
const partial = options.out + ".part";
writeFileSync(partial, page);
renameSync(partial, options.out);

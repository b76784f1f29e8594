// Builds palindrome.html, one file that needs nothing beside it: the page
// template with its style and script, the program's JavaScript (as text,
// from which the page makes its worker) with the index of each of the
// program's own functions, its C++ source for the page's source view in
// the colours highlight.py gave it, the learners' guide, the licence and
// notices, and its icon, all written into it.  Every input is named on the
// command line (web/CMakeLists.txt, which lists them once):
//
//   node make-page.mjs --template page.html --style page.css --script page.js
//        --icon icon.png --program palindrome.js --symbols palindrome.js.symbols
//        --source palindrome.cpp --source-name src/palindrome.cpp
//        --tokens palindrome.cpp.json --guide LIESMICH
//        --licence LICENSE --notices NOTICES --version 1.0.0
//        --out palindrome.html

import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { parseArgs } from "node:util";

const inputs = ["template", "style", "script", "icon", "program", "symbols", "source", "source-name",
  "tokens", "guide", "licence", "notices", "version", "out"];
const { values: options } = parseArgs({
  options: Object.fromEntries(inputs.map((name) => [name, { type: "string" }])),
});
for (const name of inputs) {
  if (options[name] === undefined) {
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

// A value for a script: escaping "<" keeps any markup in it from meaning
// anything to the HTML parser.
const scriptValue = (value) => JSON.stringify(value)
  .replace(/</g, "\\u003c")
  .replace(/\u2028/g, "\\u2028")
  .replace(/\u2029/g, "\\u2029");

const source = read(options.source);

// The program's own functions: those defined at the start of a line of its
// source, each with the lines from its head to its closing brace.
const sourceLines = source.split(/(?<=\n)/);
const functions = new Map();
sourceLines.forEach((line, at) => {
  const head = /^[A-Za-z_][\w:<>]*[\s*&]+(?:[\w:<>]+[\s*&]+)*(\w+)\([^;]*$/.exec(line);
  if (head) {
    const end = sourceLines.findIndex((other, below) => below > at && other.startsWith("}"));
    functions.set(head[1], { first: at, last: end });
  }
});

// Their index in the WebAssembly module, from the linker's symbol map
// ("index:name", with blanks and parentheses escaped as \XX).  A function
// the optimizer folded into its caller has none: the page then marks the
// caller.  main's body is __original_main where main takes no arguments.
const indices = {};
for (const entry of read(options.symbols).split("\n")) {
  const colon = entry.indexOf(":");
  const name = entry.slice(colon + 1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  const own = /^(?:\(anonymous namespace\)::)?(\w+)\(/.exec(name);
  const found = name === "__original_main" || name === "main" ? "main" : own && own[1];
  if (found && functions.has(found)) {
    indices[entry.slice(0, colon)] = found;
  }
}
// The source as the text of the page's <code>, a line to an element with
// its own line break, which numbers it and names the function it belongs
// to; a line that wraps goes on below its own indent.  Each token keeps its colour, a token of
// several lines (a comment) on each of them.
const escaped = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const coloured = [[]];
for (const [kind, text] of JSON.parse(read(options.tokens))) {
  for (const piece of text.split(/(?<=\n)/)) {
    coloured[coloured.length - 1].push(kind ? `<span class="${kind}">${escaped(piece)}</span>` : escaped(piece));
    if (piece.endsWith("\n")) {
      coloured.push([]);
    }
  }
}
if (coloured.length !== sourceLines.length + 1) {
  throw new Error("the tokens do not make up the source's lines");
}
const inFunction = (at) => [...functions].find(([, lines]) => lines.first <= at && at <= lines.last);
const sourceView = sourceLines
  .map((line, at) => {
    const indent = /^ */.exec(line)[0].length;
    const owner = inFunction(at);
    const belongs = owner ? ` data-funktion="${owner[0]}"` : "";
    return `<span class="zeile"${belongs} style="--einzug:${indent}ch">${coloured[at].join("")}</span>`;
  })
  .join("");

// The learners' guide, from their text: its sections, but those about the
// downloads alone, as headings, paragraphs, numbered steps and lists of
// "Label:  text".
const DOWNLOADS_ONLY = ["So startest du es"];
function guide(text) {
  const lines = text.split("\n");
  const sections = [{ title: null, lines: [] }];
  lines.forEach((line, at) => {
    const rule = lines[at + 1] || "";
    if (line !== "" && /^[-=]+$/.test(rule) && rule.length === line.length) {
      sections.push({ title: rule[0] === "-" ? line : null, lines: [] });
    } else if (!/^[-=]+$/.test(line) || (lines[at - 1] || "").length !== line.length) {
      sections[sections.length - 1].lines.push(line);
    }
  });
  for (const title of DOWNLOADS_ONLY) {
    if (!sections.some((section) => section.title === title)) {
      throw new Error(`the guide has no section "${title}" to leave out`);
    }
  }
  const joined = (parts) => escaped(parts.map((part) => part.trim()).join(" "));
  const block = (paragraph) => {
    const item = /^(\d+)\. /;
    const label = /^([A-Z][\w ]*:)\s+(\S.*)$/;
    const entries = (starts) => paragraph.reduce((all, line) => {
      if (starts(line)) {
        all.push([line]);
      } else {
        all[all.length - 1].push(line);
      }
      return all;
    }, []);
    if (item.test(paragraph[0])) {
      const items = entries((line) => item.test(line)).map((entry) => `<li>${joined([entry[0].replace(item, ""), ...entry.slice(1)])}</li>`);
      return `<ol>${items.join("")}</ol>`;
    }
    // A list of labels: two at least, each at a line's start, what follows
    // a label indented below it.
    if (label.test(paragraph[0]) && paragraph.filter((line) => label.test(line)).length >= 2 &&
        paragraph.every((line) => label.test(line) || /^\s/.test(line))) {
      const items = entries((line) => label.test(line)).map((entry) => {
        const [, term, first] = label.exec(entry[0]);
        return `<dt>${escaped(term)}</dt><dd>${joined([first, ...entry.slice(1)])}</dd>`;
      });
      return `<dl>${items.join("")}</dl>`;
    }
    return `<p>${joined(paragraph)}</p>`;
  };
  return sections
    .filter((section) => !DOWNLOADS_ONLY.includes(section.title))
    .map((section) => {
      const paragraphs = section.lines.join("\n").split(/\n\s*\n/)
        .map((part) => part.replace(/^\n+|\n+$/g, ""))
        .filter((part) => part.trim() !== "")
        .map((part) => part.split("\n"));
      const heading = section.title ? `<h3>${escaped(section.title)}</h3>` : "";
      return `<section>${heading}${paragraphs.map(block).join("")}</section>`;
    })
    .join("\n");
}

// Notices go into an HTML comment, word for word: nothing in them may end it.
function notice(name, text) {
  if (text.includes("--")) {
    throw new Error(`${name} holds "--", which an HTML comment cannot`);
  }
  return text.trim();
}

const parts = {
  VERSION: options.version,
  ICON: "data:image/png;base64," + readFileSync(options.icon).toString("base64"),
  LICENSE: notice("the licence", read(options.licence)),
  NOTICES: notice("the notices", read(options.notices)),
  PAGE_CSS: inline("the page's style", read(options.style), "</style"),
  SOURCE_NAME: escaped(options["source-name"]),
  SOURCE: sourceView,
  GUIDE: guide(read(options.guide)),
  PROGRAM: scriptValue(read(options.program)),
  FUNCTIONS: scriptValue(indices),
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

// The learners' guide for the page, from their plain text (LIESMICH): its
// sections but those left out, as headings, paragraphs, numbered steps and
// lists of "Label:  text".  The text stays plain, to be read as it is in
// the downloads; this reads what its layout means.
//
//   A title underlined with "=" (the document's own, not shown), a section
//   heading underlined with "-", paragraphs between blank lines, steps
//   "1. ...", and labels at a line's start whose text goes on indented.

export const escaped = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const STEP = /^(\d+)\. /;
// A label stands at a line's start, ends in a colon and is followed by
// two blanks at least.
const LABEL = /^([^\s:][^:]*:)\s{2,}(\S.*)$/;

// The text's sections: a title (null before the first heading, or under
// the document's title) and their lines.
function sections(text) {
  const lines = text.split("\n");
  const found = [{ title: null, lines: [] }];
  lines.forEach((line, at) => {
    const rule = lines[at + 1] || "";
    const underlined = line !== "" && /^[-=]+$/.test(rule) && rule.length === line.length;
    const isRule = /^[-=]+$/.test(line) && (lines[at - 1] || "").length === line.length;
    if (underlined) {
      found.push({ title: rule[0] === "-" ? line : null, lines: [] });
    } else if (!isRule) {
      found[found.length - 1].lines.push(line);
    }
  });
  return found;
}

// A paragraph's lines, each entry's lines together: a new entry at each
// line that starts one.
function entries(lines, starts) {
  return lines.reduce((all, line) => {
    if (starts(line) || all.length === 0) {
      all.push([line]);
    } else {
      all[all.length - 1].push(line);
    }
    return all;
  }, []);
}

const joined = (parts) => escaped(parts.map((part) => part.trim()).join(" "));

function block(lines) {
  if (STEP.test(lines[0])) {
    const items = entries(lines, (line) => STEP.test(line))
      .map(([first, ...rest]) => `<li>${joined([first.replace(STEP, ""), ...rest])}</li>`);
    return `<ol>${items.join("")}</ol>`;
  }
  // A list of labels: two at least, each at a line's start, what follows a
  // label indented below it.
  const labels = lines.filter((line) => LABEL.test(line)).length;
  if (LABEL.test(lines[0]) && labels >= 2 && lines.every((line) => LABEL.test(line) || /^\s/.test(line))) {
    const items = entries(lines, (line) => LABEL.test(line)).map(([first, ...rest]) => {
      const [, term, text] = LABEL.exec(first);
      return `<dt>${escaped(term)}</dt><dd>${joined([text, ...rest])}</dd>`;
    });
    return `<dl>${items.join("")}</dl>`;
  }
  return `<p>${joined(lines)}</p>`;
}

// The guide's HTML, without the sections titled as in leftOut; each of
// them must be there to be left out, so that a renamed one is noticed.
export function guide(text, leftOut = []) {
  const all = sections(text);
  for (const title of leftOut) {
    if (!all.some((section) => section.title === title)) {
      throw new Error(`the guide has no section "${title}" to leave out`);
    }
  }
  return all
    .filter((section) => !leftOut.includes(section.title))
    .map((section) => {
      const paragraphs = section.lines.join("\n").split(/\n\s*\n/)
        .map((part) => part.replace(/^\n+|\n+$/g, ""))
        .filter((part) => part.trim() !== "")
        .map((part) => part.split("\n"));
      const heading = section.title ? `<h3>${escaped(section.title)}</h3>` : "";
      return heading || paragraphs.length > 0 ? `<section>${heading}${paragraphs.map(block).join("")}</section>` : "";
    })
    .filter((section) => section !== "")
    .join("\n");
}

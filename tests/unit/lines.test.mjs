// How text of several lines is taken, and what a line sent means.
import assert from "node:assert/strict";
import { test } from "node:test";

import { CTRL_Z, insertLines, interrupted, leaving } from "../../web/page/lines.js";

// The field's value, its selection, the text put over it, and the lines
// sent with what stays in the field (| is the caret).
const PASTES = {
  "line feeds": ["", 0, 0, "4\nj\n3", ["4", "j"], "3|"],
  "CR LF, as copied on Windows": ["", 0, 0, "4\r\nj\r\n3", ["4", "j"], "3|"],
  "lone CRs, as some programs copy": ["", 0, 0, "4\rj\r3", ["4", "j"], "3|"],
  "a mix of all three, and empty lines": ["", 0, 0, "1\r\n\r2\n\n3", ["1", "", "2", ""], "3|"],
  "a text ending in a line end": ["", 0, 0, "4\nj\n", ["4", "j"], "|"],
  "into the middle of a line": ["43", 1, 1, "\nj\n", ["4", "j"], "|3"],
  "into the middle, with text after the last break": ["43", 1, 1, "\nj\n2", ["4", "j"], "2|3"],
  "over a selection": ["4xx3", 1, 3, "\nj\n", ["4", "j"], "|3"],
};

for (const [name, [value, start, end, text, lines, field]] of Object.entries(PASTES)) {
  test(`a paste of several lines: ${name}`, () => {
    const inserted = insertLines(value, start, end, text);
    assert.deepEqual(inserted.lines, lines);
    assert.equal(inserted.rest.slice(0, inserted.caret) + "|" + inserted.rest.slice(inserted.caret), field);
  });
}

// A line, its ending, and what the console shows, what the program gets
// and whether the input ends.
const LINES = {
  "a line with Enter": ["5", "\n", "5\n", "5\n", false],
  "a line with Ctrl-D": ["5", "", "5", "5", false],
  "an empty line": ["", "\n", "\n", "\n", false],
  "Ctrl-Z alone": [CTRL_Z, "\n", "^Z\n", "", true],
  "Ctrl-Z behind a length": ["5" + CTRL_Z, "\n", "5^Z\n", "5", true],
  "what follows a Ctrl-Z is dropped": ["5" + CTRL_Z + "j", "\n", "5^Z\n", "5", true],
  "Ctrl-Z then Ctrl-D": ["5" + CTRL_Z, "", "5^Z\n", "5", true],
};

for (const [name, [line, ending, shown, text, ends]] of Object.entries(LINES)) {
  test(`a line leaving the field: ${name}`, () => {
    assert.deepEqual(leaving(line, ending), { shown, text, ends });
  });
}

// A line cut short by Ctrl-C, and what the console shows of it, as a
// terminal echoes it.
const INTERRUPTED = {
  "an empty line": ["", "^C"],
  "a line being typed": ["12", "12^C"],
  "a Ctrl-Z, shown as a terminal shows it": ["5" + CTRL_Z + "j" + CTRL_Z, "5^Zj^Z^C"],
};

for (const [name, [line, shown]] of Object.entries(INTERRUPTED)) {
  test(`a line cut short by Ctrl-C: ${name}`, () => {
    assert.equal(interrupted(line), shown);
  });
}

// The history's rules, as Up and Down meet them.
import assert from "node:assert/strict";
import { test } from "node:test";

import { createHistory } from "../../web/page/history.js";

const UP = -1;
const DOWN = 1;

// Lines sent, then the field's text and the keys pressed, and what the
// field then shows.
const CASES = {
  "Up brings back the last line": [["3", "j"], "", [UP], "j"],
  "Up goes on to older lines": [["3", "j"], "", [UP, UP], "3"],
  "Up stops at the oldest": [["3", "j"], "", [UP, UP, UP], "3"],
  "no empty lines": [["3", ""], "", [UP, UP], "3"],
  "no line twice in a row": [["3", "j", "j"], "", [UP, UP], "3"],
  "a line sent again after another is kept again": [["3", "j", "3"], "", [UP, UP], "j"],
  "Down returns to the line being typed": [["3", "j"], "4", [UP, UP, DOWN, DOWN], "4"],
  "Down stops at the line being typed": [["3", "j"], "4", [UP, DOWN, DOWN], "4"],
  "Down alone does nothing": [["3"], "4", [DOWN], "4"],
  "nothing sent, nothing to recall": [[], "4", [UP], "4"],
};

for (const [name, [sent, typing, keys, shown]] of Object.entries(CASES)) {
  test(name, () => {
    const history = createHistory();
    sent.forEach((line) => history.add(line));
    let field = typing;
    for (const step of keys) {
      const recalled = history.recall(step, field);
      if (recalled !== null) {
        field = recalled;
      }
    }
    assert.equal(field, shown);
  });
}

test("a line sent starts the recall anew, from the newest", () => {
  const history = createHistory();
  ["1", "2", "3"].forEach((line) => history.add(line));
  assert.equal(history.recall(UP, ""), "3");
  assert.equal(history.recall(UP, "3"), "2");
  history.add("2");
  assert.equal(history.recall(UP, ""), "2");
  assert.equal(history.recall(UP, "2"), "3");
});

test("a new start keeps the lines but forgets the draft", () => {
  const history = createHistory();
  history.add("5");
  assert.equal(history.recall(UP, "draft"), "5");
  history.restart();
  assert.equal(history.recall(DOWN, ""), null);
  assert.equal(history.recall(UP, ""), "5");
  assert.equal(history.recall(DOWN, "5"), "");
});

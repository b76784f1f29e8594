// What the strip says the program draws, in words a learner understands.
import assert from "node:assert/strict";
import { test } from "node:test";

import { drawing } from "../../web/page/strip.js";

const LINES = { first: 110, again: 112 };
const TABLE = [4, 7, 7, 0];

// What the program draws, and what the strip says of it.
const DRAWS = {
  "nothing": [{ table: TABLE, slot: 0, draws: 0, again: false }, ""],
  "a slot, first": [{ table: TABLE, slot: 3, draws: 1, again: false }, "Platz 3: ziehen (Zeile 110)"],
  "a slot again, as the one before it": [{ table: TABLE, slot: 3, draws: 1, again: true },
    "Platz 3: 7 wie Platz 2 – noch einmal ziehen (Zeile 112)"],
  "a slot again, the third time in a second": [{ table: TABLE, slot: 3, draws: 3, again: true },
    "Platz 3: 7 wie Platz 2 – noch einmal ziehen (Zeile 112), zum 3. Mal in dieser Sekunde"],
};

for (const [name, [view, said]] of Object.entries(DRAWS)) {
  test(name, () => {
    assert.equal(drawing(view, 1, LINES), said);
  });
}

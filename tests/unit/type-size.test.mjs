// The steps of A- and A+.
import assert from "node:assert/strict";
import { test } from "node:test";

import { SCALES, stepped } from "../../web/page/type-size.js";

// A scale, a step, and the scale then.
const STEPS = {
  "A+ from the browser's own size": [1, 1, 1.25],
  "A- from the browser's own size": [1, -1, 0.875],
  "A+ stops at the largest": [SCALES[SCALES.length - 1], 1, SCALES[SCALES.length - 1]],
  "A- stops at the smallest": [SCALES[0], -1, SCALES[0]],
};

for (const [name, [scale, step, then]] of Object.entries(STEPS)) {
  test(name, () => {
    assert.equal(stepped(scale, step), then);
  });
}

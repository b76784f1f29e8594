// The slider through the run: every step kept can be looked at, and its
// end is now, a place of its own where now is no step yet.
import assert from "node:assert/strict";
import { test } from "node:test";

import { range } from "../../web/page/timeline.js";

// The oldest step kept, the newest, whether the program stands at a clock
// read not yet answered, and the slider's range.
const RANGES = {
  "at a read of input, the newest step": [1, 4, false, { min: 1, max: 4 }],
  "held at a clock read, after the newest step": [1, 4, true, { min: 1, max: 5 }],
  "a long run, its oldest steps dropped": [51, 350, true, { min: 51, max: 351 }],
  "one step, nothing to go back to": [1, 1, false, { min: 1, max: 1 }],
};

for (const [name, [first, total, reading, expected]] of Object.entries(RANGES)) {
  test(name, () => {
    const got = range(first, total, reading);
    assert.deepEqual(got, expected);
    // Each step kept stands on the slider before its end, or is its end.
    for (let number = first; number <= total; number++) {
      assert.ok(number >= got.min && (number < got.max || (!reading && number === got.max)), `step ${number}`);
    }
  });
}

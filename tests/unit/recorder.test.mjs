// The run's steps as the page records them: what the program draws at
// each, the half its build fills, the slot that changed last, the bound
// on their number and memory, and a new run's clean start.
import assert from "node:assert/strict";
import { test } from "node:test";

import { createRecorder, halfOf } from "../../web/page/recorder.js";

// A program's map as far as the recorder reads it: a table of four slots
// from slot 1, and a builder that seeds on line 7, draws on line 10 and
// draws again on line 12.
const MAP = {
  table: { name: "t", first: 1, slots: 5 },
  drawing: { function: "build", draws: "draw", seed: 7, first: 10, again: 12 },
};
const at = (line) => [{ name: "main", lines: [20] }, { name: "build", lines: [line] }, { name: "draw", lines: [3] }];
const READ = [{ name: "main", lines: [21] }, { name: "ask", lines: [30] }];

// A step: a clock read at a line of the builder, or a read of input
// (line null), with the table (slot 0 first) and the second.
function step(line, table, second, written = 0, length = 8) {
  return { clock: line !== null, chain: line === null ? READ : at(line), table, length, second, written };
}

// A build of length 8 (a half of 4): the seed, slot 1 drawn, slot 2 drawn
// as slot 1 and drawn again twice in one second and once in the next,
// then slot 3.  Each step, and what the recorder tells of it: the slot
// drawn, how often in its second, whether again, the half, and the slot
// that changed last.
const BUILD = [
  [step(null, [0, 0, 0, 0, 0], null, 0), { slot: 0, draws: 0, again: false, half: null, changed: 0 }],
  [step(null, [0, 0, 0, 0, 0], 99, 40), { slot: 0, draws: 0, again: false, half: null, changed: 0 }],
  [step(7, [0, 0, 0, 0, 0], 100, 45), { slot: 0, draws: 0, again: false, half: 4, changed: 0 }],
  [step(10, [0, 0, 0, 0, 0], 100, 45), { slot: 1, draws: 1, again: false, half: 4, changed: 0 }],
  [step(10, [0, 6, 0, 0, 0], 100, 45), { slot: 2, draws: 1, again: false, half: 4, changed: 1 }],
  [step(12, [0, 6, 6, 0, 0], 100, 45), { slot: 2, draws: 2, again: true, half: 4, changed: 2 }],
  [step(12, [0, 6, 6, 0, 0], 100, 45), { slot: 2, draws: 3, again: true, half: 4, changed: 2 }],
  [step(12, [0, 6, 6, 0, 0], 101, 45), { slot: 2, draws: 1, again: true, half: 4, changed: 2 }],
  [step(10, [0, 6, 3, 0, 0], 101, 45), { slot: 3, draws: 1, again: false, half: 4, changed: 2 }],
];

test("each step of a build: the slot drawn, how often in its second, the half, the slot changed", () => {
  const recorder = createRecorder(MAP);
  for (const [recorded] of BUILD) {
    recorder.add(recorded);
  }
  assert.equal(recorder.total, BUILD.length);
  BUILD.forEach(([recorded, told], at) => {
    const kept = recorder.at(at + 1);
    assert.deepEqual({ slot: kept.slot, draws: kept.draws, again: kept.again, half: kept.half, changed: kept.changed },
      told, `step ${at + 1}`);
    // What the worker told, as it told it, from the first slot on.
    assert.deepEqual([...kept.table], recorded.table.slice(1));
    assert.deepEqual([kept.chain, kept.second, kept.written, kept.clock],
      [recorded.chain, recorded.second, recorded.written, recorded.clock]);
  });
  assert.deepEqual(recorder.steps().map(({ number }) => number), BUILD.map((_, at) => at + 1));
});

test("where the program stands now: the draw it is about to make, after the last step", () => {
  const recorder = createRecorder(MAP);
  for (const [recorded] of BUILD.slice(0, 6)) {
    recorder.add(recorded);
  }
  // Held at another draw of slot 2, in the second of the last read.
  assert.deepEqual(recorder.live({ chain: at(12), table: [0, 6, 6, 0, 0], length: 8, second: 100 }),
    { chain: at(12), table: [6, 6, 0, 0], second: 100, slot: 2, draws: 3, again: true, half: 4, changed: 2 });
  // Held at the first draw of slot 3.
  assert.equal(recorder.live({ chain: at(10), table: [0, 6, 3, 0, 0], length: 8, second: 101 }).slot, 3);
});

// Lengths, and the half the program builds of each.
const HALVES = [[-4, -2], [-3, -2], [-1, -1], [0, 0], [1, 0], [2, 1], [3, 1], [4, 2], [42, 21], [43, 21]];

for (const [length, half] of HALVES) {
  test(`the half of a length of ${length} is ${half}`, () => {
    assert.equal(halfOf(length), half);
  });
}

test("a run keeps its newest steps alone, by their numbers, in bounded memory", () => {
  const cap = 300;
  const recorder = createRecorder(MAP, cap);
  for (let second = 1; second <= cap; second++) {
    recorder.add(step(12, [0, 1, 2, 3, 4], second));
  }
  const full = recorder.bytes;
  // About 100 bytes a step.
  assert.ok(full <= cap * 120, `${full} bytes for ${cap} steps`);
  for (let second = cap + 1; second <= cap + 50; second++) {
    recorder.add(step(12, [0, 1, 2, 3, 4], second));
  }
  assert.equal(recorder.bytes, full);
  assert.deepEqual([recorder.first, recorder.total], [51, cap + 50]);
  assert.equal(recorder.at(50), null);
  assert.equal(recorder.at(51).second, 51);
  assert.equal(recorder.at(cap + 50).second, cap + 50);
  assert.equal(recorder.steps().length, cap);
});

test("a new run begins with nothing recorded", () => {
  const recorder = createRecorder(MAP);
  for (const [recorded] of BUILD) {
    recorder.add(recorded);
  }
  recorder.clear();
  assert.deepEqual([recorder.total, recorder.first, recorder.bytes, recorder.steps()], [0, 1, 0, []]);
  assert.equal(recorder.at(1), null);
  recorder.add(BUILD[2][0]);
  assert.deepEqual([recorder.total, recorder.at(1).second, recorder.at(1).half], [1, 100, 4]);
});

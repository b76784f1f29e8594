// Where the program stands, told from a stack and the guards' steps.
import assert from "node:assert/strict";
import { test } from "node:test";

import { chain, frames } from "../../web/program/where.js";

// One stack of three WebAssembly frames below two of JavaScript, as each
// engine writes it.
const STACKS = {
  chromium: "Error\n    at Object.mark (blob:x:1:2)\n    at _time (blob:x:3:4)\n"
    + "    at wasm://wasm/0012abcd:wasm-function[407]:0x5f1c\n"
    + "    at wasm://wasm/0012abcd:wasm-function[750]:0x6a20\n"
    + "    at wasm://wasm/0012abcd:wasm-function[711]:0x6001",
  firefox: "mark@blob:x:1:2\n_time@blob:x:3:4\n"
    + "@blob:x line 1 > WebAssembly.instantiate:wasm-function[407]:0x5f1c\n"
    + "@blob:x line 1 > WebAssembly.instantiate:wasm-function[750]:0x6a20\n"
    + "@blob:x line 1 > WebAssembly.instantiate:wasm-function[711]:0x6001",
  webkit: "mark@blob:x:1:2\n_time@blob:x:3:4\n407@<?>:wasm-function[407]\n"
    + "750@<?>:wasm-function[750]\n711@<?>:wasm-function[711]",
};

for (const [engine, stack] of Object.entries(STACKS)) {
  test(`the frames of ${engine}'s stack, innermost first`, () => {
    assert.deepEqual(frames(stack), [407, 750, 711]);
  });
}

// A small program: main (1) calls build (2), which calls draw (3) twice,
// from two blocks, and draw calls the clock (0); read (4) stands for a
// library function, dissolved (-2) where main calls it twice in one block;
// show stands for one of the program's own, dissolved (-1) into build
// beside a library's, and calls the library's write (5).
const MAP = {
  functions: { 1: "main", 2: "build", 3: "draw" },
  dissolved: { own: -1, library: -2 },
  guards: [
    ["main", [[2, 10], [5, 11]]],
    ["main", [[-2, 20], [-2, 21]]],
    ["build", [[3, 30]]],
    ["build", []],
    ["build", [[3, 32]]],
    ["draw", [[0, 40], [6, 41]]],
    ["build", [[-2, 50], [-1, 51]]],
  ],
};

// The stack (innermost first), the import called, the guards' steps, and
// what the page is told.
const CASES = {
  "each function on the line of its call to the one inside": [
    [3, 2, 1], 0, [1, 0, 2, 3, 4, 5, 0],
    [{ name: "main", lines: [10] }, { name: "build", lines: [32] }, { name: "draw", lines: [40] }]],
  "the block that began last, not the first": [
    [3, 2, 1], 0, [1, 0, 7, 3, 4, 8, 0],
    [{ name: "main", lines: [10] }, { name: "build", lines: [30] }, { name: "draw", lines: [40] }]],
  "a library's frames are no function of its own, and no call it makes": [
    [9, 3, 8, 2, 1], 0, [1, 0, 2, 3, 4, 5, 0],
    [{ name: "main", lines: [10] }, { name: "build", lines: [] }, { name: "draw", lines: [] }]],
  "a dissolved callee: its calls' lines, both where there are two": [
    [7, 1], null, [1, 2, 0, 0, 0, 0, 0],
    [{ name: "main", lines: [20, 21] }]],
  "a dissolved callee of the program's own before a library's": [
    [5, 2, 1], null, [1, 0, 0, 0, 0, 0, 2],
    [{ name: "main", lines: [10] }, { name: "build", lines: [51] }]],
  "a block that has not begun yet: no line": [
    [3, 2, 1], 0, [1, 0, 0, 0, 0, 0, 0],
    [{ name: "main", lines: [10] }, { name: "build", lines: [] }, { name: "draw", lines: [] }]],
  "no frames of its own: nothing": [[9, 8], 0, [1, 0, 2, 3, 4, 5, 0], []],
};

for (const [name, [indices, callee, steps, expected]] of Object.entries(CASES)) {
  test(name, () => {
    assert.deepEqual(chain(indices, callee, steps, MAP), expected);
  });
}

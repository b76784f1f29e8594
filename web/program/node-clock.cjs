// Preloaded into node (--require) by the tests, which fake the program's
// clock as libfaketime does for a native run: runs the program's own clock
// control (fake-clock.js), which the page runs with its ?clock=, with
// PALINDROME_CLOCK, "start,step"; unset, it leaves the real clock.  Under
// node the program's Module is its own module's, out of a preload's reach,
// so the control gets one of its own.
const { readFileSync } = require("node:fs");
const { join } = require("node:path");

const control = readFileSync(join(__dirname, "fake-clock.js"), "utf8");
new Function("Module", control)({ clock: process.env.PALINDROME_CLOCK });

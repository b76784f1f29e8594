// Preloaded into node (--require) to fake the program's clock for a run,
// as libfaketime does for a native one: runs the program's own clock
// control (web/clock.js), which the page runs with its ?clock=, with
// PALINDROME_CLOCK, "start,step".  Under node the program's Module is its
// own module's, out of a preload's reach, so the control gets one of its
// own.
const { readFileSync } = require("node:fs");
const { join } = require("node:path");

const control = readFileSync(join(__dirname, "..", "web", "clock.js"), "utf8");
new Function("Module", control)({ clock: process.env.PALINDROME_CLOCK });

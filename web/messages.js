// The messages between the page and the program's worker, each a {type}
// with what it carries: the one place that names them.  The page imports
// this module; the worker has it bundled as the global Messages.

// From the page to the program: what is typed, and the end of input, in
// the order they were given.
export const INPUT = "input"; // bytes: what was typed, in UTF-8
export const END = "end"; // the end of input (Ctrl-D, Ctrl-Z)
// Anhalten, Schritt and Weiter: the program's clock reads are held from
// the next on, one of them is let through, and they go on.
export const HOLD = "hold";
export const STEP = "step";
export const GO = "go";
// The tests' control of a faked clock (?clock=) that stands still: it moves
// on so many of its steps, or (Infinity) goes on stepping for good.
export const CLOCK = "clock";

// From the program to the page.
export const RUNNING = "running"; // its WebAssembly is up: a failure now is a crash
export const OUTPUT = "output"; // bytes it wrote to fd (1 or 2)
export const WAITING = "waiting"; // a read waits, having received that many messages of input
// Where it stands (its own functions with their lines, its table, the
// length it read, the second it read last, whether it stands at a clock
// read not yet answered, and whether that is held), and the reads and
// clock reads it has made since it last said so.
export const AT = "at";
export const EXIT = "exit"; // it ended with status

export const input = (bytes) => ({ type: INPUT, bytes });
export const end = () => ({ type: END });
export const hold = () => ({ type: HOLD });
export const step = () => ({ type: STEP });
export const go = () => ({ type: GO });
export const clock = (steps) => ({ type: CLOCK, steps });
export const running = () => ({ type: RUNNING });
export const output = (bytes, fd) => ({ type: OUTPUT, bytes, fd });
export const waiting = (received) => ({ type: WAITING, received });
export const at = (where, steps) => ({ type: AT, where, steps });
export const exit = (status) => ({ type: EXIT, status });

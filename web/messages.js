// The messages between the page and the program's worker, each a {type}
// with what it carries: the one place that names them.  The page imports
// this module; the worker has it bundled as the global Messages.

// From the page to the program: what is typed, and the end of input, in
// the order they were given.
export const INPUT = "input"; // bytes: what was typed, in UTF-8
export const END = "end"; // the end of input (Ctrl-D, Ctrl-Z)
// The tests' control of a faked clock (?clock=): it goes on for reads more.
export const CLOCK = "clock";

// From the program to the page.
export const RUNNING = "running"; // its WebAssembly is up: a failure now is a crash
export const OUTPUT = "output"; // bytes it wrote to fd (1 or 2)
export const WAITING = "waiting"; // a read waits, having received that many messages of input
export const AT = "at"; // where it stands: its own functions with their lines, its table, the second it read
export const EXIT = "exit"; // it ended with status

export const input = (bytes) => ({ type: INPUT, bytes });
export const end = () => ({ type: END });
export const clock = (reads) => ({ type: CLOCK, reads });
export const running = () => ({ type: RUNNING });
export const output = (bytes, fd) => ({ type: OUTPUT, bytes, fd });
export const waiting = (received) => ({ type: WAITING, received });
export const at = (chain, table, second) => ({ type: AT, chain, table, second });
export const exit = (status) => ({ type: EXIT, status });

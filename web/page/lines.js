// What the field's text means as input, apart from the field: the lines
// that text of several lines makes, what a line sent is, and what the
// console shows of one that Ctrl-C cut short.

// Ctrl-Z's place in the field until Enter: the end of input, as a Windows
// console reads it.
export const CTRL_Z = "\u241a";

// Text of several lines (a paste, a drop, a keyboard's insert) put over
// the selection from start to end of the field's value: the whole lines
// it makes, each to go as if typed with Enter, and what then stays in the
// field, with the caret behind the inserted text.  Every line end counts:
// LF, CR LF and a lone CR.
export function insertLines(value, start, end, text) {
  const lines = (value.slice(0, start) + text).split(/\r\n|\r|\n/);
  const last = lines.pop();
  return { lines, rest: last + value.slice(end), caret: last.length };
}

// A line leaving the field with its ending ("\n", or "" for Ctrl-D): what
// the console shows of it, the text the program gets, and whether the
// input ends after it.  A Ctrl-Z ends the input: what stands before it
// still counts, what follows it does not, and the console shows it as ^Z.
export function leaving(line, ending) {
  const ctrlZ = line.indexOf(CTRL_Z);
  if (ctrlZ < 0) {
    return { shown: line + ending, text: line + ending, ends: false };
  }
  return { shown: line.slice(0, ctrlZ) + "^Z\n", text: line.slice(0, ctrlZ), ends: true };
}

// What the console shows of a line that Ctrl-C cut short, as a terminal
// echoes it: the line as typed, a Ctrl-Z in it as ^Z, then ^C.
export function interrupted(line) {
  return line.split(CTRL_Z).join("^Z") + "^C";
}

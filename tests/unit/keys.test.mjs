// Where a key goes: the console's keys to the field from anywhere on the
// page, a control's own keys left to it, and what a selection or a closed
// field changes.
import assert from "node:assert/strict";
import { test } from "node:test";

import { decide } from "../../web/page/keys.js";

const key = (name, more = {}) => ({ key: name, code: "", keyCode: 0, isComposing: false, ctrlKey: false,
  altKey: false, metaKey: false, shiftKey: false, ...more });
const ctrl = (name, more = {}) => key(name, { ctrlKey: true, ...more });

// The key, where it was typed, whether text is selected and whether the
// field is open, and what becomes of it.
const OPEN = { selected: false, open: true };
const SELECTED = { selected: true, open: true };
const CLOSED = { selected: false, open: false };
const CASES = {
  // In the field, the browser edits the line, and its key press counts
  // as Enter.
  "a letter in the field": [key("j"), "field", OPEN, "own"],
  "Enter in the field": [key("Enter"), "field", OPEN, "own"],
  "Up in the field": [key("ArrowUp"), "field", OPEN, "up"],
  "Down in the field": [key("ArrowDown"), "field", OPEN, "down"],
  "Up once the field is closed": [key("ArrowUp"), "field", CLOSED, "none"],
  "Ctrl-D in the field": [ctrl("d"), "field", OPEN, "end"],
  "Ctrl-Z in the field, no undo": [ctrl("z"), "field", OPEN, "ctrl-z"],
  "Ctrl-Z once the field is closed": [ctrl("z"), "field", CLOSED, "none"],
  "Ctrl-C in the field": [ctrl("c"), "field", OPEN, "stop"],
  "Ctrl-C on a selection": [ctrl("c"), "field", SELECTED, "own"],
  "Ctrl-C once the field is closed": [ctrl("c"), "field", CLOSED, "own"],
  "Ctrl-C with Caps Lock": [ctrl("C", { code: "KeyC" }), "field", OPEN, "stop"],
  "Ctrl-C on a Russian layout": [ctrl("\u0441", { code: "KeyC" }), "field", OPEN, "stop"],
  "Ctrl and Dvorak's J, where QWERTY has C": [ctrl("j", { code: "KeyC" }), "field", OPEN, "own"],
  "Ctrl-Shift-C, the browser's": [ctrl("C", { code: "KeyC", shiftKey: true }), "field", OPEN, "own"],
  "Command-C on a Mac": [key("c", { code: "KeyC", metaKey: true }), "field", OPEN, "own"],
  "Ctrl-V pastes": [ctrl("v"), "field", OPEN, "own"],
  // On the page itself, after a selection or a click on the strip: the
  // console's keys reach the field, and the selection stays until then.
  "a letter on the page": [key("j"), "page", OPEN, "type"],
  "a letter on the page, with a selection": [key("j"), "page", SELECTED, "type"],
  "a capital on the page": [key("J", { shiftKey: true }), "page", OPEN, "type"],
  "Space on the page": [key(" "), "page", OPEN, "type"],
  "Enter on the page": [key("Enter"), "page", OPEN, "enter"],
  "Enter on the page once the field is closed": [key("Enter"), "page", CLOSED, "enter"],
  "Ctrl-C on the page": [ctrl("c"), "page", OPEN, "stop"],
  "Ctrl-C on the page, with a selection": [ctrl("c"), "page", SELECTED, "own"],
  "Ctrl-D on the page": [ctrl("d"), "page", OPEN, "end"],
  "Shift alone keeps a selection": [key("Shift", { shiftKey: true }), "page", SELECTED, "own"],
  "an arrow scrolls the page": [key("ArrowDown"), "page", OPEN, "own"],
  // On a button: Enter, Space and shortcuts are its own.
  "a digit on a button": [key("1"), "button", OPEN, "type"],
  "a character of AltGr on a button": [key("@", { ctrlKey: true, altKey: true }), "button", OPEN, "type"],
  "a character of a Mac's Option on a button": [key("@", { altKey: true }), "button", OPEN, "type"],
  "Enter on a button": [key("Enter"), "button", OPEN, "own"],
  "Space on a button": [key(" "), "button", OPEN, "own"],
  "Ctrl-C on a button": [ctrl("c"), "button", OPEN, "own"],
  "Ctrl-D on a button": [ctrl("d"), "button", OPEN, "own"],
  // In a panel, a reader's keys scroll it.
  "a letter in a panel": [key("5"), "panel", OPEN, "type"],
  "Space in a panel": [key(" "), "panel", OPEN, "own"],
  "Enter in a panel": [key("Enter"), "panel", OPEN, "enter"],
  // On the slider, its keys move it.
  "an arrow on the slider": [key("ArrowLeft"), "slider", OPEN, "own"],
  "Enter on the slider once the program has ended": [key("Enter"), "slider", CLOSED, "own"],
  "Home on the slider": [key("Home"), "slider", OPEN, "own"],
  "a letter on the slider": [key("n"), "slider", OPEN, "type"],
  // Escape closes the open panel from anywhere.
  "Escape on a button": [key("Escape"), "button", OPEN, "escape"],
  "Escape in the field": [key("Escape"), "field", CLOSED, "escape"],
  // An input method's keys are its own, and so is what names no key.
  "a key of code 229": [key("Unidentified", { keyCode: 229 }), "page", OPEN, "own"],
  "an arrow of Safari's input method": [key("ArrowUp", { keyCode: 229 }), "field", OPEN, "own"],
  "Escape while composing": [key("Escape", { isComposing: true }), "field", OPEN, "own"],
  "a key-down of autofill": [{ ...key(""), key: undefined }, "field", OPEN, "own"],
  // F8 and F9 hold the program and step it, as browsers' debuggers do,
  // from anywhere; with a modifier they are the browser's.
  "F8 in the field": [key("F8"), "field", OPEN, "pause"],
  "F8 on a button": [key("F8"), "button", OPEN, "pause"],
  "F9 on the slider": [key("F9"), "slider", OPEN, "step"],
  "Shift-F8": [key("F8", { shiftKey: true }), "field", OPEN, "own"],
  // Another text to type in keeps every key.
  "a letter in another text field": [key("j"), "text", OPEN, "own"],
};

for (const [name, [typed, place, state, action]] of Object.entries(CASES)) {
  test(name, () => {
    assert.equal(decide(typed, place, state), action);
  });
}

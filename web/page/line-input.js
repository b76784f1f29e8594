// The line being typed: a native text field behind the program's text,
// where the browser does all the editing, whatever the device types with
// (keys, an on-screen keyboard, dictation, handwriting or paste).  Every
// Enter a keyboard gives sends the field's line, once.  The console's other
// keys reach it as actions (act), from the page's one owner of the keys
// (keyboard.js): Ctrl-D and Ctrl-Z end the input as on a console, Ctrl-C
// stops the program, Up and Down recall the lines sent.  It talks to the
// program only through the callbacks it is given:
//   write(text)  shows a line sent in the console,
//   send(text)   gives the program what was typed,
//   end()        gives it the end of input,
//   interrupt()  stops the program, at Ctrl-C,
//   closed()     is told of an Enter while the field is closed,
//   changed()    is told that the field's text has changed.

import { createHistory } from "./history.js";
import { CTRL_Z, insertLines, interrupted, leaving } from "./lines.js";

export function createLineInput(field, { write, send, end, interrupt, closed, changed }) {
  const history = createHistory();

  // The field grows with its text, as a console's line does.
  function fit() {
    field.style.width = (field.value.length + 2) + "ch";
    changed();
  }

  function setField(text, caret = text.length) {
    field.value = text;
    field.setSelectionRange(caret, caret);
    fit();
  }

  // A line leaves the field for the console and the program, with its line
  // feed (ending) or without (Ctrl-D).
  function submit(line, ending) {
    history.add(line);
    const { shown, text, ends } = leaving(line, ending);
    write(shown);
    if (text !== "") {
      send(text);
    }
    if (ends) {
      end();
    }
  }

  // The field's line leaves it, with its ending.
  function submitField(ending) {
    const line = field.value;
    setField("");
    submit(line, ending);
  }

  function enter() {
    if (field.readOnly) {
      closed();
    } else {
      submitField("\n");
    }
  }

  // Ctrl-D: the line as it stands, without a line feed; on an empty line,
  // the end of input.
  function ctrlD() {
    if (field.value === "") {
      end();
    } else {
      submitField("");
    }
  }

  // Ctrl-C, with nothing selected to copy: the console shows the line
  // cut short with ^C; the line reaches neither the program nor the
  // history.
  function cutShort() {
    const line = field.value;
    setField("");
    write(interrupted(line));
    interrupt();
  }

  function insert(text) {
    const { lines, rest, caret } = insertLines(field.value, field.selectionStart, field.selectionEnd, text);
    for (const line of lines) {
      submit(line, "\n");
    }
    setField(rest, caret);
  }

  function recall(step) {
    const text = history.recall(step, field.value);
    if (text !== null) {
      setField(text);
    }
  }

  listen(field, { enter, insert, fit });

  // The console's keys, as keyboard.js decides them (keys.js).
  const actions = {
    enter,
    stop: cutShort,
    end: ctrlD,
    "ctrl-z": () => {
      field.setRangeText(CTRL_Z, field.selectionStart, field.selectionEnd, "end");
      fit();
    },
    up: () => recall(-1),
    down: () => recall(1),
  };

  return {
    // Takes lines for a program that has started, from an empty field.
    open() {
      field.readOnly = false;
      setField("");
      history.restart();
    },
    // Nothing typed now would reach a program: the field takes nothing but
    // Enter.
    close() {
      field.readOnly = true;
    },
    // Does one of the console's keys: "enter", "stop", "end", "ctrl-z",
    // "up" or "down".  Only Enter does anything once the field is closed.
    act(action) {
      if (action === "enter" || !field.readOnly) {
        actions[action]();
      }
    },
  };
}

// What the browser gives the field: Enter, in each way a device gives it,
// and text of several lines, which a single-line field would flatten.
function listen(field, { enter, insert, fit }) {
  // What counts as Enter, decided here: the key press of Enter, which
  // comes once for a press however the keyboard tells its key-downs (code
  // 13, or 229 from an on-screen keyboard's input method, or both), and
  // never for the Enter that only commits a composed word.  Handled so, it
  // submits no form, which a page embedded without the right to would
  // refuse.  An on-screen keyboard's action key (Go, Send) that gives no
  // key press submits the field's form, and that counts too.
  field.addEventListener("keypress", (event) => {
    if ((event.key === "Enter" || event.keyCode === 13) && !event.isComposing) {
      event.preventDefault();
      enter();
    }
  });
  field.form.addEventListener("submit", (event) => {
    event.preventDefault();
    enter();
  });

  field.addEventListener("input", fit);
  // Text of several lines goes in line by line; once the field is closed,
  // not at all.
  function several(event, text) {
    if (event.cancelable && /[\r\n]/.test(text)) {
      event.preventDefault();
      if (!field.readOnly) {
        insert(text);
      }
    }
  }
  field.addEventListener("paste", (event) => {
    several(event, event.clipboardData ? event.clipboardData.getData("text/plain") : "");
  });
  // What comes without a paste event: a line break that a keyboard or
  // dictation inserts as text, or dropped text of several lines.
  field.addEventListener("beforeinput", (event) => {
    several(event, event.data || (event.dataTransfer ? event.dataTransfer.getData("text/plain") : ""));
  });
}

// The page around the program: xterm.js shows what the program writes and
// does the line editing a console does; the program itself runs in a Web
// Worker, so that its busy wait for the clock never freezes the page.
// PROGRAM, the program's JavaScript as text, is set by the build.
"use strict";

(function () {
  const terminalBox = document.getElementById("terminal");
  const endNotice = document.getElementById("ende");
  const endText = document.getElementById("ende-text");
  const restartButton = document.getElementById("neustart");
  const errorBox = document.getElementById("fehler");

  // What the program wrote, byte for byte (as latin-1 strings), for anyone
  // who wants to look: tests read it instead of scraping the screen.
  const state = {
    stdout: "",
    stderr: "",
    status: null,
    errors: [],
    screen: screenLines,
    size: () => ({
      cols: term.cols,
      rows: term.rows,
      right: terminalBox.querySelector(".xterm-screen").getBoundingClientRect().right,
    }),
    selection: () => term.getSelection(),
    wrappedRows: () => {
      const buffer = term.buffer.active;
      let wrapped = 0;
      for (let y = 0; y < buffer.length; y++) {
        wrapped += buffer.getLine(y).isWrapped ? 1 : 0;
      }
      return wrapped;
    },
  };
  window.palindrome = state;

  // Errors are shown on the page itself: not every browser lets a driver
  // read the console.
  function showError(text) {
    state.errors.push(String(text));
    errorBox.hidden = false;
    errorBox.textContent = "Fehler: " + state.errors.join("\nFehler: ");
  }
  window.addEventListener("error", (event) => showError(event.message));
  window.addEventListener("unhandledrejection", (event) => showError(event.reason));

  const term = new Terminal({
    convertEol: true,
    cursorBlink: true,
    screenReaderMode: true,
    scrollback: 5000,
    fontSize: 16,
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(terminalBox);
  // The terminal fills its box; long lines wrap at its right edge.
  const refit = () => {
    try {
      fit.fit();
    } catch (error) {
      showError(error);
    }
  };
  refit();
  // Refitted after the observer's turn: resizing the terminal inside it
  // would make the browser report a loop.
  new ResizeObserver(() => requestAnimationFrame(refit)).observe(terminalBox);
  // A tap on a tablet must focus the terminal inside the tap itself, or the
  // on-screen keyboard does not come up.
  terminalBox.addEventListener("click", () => term.focus());
  terminalBox.addEventListener("touchend", () => term.focus());

  // The clock is only set when the address asks for it: a test's control.
  const clock = new URLSearchParams(location.search).get("clock");
  const workerSource = URL.createObjectURL(new Blob(
    [(clock === null ? "" : "var Module = " + JSON.stringify({ clock: clock }) + ";\n") + PROGRAM],
    { type: "text/javascript" }));

  let worker = null;
  let ended = false;
  // The line being typed: its characters and how many columns each echo took.
  let line = [];

  function latin1(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  }

  // The screen's text, a line of text where the terminal wrapped it onto
  // several rows, without the blanks at the ends of lines and of the screen.
  function screenLines() {
    const buffer = term.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; y++) {
      const row = buffer.getLine(y);
      const text = row.translateToString(false);
      if (row.isWrapped && lines.length > 0) {
        lines[lines.length - 1] += text;
      } else {
        lines.push(text);
      }
    }
    return lines.map((line) => line.replace(/ +$/, "")).join("\n").replace(/\n+$/, "");
  }

  const encoder = new TextEncoder();
  function send(text) {
    worker.postMessage({ input: encoder.encode(text) });
  }

  function start() {
    state.stdout = "";
    state.stderr = "";
    state.status = null;
    ended = false;
    line = [];
    endNotice.hidden = true;
    if (worker === null) {
      // Backspace may step back over a line that the echo wrapped.
      term.write("\x1b[?45h");
    } else {
      // The last run stays above the new one, as in a console: one Enter
      // too many must not take a palindrome off the screen.
      term.write("\r\n\r\n");
    }
    const current = new Worker(workerSource);
    worker = current;
    // At once: input posted before the handler exists would be lost.
    current.onmessage = (event) => {
      if (current !== worker) {
        return;
      }
      const message = event.data;
      if (message.output !== undefined) {
        const bytes = message.output;
        if (message.fd === 2) {
          state.stderr += latin1(bytes);
        } else {
          state.stdout += latin1(bytes);
        }
        term.write(bytes);
      } else if (message.exit !== undefined) {
        finish(message.exit);
      }
    };
    // A program that failed to start or crashed sends no exit status: the
    // page says so and offers a new start all the same.
    current.onerror = (event) => {
      event.preventDefault();
      if (current !== worker) {
        return;
      }
      showError(event.message || "das Programm ist abgestuerzt");
      showEnd("Das Programm ist abgebrochen.");
    };
    term.focus();
  }

  function finish(status) {
    state.status = status;
    showEnd(status === 0
      ? "Das Programm ist beendet."
      : "Das Programm ist mit dem Status " + status + " beendet.");
  }

  function showEnd(text) {
    worker.terminate();
    ended = true;
    endText.textContent = text;
    endNotice.hidden = false;
  }

  function restart() {
    if (worker !== null) {
      worker.terminate();
    }
    start();
  }

  // Takes the last character off the line; returns what wipes its echo.
  function eraseLast() {
    if (line.length === 0) {
      return "";
    }
    const width = line.pop().width;
    return "\b".repeat(width) + " ".repeat(width) + "\b".repeat(width);
  }

  function text() {
    return line.map((c) => c.char).join("");
  }

  // A console's line editing: the line is the page's until Enter sends it,
  // and it is sent whether or not the program is reading yet.
  function typed(data) {
    if (ended) {
      if (data.includes("\r")) {
        restart();
      }
      return;
    }
    // Arrow keys, function keys and the like: no line editing of that kind.
    if (data.length > 1 && data[0] === "\x1b") {
      return;
    }
    let echo = "";
    for (const char of data) {
      if (char === "\r" || char === "\n") {
        echo += "\r\n";
        const sub = text().indexOf("\x1a");
        if (sub >= 0) {
          // Ctrl-Z, then Enter: the end of input, as a Windows console
          // reads it; what stands before the Ctrl-Z still counts.
          if (sub > 0) {
            send(text().slice(0, sub));
          }
          worker.postMessage({ end: true });
        } else {
          send(text() + "\n");
        }
        line = [];
      } else if (char === "\x7f" || char === "\b") {
        echo += eraseLast();
      } else if (char === "\x04") {
        // Ctrl-D: the line as it stands, without a line feed; on an empty
        // line, that is the end of input.
        if (line.length > 0) {
          send(text());
          line = [];
        } else {
          worker.postMessage({ end: true });
        }
      } else if (char === "\x1a") {
        line.push({ char: char, width: 2 });
        echo += "^Z";
      } else if (char === "\t") {
        // Echoed as one blank, so that Backspace knows how far to go back.
        line.push({ char: char, width: 1 });
        echo += " ";
      } else if (char >= " " && char !== "\x7f" && !(char >= "\x80" && char < "\xa0")) {
        line.push({ char: char, width: 1 });
        echo += char;
      }
    }
    if (echo !== "") {
      term.write(echo);
    }
  }

  // Ctrl-V pastes and Ctrl-C copies a selection, as in a Windows console,
  // instead of reaching the program as control characters it has no use
  // for: the browser does both, once the terminal lets the key pass.
  term.attachCustomKeyEventHandler((event) => {
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    const key = event.key.toLowerCase();
    return !(plainCtrl && (key === "v" || (key === "c" && term.hasSelection())));
  });
  term.onData(typed);
  restartButton.addEventListener("click", restart);
  start();
})();

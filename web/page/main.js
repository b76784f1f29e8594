// The page around the program: a console of the browser's own elements.
// What the program writes goes into a log; what the learner types goes
// into a native text field behind it.  This joins the page's parts: the
// program in its worker, the line input, the log, the state line, the
// errors, the panels, the source view's mark and saving.  The build puts
// the program's JavaScript into the page as text (#programm), which only
// its worker parses, and its own functions by their index in its
// WebAssembly (#funktionen).

import { createLog, latin1 } from "./console-log.js";
import { createErrors } from "./errors.js";
import { createLineInput } from "./line-input.js";
import { createMarker } from "./marker.js";
import { createPanels } from "./panels.js";
import { createProgram } from "./program.js";
import { save } from "./saving.js";
import { createStateLine } from "./state-line.js";

const element = (id) => document.getElementById(id);
const field = element("eingabe");
const endNotice = element("ende");
const errorBox = element("fehler");
const sourceView = element("quelltext");

// What the program wrote, byte for byte (as latin-1 strings), and how it
// ended: what the page's elements cannot tell.
const state = { stdout: "", stderr: "", status: null };
window.palindrome = state;

const errors = createErrors(errorBox);
window.addEventListener("error", (event) => errors.show("Fehler: " + event.message));
window.addEventListener("unhandledrejection", (event) => errors.show("Fehler: " + event.reason));

// Why the program cannot start here, and what a learner can do.
function whyItCannotStart() {
  if (typeof WebAssembly !== "object") {
    return "Das Programm kann hier nicht starten: Dieser Browser fuehrt kein WebAssembly " +
      "aus, oder es ist abgeschaltet (so im Sperrmodus eines iPads). Frage deine Lehrkraft.";
  }
  if (location.protocol === "file:") {
    return "Das Programm kann hier nicht starten: Der Browser laesst diese Datei kein " +
      "Programm im Hintergrund laufen. Oeffne sie in einem anderen Browser, oder frage " +
      "deine Lehrkraft.";
  }
  return "Das Programm kann hier nicht starten: Die Seite, ueber die du diese Datei " +
    "geoeffnet hast, verbietet ihr, Programme im Hintergrund laufen zu lassen. Lade die " +
    "Datei herunter und oeffne sie von dort im Browser, oder frage deine Lehrkraft.";
}

// The newest thing the console shows, kept in view: the last of the
// field where the next line is typed, the end notice and the error box
// that is shown.
const log = createLog(element("ausgabe"), () =>
  !errorBox.hidden ? errorBox : !endNotice.hidden ? endNotice : field);
const stateLine = createStateLine(element("zustand"), element("ansage"));
const marker = createMarker(sourceView);

// The clock is only set when the address asks for it: a test's control.
const clock = new URLSearchParams(location.search).get("clock");
const functions = JSON.parse(element("funktionen").textContent);
const workerSource = URL.createObjectURL(new Blob(
  ["var Module = " + JSON.stringify({ functions, clock }) + ";\n", element("programm").textContent],
  { type: "text/javascript" }));

const program = createProgram(workerSource, {
  output(bytes, fd) {
    const text = latin1(bytes);
    if (fd === 2) {
      state.stderr += text;
    } else {
      state.stdout += text;
    }
    log.write(text);
  },
  waiting: stateLine.set,
  at: marker.mark,
  exit(status) {
    state.status = status;
    ended(status === 0
      ? "Das Programm ist beendet."
      : "Das Programm ist mit dem Status " + status + " beendet.");
  },
  crashed(reason) {
    errors.show("Fehler: " + (reason || "das Programm ist abgestuerzt"), true);
    ended("Das Programm ist abgebrochen.");
  },
  cannotStart(reason) {
    closed();
    errors.show(whyItCannotStart() + (reason ? "\n(" + reason + ")" : ""), true);
    log.keepInView();
  },
});

const input = createLineInput(field, {
  write: log.write,
  send: program.send,
  end: program.end,
  // Once the program has ended, Enter starts it again; one that could not
  // start here cannot.
  closed() {
    if (program.life === "ended") {
      start();
    }
  },
});

// Nothing more comes from the program, and nothing typed would reach it.
function closed() {
  input.close();
  stateLine.hide();
  marker.mark(null);
}

function ended(text) {
  closed();
  element("ende-text").textContent = text;
  endNotice.hidden = false;
  log.keepInView();
}

let runs = 0;
function start() {
  state.stdout = "";
  state.stderr = "";
  state.status = null;
  endNotice.hidden = true;
  errors.clearProgram();
  if (runs++ > 0) {
    // The last run stays above the new one, as in a console: one Enter
    // too many must not take a palindrome off the screen.
    log.write("\n\n");
  }
  input.open();
  stateLine.start();
  field.focus();
  program.start();
}

element("neustart").addEventListener("click", () => {
  if (program.life === "ended") {
    start();
  }
});

// A press of a button above the console leaves the keys where they were,
// in the field.
for (const button of document.querySelectorAll("header button")) {
  button.addEventListener("mousedown", (event) => event.preventDefault());
}
createPanels([[element("anleitung-knopf"), element("anleitung")], [element("quelltext-knopf"), sourceView]],
  document.body, (view) => {
    if (view === sourceView) {
      marker.bringIntoView();
    }
  });
element("speichern").addEventListener("click", () => save(log.text));

// A click or tap anywhere in the console gives the field the keys back:
// on a tablet that brings up the on-screen keyboard, which only a focus
// inside the tap itself does.  A selection made to copy stays.
document.querySelector("main").addEventListener("click", (event) => {
  if (event.target.closest("button") || !window.getSelection().isCollapsed) {
    return;
  }
  field.focus();
});
// An on-screen keyboard that covers part of the page.
if (window.visualViewport) {
  window.visualViewport.addEventListener("resize", () => {
    if (document.activeElement === field) {
      log.keepInView();
    }
  });
}

start();

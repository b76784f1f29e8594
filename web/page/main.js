// The page around the program: a console of the browser's own elements.
// What the program writes goes into a log; what the learner types goes
// into a native text field behind it.  This joins the page's parts: the
// program in its worker, the line input, the log, the state line, the
// errors, the panels, the source view's mark, saving, the type's size and
// where the keys go, and the strip that shows the program at work.  The
// build puts the program's JavaScript into the page as text (#programm),
// which only its worker parses, and its map, which tells where it stands
// (#karte).

import { createLog, latin1 } from "./console-log.js";
import { createErrors } from "./errors.js";
import { keepKeysForTheField } from "./keys.js";
import { createLineInput } from "./line-input.js";
import { createMarker } from "./marker.js";
import { keepTheFieldAboveTheKeyboard } from "./on-screen-keyboard.js";
import { createPanels } from "./panels.js";
import { createProgram } from "./program.js";
import { save } from "./saving.js";
import { createStateLine } from "./state-line.js";
import { createStrip } from "./strip.js";
import { createTypeSize } from "./type-size.js";

const element = (id) => document.getElementById(id);
const field = element("eingabe");
const endNotice = element("ende");
const errorBox = element("fehler");
const sourceView = element("quelltext");
const stopButton = element("abbrechen");

// What the program wrote, byte for byte (as latin-1 strings), and how it
// ended: what the page's elements cannot tell.
const state = { stdout: "", stderr: "", status: null };
window.palindrome = state;

const errors = createErrors(errorBox);
window.addEventListener("error", (event) => errors.show("Fehler: " + event.message));
window.addEventListener("unhandledrejection", (event) => errors.show("Fehler: " + event.reason));

// Why the program cannot start here, and what a learner can do about it,
// as the learners' text says it too.
function whyItCannotStart() {
  if (typeof WebAssembly !== "object") {
    return "Das Programm kann hier nicht starten: Dieser Browser führt kein WebAssembly " +
      "aus, oder es ist abgeschaltet. Auf einem iPad oder iPhone im Blockierungsmodus tippst " +
      "du in Safari neben der Adresse auf die Taste für die Seiteneinstellungen, dann auf " +
      "\"Website-Einstellungen\", und schaltest dort den Blockierungsmodus für diese Seite aus. " +
      "Sonst öffne die Datei in einem aktuellen Browser, oder frage deine Lehrkraft.";
  }
  if (location.protocol === "file:") {
    return "Das Programm kann hier nicht starten: Der Browser lässt diese Datei kein " +
      "Programm im Hintergrund laufen. Öffne sie in einem anderen Browser, zum Beispiel " +
      "Firefox, Chrome, Edge oder Safari, oder über die Internetadresse, die dir deine " +
      "Lehrkraft gibt.";
  }
  return "Das Programm kann hier nicht starten: Die Seite, über die du diese Datei " +
    "geöffnet hast, verbietet ihr, Programme im Hintergrund laufen zu lassen. Lade die " +
    "Datei herunter und öffne sie von dort im Browser, oder frage deine Lehrkraft.";
}

// The newest thing the console shows, kept in view: the field where the
// next line is typed while the program runs, and once it has ended or
// could not start, the error box if it says why, else the end notice.
const log = createLog(element("ausgabe"), () =>
  program.life === "starting" || program.life === "running" ? field : errorBox.hidden ? endNotice : errorBox);
const stateLine = createStateLine(element("zustand"), element("ansage"));
const marker = createMarker(sourceView);
// A press on the strip opens the source at the mark.
const strip = createStrip(element("stand"), sourceView, () => {
  panels.open(sourceView);
  marker.show();
});

// The clock is only set when the address asks for it: a test's control.
const clock = new URLSearchParams(location.search).get("clock");
const map = JSON.parse(element("karte").textContent);
const workerSource = URL.createObjectURL(new Blob(
  ["var Module = " + JSON.stringify({ map, clock }) + ";\n", element("programm").textContent],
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
  at: showWhere,
  exit(status) {
    state.status = status;
    ended(status === 0
      ? "Das Programm ist beendet."
      : "Das Programm ist mit dem Status " + status + " beendet.");
  },
  crashed(reason) {
    errors.show("Fehler: " + (reason || "das Programm ist abgestürzt"), true);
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
  interrupt: stop,
  closed: restart,
});

// Where the program stands, drawn once a frame: it tells the page a few
// times within a millisecond when a build's second begins.
let where = null;
function showWhere(latest) {
  if (where === null) {
    requestAnimationFrame(() => {
      if (where !== null && program.life === "running") {
        marker.mark(where.chain);
        strip.show(where);
        stateLine.refresh();
      }
      where = null;
    });
  }
  where = latest;
}

// Nothing more comes from the program, and nothing typed would reach it.
function closed() {
  input.close();
  stopButton.hidden = true;
  stateLine.hide();
  marker.mark(null);
  strip.hide();
}

function ended(text) {
  closed();
  element("ende-text").textContent = text;
  endNotice.hidden = false;
  log.keepInView();
}

// Ctrl-C, or the button "Abbrechen": the program ends where it stands,
// and the notice says that the learner stopped it, not a fault.
function stop() {
  if (program.life === "starting" || program.life === "running") {
    program.stop();
    ended("Du hast das Programm abgebrochen.");
  }
}

// Once the program has ended, Enter or the button starts it again; one
// that could not start here cannot.
function restart() {
  if (program.life === "ended") {
    start();
  }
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
  stopButton.hidden = false;
  field.focus();
  program.start();
}

element("neustart").addEventListener("click", restart);
// "Abbrechen" does what Ctrl-C does, also on a tablet's keyboard, which
// has no Ctrl.  A press leaves the keys in the field, and gives them back
// to it after a Tab took them: Enter then starts the program again.
stopButton.addEventListener("mousedown", (event) => event.preventDefault());
stopButton.addEventListener("click", () => {
  input.ctrlC();
  field.focus();
});

// A press of a button above the console leaves the keys where they were,
// in the field.
for (const button of document.querySelectorAll("header button")) {
  button.addEventListener("mousedown", (event) => event.preventDefault());
}
const panels = createPanels(
  [[element("anleitung-knopf"), element("anleitung")], [element("quelltext-knopf"), sourceView]],
  document.body, (view) => {
    if (view === sourceView) {
      marker.shown();
    }
  });
keepKeysForTheField(field, panels.close);
element("speichern").addEventListener("click", () => save(log.text));
createTypeSize(document.documentElement, element("kleiner"), element("groesser"), field);

// A click or tap anywhere in the console gives the field the keys back:
// on a tablet that brings up the on-screen keyboard, which only a focus
// inside the tap itself does.  A selection made to copy stays, and a tap
// on the strip's lines shows the source instead.
document.querySelector("main").addEventListener("click", (event) => {
  if (event.target.closest("button, .stelle") || !window.getSelection().isCollapsed) {
    return;
  }
  field.focus();
});
keepTheFieldAboveTheKeyboard(field, log.keepInView);
// The field is kept in view above the bar at the bottom of the window,
// however tall the strip makes it, also when the bar grows over it.
// (Only where the learner has the field in sight: a reader of a panel
// stays where they read.)
const foot = element("lauf");
new ResizeObserver(() => {
  document.documentElement.style.setProperty("--fuss", foot.offsetHeight + "px");
  const box = field.getBoundingClientRect();
  if (box.top >= 0 && box.top < innerHeight && box.bottom > foot.getBoundingClientRect().top) {
    log.keepInView();
  }
}).observe(foot);

start();

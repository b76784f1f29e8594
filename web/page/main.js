// The page around the program: a console of the browser's own elements,
// the program's text in a log and a native text field behind it.  This
// wires the page's parts together and renders the run (run.js) as it
// changes.  The build puts the program's JavaScript into the page as text
// (#programm), which only its worker parses, and its map, which tells
// where it stands (#karte).

import { createLog } from "./console-log.js";
import { createControls } from "./controls.js";
import { createErrors } from "./errors.js";
import { onceAFrame } from "./frame.js";
import { ownTheKeys } from "./keyboard.js";
import { createLineInput } from "./line-input.js";
import { createPanels } from "./panels.js";
import { createProgram } from "./program.js";
import { createRecorder } from "./recorder.js";
import * as Run from "./run.js";
import { save } from "./saving.js";
import { createSight } from "./sight.js";
import { createSourceView } from "./source-view.js";
import { createStateLine } from "./state-line.js";
import { createStrip } from "./strip.js";
import { createTimeline } from "./timeline.js";
import { createTypeSize } from "./type-size.js";

const element = (id) => document.getElementById(id);
const field = element("eingabe");
const sourceView = element("quelltext");
const map = JSON.parse(element("karte").textContent);
// The clock is only set when the address asks for it: a test's control.
const clock = new URLSearchParams(location.search).get("clock");
// Why a program could not start here.
const here = { webAssembly: typeof WebAssembly === "object", fromFile: location.protocol === "file:" };

let run = Run.initial;
const errors = createErrors(element("fehler"));
const sight = createSight({ root: document.documentElement, head: document.querySelector("header"), foot: element("lauf"),
  newest: () => ({ field, notice: element("ende"), report: element("fehler") })[Run.newest(run)] });
const log = createLog(element("ausgabe"), sight.changing);
const stateLine = createStateLine(element("zustand"), element("ansage"));
const source = createSourceView(sourceView);
const panels = createPanels(
  [[element("anleitung-knopf"), element("anleitung")], [element("quelltext-knopf"), sourceView]], document.body,
  { changing: sight.changing, shown: (view) => sight.opened(view, view === sourceView ? source.shown : null) });
const strip = createStrip(element("stand"), source, map, () => panels.open(sourceView));
const recorder = createRecorder(map);
const timeline = createTimeline(element("verlauf").parentElement, recorder,
  { strip, source, log, changing: sight.changing });

// Where the program stands, drawn once a frame: it tells the page a few
// times within a millisecond when a build's second begins.
const drawWhere = onceAFrame(() => {
  const where = Run.toDraw(run);
  if (where !== null) {
    timeline.now(where);
    stateLine.refresh();
    update({ type: "drawn" });
  }
});

const program = createProgram(element("programm").textContent, { map, clock }, {
  up: (number) => update({ type: "up", run: number }),
  output: (number, text, fd) => (fd === 1 ? log.output : log.write)(text),
  waiting: (number, waits) => update({ type: "waiting", run: number, waits }),
  at(number, where, steps) {
    timeline.record(steps);
    update({ type: "at", run: number, where });
    drawWhere();
  },
  exit: (number, status) => update({ type: "exit", run: number, status }),
  failed: (number, reason) => update({ type: "failed", run: number, reason }),
});
// For tests: what the program wrote, how it ended, its steps, its clock.
window.palindrome = Object.assign(program.written, { steps: recorder.steps, clock: program.clock });

const input = createLineInput(field, {
  write: log.write, send: program.send, end: program.end, interrupt: stop, closed: start, changed: sight.typed,
});
// Anhalten or Weiter, and F8; Schritt, and F9; "Abbrechen" does what
// Ctrl-C does, also on a tablet's keyboard, which has no Ctrl.
const pause = () => update({ type: run.hold ? "go" : "hold" });
function step() {
  if (run.held) {
    timeline.follow();
    program.step();
  }
}
const buttons = { hold: element("anhalten"), go: element("weiter"), step: element("schritt"), stop: element("abbrechen") };
const controls = createControls(buttons, { pause, step, stop: () => input.act("stop") });
const keys = ownTheKeys(field, input, { escape: panels.close, typed: sight.typed, pause, step, instead: controls.instead });

// The run changes, and the page with it, the worker's clock too.
function update(event) {
  if (event.type !== "at" && event.type !== "drawn") {
    sight.changing();
  }
  const before = run;
  run = Run.next(run, event);
  if (before.hold !== run.hold && Run.runs(run)) {
    (run.hold ? program.hold : program.go)();
  }
  if (Run.runs(before) && !Run.runs(run)) {
    // Nothing typed would reach the program now; its last state stays.
    input.close();
    stateLine.hide();
    timeline.end(Run.toDraw(before));
  } else if (Run.runs(run)) {
    stateLine.set(Run.activity(run));
    timeline.offer(Run.activity(run) !== "rechnet");
  }
  const said = Run.notice(run);
  element("ende-text").textContent = said || "";
  element("ende").hidden = said === null;
  controls.render(run);
  keys.handOn();
  errors.report(Run.report(run, here));
}

// Ctrl-C, or the button "Abbrechen": the program ends where it stands,
// and the notice says that the learner stopped it, not a fault.
function stop() {
  program.stop();
  update({ type: "stop" });
}

// The first start, and Enter or the button once the program has ended
// (one that could not start here cannot); the last run stays above, as in
// a console: one Enter too many must not take a palindrome off the screen.
function start() {
  if (!Run.canRestart(run)) {
    return;
  }
  if (run.run > 0) {
    log.write("\n\n");
  }
  log.newRun();
  timeline.reset();
  update({ type: "start" });
  input.open();
  stateLine.start();
  field.focus();
  program.start(run.run);
}

element("neustart").addEventListener("click", start);
element("speichern").addEventListener("click", () => save(log.text));
createTypeSize(document.documentElement, element("kleiner"), element("groesser"),
  { changing: sight.changing, changed: keys.handOn });

start();

// The page around the program: a console of the browser's own elements,
// the program's text in a log and a native text field behind it.  This
// wires the page's parts together and renders the run (run.js) as it
// changes.  The build puts the program's JavaScript into the page as text
// (#programm), which only its worker parses, and its map, which tells
// where it stands (#karte).

import { createLog, latin1 } from "./console-log.js";
import { createErrors } from "./errors.js";
import { onceAFrame } from "./frame.js";
import { ownTheKeys } from "./keyboard.js";
import { createLineInput } from "./line-input.js";
import { createPanels } from "./panels.js";
import { createProgram } from "./program.js";
import * as Run from "./run.js";
import { save } from "./saving.js";
import { createSight } from "./sight.js";
import { createSourceView } from "./source-view.js";
import { createStateLine } from "./state-line.js";
import { createStrip } from "./strip.js";
import { createTypeSize } from "./type-size.js";

const element = (id) => document.getElementById(id);
const field = element("eingabe");
const sourceView = element("quelltext");
const notice = element("ende");

// What the program wrote, byte for byte (as latin-1 strings), and how it
// ended: what the page's elements cannot tell; and, for a test that fakes
// the clock (?clock=), clock(reads) lets a clock that has stopped go on.
const written = window.palindrome = { stdout: "", stderr: "", status: null };

const errors = createErrors(element("fehler"));

let run = Run.initial;
const newest = { field, notice, report: element("fehler") };
const sight = createSight({ root: document.documentElement, foot: element("lauf"), newest: () => newest[Run.newest(run)] });
const log = createLog(element("ausgabe"), sight.changing);
const stateLine = createStateLine(element("zustand"), element("ansage"));
const source = createSourceView(sourceView);
const panels = createPanels(
  [[element("anleitung-knopf"), element("anleitung")], [element("quelltext-knopf"), sourceView]], document.body,
  { changing: sight.changing, shown: (view) => sight.opened(view, view === sourceView ? source.shown : null) });
const map = JSON.parse(element("karte").textContent);
const strip = createStrip(element("stand"), source, map.table, () => panels.open(sourceView));

// Where the program stands, drawn once a frame: it tells the page a few
// times within a millisecond when a build's second begins.
const drawWhere = onceAFrame(() => {
  const where = Run.toDraw(run);
  if (where !== null) {
    sight.changing();
    source.mark(where.chain);
    strip.show(where);
    stateLine.refresh();
    update({ type: "drawn" });
  }
});

// The clock is only set when the address asks for it: a test's control.
const clock = new URLSearchParams(location.search).get("clock");
const program = createProgram(element("programm").textContent, { map, clock }, {
  up: (number) => update({ type: "up", run: number }),
  output(number, bytes, fd) {
    const text = latin1(bytes);
    written[fd === 2 ? "stderr" : "stdout"] += text;
    log.write(text);
  },
  waiting: (number, waits) => stateLine.set(waits),
  at(number, where) {
    update({ type: "at", run: number, where });
    drawWhere();
  },
  exit(number, status) {
    written.status = status;
    update({ type: "exit", run: number, status });
  },
  failed: (number, reason) => update({ type: "failed", run: number, reason }),
});
written.clock = program.clock;

const input = createLineInput(field, {
  write: log.write, send: program.send, end: program.end, interrupt: stop, closed: start, changed: sight.typed,
});

// The run changes, and the page with it.
function update(event) {
  if (event.type !== "at" && event.type !== "drawn") {
    sight.changing();
  }
  const before = run;
  run = Run.next(run, event);
  if (Run.runs(before) && !Run.runs(run)) {
    // Nothing more comes from the program, and nothing typed would reach it.
    input.close();
    stateLine.hide();
    source.mark([]);
    strip.hide();
  }
  const said = Run.notice(run);
  element("ende-text").textContent = said || "";
  notice.hidden = said === null;
  element("abbrechen").hidden = !Run.runs(run);
  errors.report(Run.report(run, { webAssembly: typeof WebAssembly === "object", fromFile: location.protocol === "file:" }));
}

// Ctrl-C, or the button "Abbrechen": the program ends where it stands,
// and the notice says that the learner stopped it, not a fault.
function stop() {
  program.stop();
  update({ type: "stop" });
}

// The first start, and Enter or the button once the program has ended;
// one that could not start here cannot.
function start() {
  if (!Run.canRestart(run)) {
    return;
  }
  written.stdout = written.stderr = "";
  written.status = null;
  if (run.run > 0) {
    // The last run stays above the new one, as in a console: one Enter
    // too many must not take a palindrome off the screen.
    log.write("\n\n");
  }
  update({ type: "start" });
  input.open();
  stateLine.start();
  field.focus();
  program.start(run.run);
}

element("neustart").addEventListener("click", start);
// "Abbrechen" does what Ctrl-C does, also on a tablet's keyboard, which
// has no Ctrl; the keys go back to the field after a Tab took them.
element("abbrechen").addEventListener("click", () => {
  input.act("stop");
  field.focus();
});
element("speichern").addEventListener("click", () => save(log.text));
createTypeSize(document.documentElement, element("kleiner"), element("groesser"), field, sight.changing);
ownTheKeys(field, input, () => {
  panels.close();
  sight.typed();
});

start();

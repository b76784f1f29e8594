// The run as the page keeps it: its life, the notice and report at its
// end, what the console keeps in view, the restart rule, and where the
// program stands, kept for its own run alone.
import assert from "node:assert/strict";
import { test } from "node:test";

import * as Run from "../../web/page/run.js";

// The run after events, from the page's first state.
const after = (...events) => events.reduce(Run.next, Run.initial);
const START = { type: "start" };
const where = { chain: [{ name: "main", lines: [165] }], table: [0, 4], second: 7 };
const FILE = { webAssembly: true, fromFile: true };

// Events after a first start, and what the page then shows: the life, the
// notice, the start of the report, what is kept in view, whether Enter or
// the button starts it again.
const ENDINGS = {
  "running": [[{ type: "up", run: 1 }], "running", null, null, "field", false],
  "ended by itself": [[{ type: "up", run: 1 }, { type: "exit", run: 1, status: 0 }],
    "ended", "Das Programm ist beendet.", null, "notice", true],
  "ended with a status": [[{ type: "up", run: 1 }, { type: "exit", run: 1, status: 1 }],
    "ended", "Das Programm ist mit dem Status 1 beendet.", null, "notice", true],
  "stopped while it starts": [[{ type: "stop" }],
    "ended", "Du hast das Programm abgebrochen.", null, "notice", true],
  "stopped while it runs": [[{ type: "up", run: 1 }, { type: "stop" }],
    "ended", "Du hast das Programm abgebrochen.", null, "notice", true],
  "crashed": [[{ type: "up", run: 1 }, { type: "failed", run: 1, reason: "RangeError" }],
    "ended", "Das Programm ist abgebrochen.", "Fehler: RangeError", "report", true],
  "refused before it was up": [[{ type: "failed", run: 1, reason: "no workers" }],
    "failed", null, "Das Programm kann hier nicht starten: Der Browser lässt diese Datei", "report", false],
};

for (const [name, [events, life, notice, report, newest, restarts]] of Object.entries(ENDINGS)) {
  test(`a run ${name}`, () => {
    const run = after(START, ...events);
    assert.equal(run.life, life);
    assert.equal(Run.notice(run), notice);
    const said = Run.report(run, FILE);
    assert.ok(report === null ? said === null : said.startsWith(report), said);
    assert.equal(Run.newest(run), newest);
    assert.equal(Run.canRestart(run), restarts);
  });
}

// Why the program cannot start, for each cause the browser tells: each
// with its advice, and the browser's own reason below it.
const CANNOT_START = {
  "no WebAssembly": [{ webAssembly: false, fromFile: true }, "Dieser Browser führt kein WebAssembly aus"],
  "file://": [{ webAssembly: true, fromFile: true }, "Der Browser lässt diese Datei kein Programm"],
  "a host that forbids workers": [{ webAssembly: true, fromFile: false }, "Die Seite, über die du diese Datei"],
};

for (const [name, [facts, advice]] of Object.entries(CANNOT_START)) {
  test(`cannot start here: ${name}`, () => {
    const said = Run.report(after(START, { type: "failed", run: 1, reason: "nein" }), facts);
    assert.ok(said.startsWith("Das Programm kann hier nicht starten: " + advice), said);
    assert.ok(said.endsWith("\n(nein)"), said);
  });
}

test("what an ended run's worker still tells changes nothing, in the next run too", () => {
  const second = after(START, { type: "exit", run: 1, status: 0 }, START);
  assert.equal(second.run, 2);
  for (const late of [{ type: "up", run: 1 }, { type: "exit", run: 1, status: 3 },
    { type: "failed", run: 1, reason: "late" }, { type: "at", run: 1, where }]) {
    assert.equal(Run.next(second, late), second, late.type);
  }
});

test("where the program stands is drawn for its own run alone, and not after its end", () => {
  const told = after(START, { type: "up", run: 1 }, { type: "at", run: 1, where });
  assert.deepEqual(Run.toDraw(told), where);
  assert.equal(Run.toDraw(Run.next(told, { type: "drawn" })), null);
  // Told, then stopped before the frame that draws it: not drawn, then or
  // in the run after.
  const stopped = Run.next(told, { type: "stop" });
  assert.equal(Run.toDraw(stopped), null);
  assert.equal(Run.toDraw(Run.next(stopped, START)), null);
});

test("a new start only once a run has ended; one that could not start cannot", () => {
  const running = after(START);
  assert.equal(Run.next(running, START), running);
  const failed = Run.next(running, { type: "failed", run: 1, reason: "" });
  assert.equal(Run.next(failed, START), failed);
  assert.equal(Run.next(failed, { type: "stop" }), failed);
});

// Anhalten and Weiter, and what holds the program: events after a first
// start and its runtime up, and what the page then has of it: whether the
// learner holds it, whether it stands held at a clock read, whether
// Anhalten can be pressed, and what the state line says.
const UP = [START, { type: "up", run: 1 }];
const HELD_AT = { type: "at", run: 1, where: { ...where, held: true } };
const HOLDS = {
  "busy": [[], false, false, true, "rechnet"],
  "at a prompt": [[{ type: "waiting", run: 1, waits: true }], false, false, false, "wartet"],
  "Anhalten, before the program stands held": [[{ type: "hold" }], true, false, false, "rechnet"],
  "held at a clock read": [[{ type: "hold" }, HELD_AT], true, true, false, "angehalten"],
  "a clock read it said it was held at, but not held by the learner": [[HELD_AT], false, false, true, "rechnet"],
  "Weiter": [[{ type: "hold" }, HELD_AT, { type: "go" }], false, false, true, "rechnet"],
  "held, until it waits for the learner": [[{ type: "hold" }, HELD_AT, { type: "waiting", run: 1, waits: true }],
    false, false, false, "wartet"],
  "held, and stopped": [[{ type: "hold" }, HELD_AT, { type: "stop" }], false, false, false, "rechnet"],
};

for (const [name, [events, hold, held, canHold, activity]] of Object.entries(HOLDS)) {
  test(`hold: ${name}`, () => {
    const run = after(...UP, ...events);
    assert.deepEqual([run.hold, run.held, Run.canHold(run), Run.activity(run)], [hold, held, canHold, activity]);
  });
}

test("an unknown event is a fault", () => {
  assert.throws(() => Run.next(Run.initial, { type: "nonsense" }), /nonsense/);
});

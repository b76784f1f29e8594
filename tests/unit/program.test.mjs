// The program in its worker: what the worker's messages mean to the page,
// with a stand-in for the browser's Worker that the test speaks for.
import assert from "node:assert/strict";
import { resolveObjectURL } from "node:buffer";
import { beforeEach, test } from "node:test";

import * as Messages from "../../web/messages.js";
import { createProgram } from "../../web/page/program.js";

// The workers made, newest last; each notes what it was posted and
// whether it was ended.
let workers;

class FakeWorker {
  constructor(source) {
    if (FakeWorker.refused) {
      throw new Error("refused");
    }
    this.source = source;
    this.posted = [];
    this.ended = false;
    workers.push(this);
  }

  postMessage(message) {
    this.posted.push(message);
  }

  terminate() {
    this.ended = true;
  }

  // The worker says message.
  says(message) {
    this.onmessage({ data: message });
  }

  // The worker fails with an error event.
  fails(text) {
    this.onerror({ message: text, preventDefault() {} });
  }
}

// A program and what it told the page, in order, each with its run.
function started(run = 1) {
  const told = [];
  const note = (name) => (...what) => told.push([name, ...what]);
  const program = createProgram("main();", { clock: "5,1" }, {
    up: note("up"), output: note("output"), waiting: note("waiting"), at: note("at"), exit: note("exit"),
    failed: note("failed"),
  });
  program.start(run);
  return { program, told, worker: workers[workers.length - 1] };
}

beforeEach(() => {
  workers = [];
  FakeWorker.refused = false;
  globalThis.Worker = FakeWorker;
});

test("the worker runs the program's script with the Module the page gives it", async () => {
  const { worker } = started();
  assert.equal(await resolveObjectURL(worker.source).text(), 'var Module = {"clock":"5,1"};\nmain();');
});

test("a run: its output, its reads, where it stands and its end, each told with the run", () => {
  const { program, told, worker } = started(3);
  worker.says(Messages.running());
  worker.says(Messages.output(new Uint8Array([65, 0xe4]), 1));
  worker.says(Messages.output(new Uint8Array([66]), 2));
  const where = { chain: [{ name: "main", lines: [165] }], table: [0, 4, 0], length: 5, second: 7, held: false };
  const steps = [{ clock: false, ...where, written: 1 }];
  worker.says(Messages.at(where, steps));
  worker.says(Messages.waiting(0));
  worker.says(Messages.exit(0));
  assert.ok(worker.ended);
  assert.deepEqual(told, [["up", 3], ["output", 3, "A\u00e4", 1], ["output", 3, "B", 2],
    ["at", 3, where, steps], ["waiting", 3, true], ["exit", 3, 0]]);
  // What it wrote, byte for byte as latin-1 characters, and how it ended.
  assert.deepEqual(program.written, { stdout: "A\u00e4", stderr: "B", status: 0 });
  program.start(4);
  assert.deepEqual(program.written, { stdout: "", stderr: "", status: null });
});

test("what is typed and the end of input go to the worker in their order", () => {
  const { program, worker } = started();
  program.send("5\n");
  program.end();
  program.send("j\u00e4\n");
  assert.deepEqual(worker.posted, [Messages.input(new TextEncoder().encode("5\n")), Messages.end(),
    Messages.input(new Uint8Array([0x6a, 0xc3, 0xa4, 0x0a]))]);
});

test("a read that waits while more input is on its way does not wait for the learner", () => {
  const { program, told, worker } = started();
  worker.says(Messages.running());
  worker.says(Messages.waiting(0));
  // Typed ahead: two lines, of which the worker had none when it said so.
  program.send("12\n");
  program.send("j\n");
  worker.says(Messages.waiting(0));
  worker.says(Messages.waiting(1));
  // Now it has had both, and waits.
  worker.says(Messages.waiting(2));
  assert.deepEqual(told.filter(([name]) => name === "waiting").map(([, , waits]) => waits),
    [true, false, false, false, false, true]);
});

// How a worker fails: an error event from it, or the browser's refusal to
// make it at all; either way the page hears of it once, with the run.
const FAILURES = {
  "an error from the worker": [false, (worker) => worker.fails("no workers from blob: here"),
    "no workers from blob: here"],
  "a worker the browser refuses at once": [true, () => {}, "refused"],
};

for (const [name, [refused, fail, reason]] of Object.entries(FAILURES)) {
  test(`${name} is told as a failure, and the worker ends`, () => {
    FakeWorker.refused = refused;
    const { program, told, worker } = started(2);
    fail(worker);
    assert.deepEqual(told, [["failed", 2, reason]]);
    assert.ok(worker === undefined || worker.ended);
    // Nothing is sent anywhere, and nothing throws.
    program.send("5\n");
    program.end();
    assert.ok(worker === undefined || worker.posted.length === 0);
  });
}

test("Anhalten, Schritt and Weiter go to the worker, and are no input it waits for", () => {
  const { program, told, worker } = started();
  worker.says(Messages.running());
  program.hold();
  program.step();
  program.go();
  assert.deepEqual(worker.posted, [Messages.hold(), Messages.step(), Messages.go()]);
  // None of them is counted as input on its way: a read that waits, having
  // had no input, waits for the learner.
  worker.says(Messages.waiting(0));
  assert.deepEqual(told.at(-1), ["waiting", 1, true]);
});

test("a new start ends the last worker, and nothing of it counts any more", () => {
  const { program, told, worker: first } = started();
  first.says(Messages.running());
  program.start(2);
  assert.ok(first.ended);
  first.says(Messages.output(new Uint8Array([66]), 1));
  first.says(Messages.exit(1));
  first.fails("late");
  assert.deepEqual(told, [["up", 1]]);
  const second = workers[1];
  second.says(Messages.running());
  second.says(Messages.exit(0));
  assert.deepEqual(told, [["up", 1], ["up", 2], ["exit", 2, 0]]);
});

test("stop ends the worker silently: nothing it still says counts, nothing more reaches it", () => {
  const { program, told, worker } = started();
  worker.says(Messages.running());
  program.stop();
  assert.ok(worker.ended);
  worker.says(Messages.output(new Uint8Array([67]), 1));
  worker.says(Messages.exit(0));
  worker.fails("late");
  program.send("5\n");
  program.end();
  assert.deepEqual(told, [["up", 1]]);
  assert.deepEqual(worker.posted, []);
  // Stopped again, or after its end, nothing happens.
  program.stop();
});

test("a message the page does not know is a fault, not ignored", () => {
  const { worker } = started();
  assert.throws(() => worker.says({ type: "nonsense" }), /nonsense/);
});

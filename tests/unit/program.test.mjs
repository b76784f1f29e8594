// The program's life and what its worker's messages mean to the page,
// with a stand-in for the browser's Worker that the test speaks for.
import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";

import * as Messages from "../../web/messages.js";
import { createProgram } from "../../web/page/program.js";

// The workers made, newest last; each notes what it was posted and
// whether it was ended.
let workers;

class FakeWorker {
  constructor(source) {
    if (source === "forbidden") {
      throw new Error("refused");
    }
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

// A program and what it told the page, in order.
function started(source = "program") {
  const told = [];
  const note = (name) => (...what) => told.push([name, ...what]);
  const program = createProgram(source, {
    output: note("output"), waiting: note("waiting"), at: note("at"), exit: note("exit"),
    crashed: note("crashed"), cannotStart: note("cannotStart"),
  });
  program.start();
  return { program, told, worker: workers[workers.length - 1] };
}

beforeEach(() => {
  workers = [];
  globalThis.Worker = FakeWorker;
});

test("a run: its output, its reads, where it stands and its end", () => {
  const { program, told, worker } = started();
  assert.equal(program.life, "starting");
  worker.says(Messages.running());
  assert.equal(program.life, "running");
  worker.says(Messages.output(new Uint8Array([65]), 1));
  const chain = [{ name: "main", lines: [165] }, { name: "read_length", lines: [80] }];
  worker.says(Messages.at(chain, [0, 4, 0], 1767225611));
  worker.says(Messages.waiting(0));
  worker.says(Messages.exit(0));
  assert.equal(program.life, "ended");
  assert.ok(worker.ended);
  assert.deepEqual(told, [["output", new Uint8Array([65]), 1],
    ["at", { chain, table: [0, 4, 0], second: 1767225611 }], ["waiting", true], ["exit", 0]]);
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
  assert.deepEqual(told.map(([, waits]) => waits), [true, false, false, false, false, true]);
});

test("an error before the runtime is up: the program cannot start here", () => {
  const { program, told, worker } = started();
  worker.fails("no workers from blob: here");
  assert.equal(program.life, "failed");
  assert.ok(worker.ended);
  assert.deepEqual(told, [["cannotStart", "no workers from blob: here"]]);
});

test("a worker the browser refuses at once: the program cannot start here", () => {
  const { program, told } = started("forbidden");
  assert.equal(program.life, "failed");
  assert.deepEqual(told, [["cannotStart", "refused"]]);
  // Nothing is sent anywhere, and nothing throws.
  program.send("5\n");
  program.end();
});

test("an error once it runs is a crash", () => {
  const { program, told, worker } = started();
  worker.says(Messages.running());
  worker.fails("RangeError");
  assert.equal(program.life, "ended");
  assert.ok(worker.ended);
  assert.deepEqual(told, [["crashed", "RangeError"]]);
});

test("a new start ends the last worker, and nothing of it counts any more", () => {
  const { program, told, worker: first } = started();
  first.says(Messages.running());
  program.start();
  assert.ok(first.ended);
  assert.equal(program.life, "starting");
  first.says(Messages.output(new Uint8Array([66]), 1));
  first.says(Messages.exit(1));
  first.fails("late");
  assert.deepEqual(told, []);
  const second = workers[1];
  second.says(Messages.running());
  second.says(Messages.exit(0));
  assert.deepEqual(told, [["exit", 0]]);
});

// Ctrl-C, before the runtime is up and once it runs: the worker is ended,
// nothing it still says counts, nothing more reaches it, and no callback
// tells of the end; a new start runs as ever.
for (const [name, up] of [["starting", false], ["running", true]]) {
  test(`stop ends a program that is ${name}, silently`, () => {
    const { program, told, worker } = started();
    if (up) {
      worker.says(Messages.running());
    }
    assert.equal(program.life, name);
    program.stop();
    assert.equal(program.life, "ended");
    assert.ok(worker.ended);
    worker.says(Messages.output(new Uint8Array([67]), 1));
    worker.says(Messages.exit(0));
    worker.fails("late");
    program.send("5\n");
    program.end();
    assert.deepEqual(told, []);
    assert.deepEqual(worker.posted, []);
    program.start();
    const again = workers[1];
    again.says(Messages.running());
    again.says(Messages.exit(0));
    assert.deepEqual(told, [["exit", 0]]);
  });
}

test("stop leaves a program that has ended or could not start as it is", () => {
  const { program: ended, worker } = started();
  worker.says(Messages.running());
  worker.says(Messages.exit(0));
  ended.stop();
  assert.equal(ended.life, "ended");
  const { program: failed, told } = started("forbidden");
  failed.stop();
  assert.equal(failed.life, "failed");
  assert.deepEqual(told, [["cannotStart", "refused"]]);
});

test("a message the page does not know is a fault, not ignored", () => {
  const { worker } = started();
  assert.throws(() => worker.says({ type: "nonsense" }), /nonsense/);
});

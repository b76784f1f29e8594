// The program, in a Web Worker so that its wait for the clock never
// freezes the page: one worker a run, started and ended here.  What it
// tells goes to the callbacks it is given, each with the number of the
// run it came from, so that a message of a run that has ended is known as
// such (run.js); the worker of an ended run is ended too, and says no
// more.
//   up(run)                its WebAssembly is up: a failure now is a crash,
//   output(run, text, fd)  what the program wrote to fd 1 or 2, byte for
//                          byte as latin-1 characters,
//   waiting(run, waits)    whether it waits for the learner (true), or works
//                          or has more input on its way (false),
//   at(run, where, steps)  where it stands: {chain, table, length, second,
//                          reading, held} (its own functions with their
//                          lines, its table, the length it read, the second
//                          it last read, whether it stands at a clock read
//                          not yet answered, whether that is held), and
//                          its reads and clock reads since it last said so,
//                          each {clock, chain, table, length, second,
//                          written},
//   exit(run, status)      it ended by itself,
//   failed(run, reason)    it could not start, or it crashed.
// What the program wrote, and how it ended, is kept too (written: for
// tests, which the page's elements cannot tell it).

import * as Messages from "../messages.js";

// The worker runs the program's JavaScript (script, as text) with the
// Module the page gives it.
export function createProgram(script, module, { up, output, waiting, at, exit, failed }) {
  const source = URL.createObjectURL(new Blob(["var Module = " + JSON.stringify(module) + ";\n", script],
    { type: "text/javascript" }));
  let worker = null;
  // How many messages of input it has been sent: one that says it waits,
  // but has not had them all yet, will have more at once.
  let posted = 0;
  let run = 0;
  const encoder = new TextEncoder();
  const written = { stdout: "", stderr: "", status: null };

  function post(message) {
    if (worker !== null) {
      worker.postMessage(message);
      posted++;
      waiting(run, false);
    }
  }

  // (No input: the page's count of what it posted stays.)
  function tell(message) {
    if (worker !== null) {
      worker.postMessage(message);
    }
  }

  function end() {
    if (worker !== null) {
      worker.terminate();
      worker = null;
    }
  }

  function onMessage(message) {
    switch (message.type) {
      case Messages.RUNNING:
        return up(run);
      case Messages.OUTPUT: {
        const text = latin1(message.bytes);
        written[message.fd === 2 ? "stderr" : "stdout"] += text;
        return output(run, text, message.fd);
      }
      case Messages.WAITING:
        return waiting(run, message.received === posted);
      case Messages.AT:
        return at(run, message.where, message.steps);
      case Messages.EXIT:
        end();
        written.status = message.status;
        return exit(run, message.status);
      default:
        throw new Error(`the program sent a message the page does not know: ${message.type}`);
    }
  }

  return {
    written,
    // Starts run number `number`, ending any other.
    start(number) {
      end();
      run = number;
      posted = 0;
      Object.assign(written, { stdout: "", stderr: "", status: null });
      let current;
      try {
        current = new Worker(source);
      } catch (error) {
        // WebKit refuses a worker that the page's host forbids at once.
        failed(run, error.message);
        return;
      }
      worker = current;
      current.onmessage = (event) => {
        if (current === worker) {
          onMessage(event.data);
        }
      };
      // Other engines tell of a forbidden worker, or of WebAssembly that
      // cannot run, by an error event.
      current.onerror = (event) => {
        event.preventDefault();
        if (current === worker) {
          end();
          failed(run, event.message);
        }
      };
    },
    // Ctrl-C: the program ends at once, wherever it stands, as a
    // console's does.  No callback tells of it: the page that stopped it
    // knows.
    stop: end,
    // What was typed, as text, and the end of input, in their order.
    send(text) {
      post(Messages.input(encoder.encode(text)));
    },
    end() {
      post(Messages.end());
    },
    // Anhalten, Schritt and Weiter, for the clock reads from now on.
    hold: () => tell(Messages.hold()),
    step: () => tell(Messages.step()),
    go: () => tell(Messages.go()),
    // The tests' control of a faked clock that stands still: it moves on
    // so many of its steps (Infinity: steps on for good).
    clock: (steps) => tell(Messages.clock(steps)),
  };
}

// What the program wrote, byte for byte, as a string of latin-1
// characters, as its C library's "C" locale means them.
function latin1(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

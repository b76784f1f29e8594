// The program, in a Web Worker so that its wait for the clock never
// freezes the page, and its life: "starting" until its runtime is up,
// then "running", and "ended" (by itself, by a crash, or stopped) or
// "failed" (it could not start here).  It tells what happens through the
// callbacks it is given:
//   output(bytes, fd)   what the program wrote to fd 1 or 2,
//   waiting(waits)      whether it waits for the learner (true), or works
//                       or has more input on its way (false),
//   at(where)           where it stands: {chain, table, second} (its own
//                       functions with their lines, its table, the second
//                       it last read),
//   exit(status)        it ended by itself,
//   crashed(reason)     it ended by a fault,
//   cannotStart(reason) it could not start here.

import * as Messages from "../messages.js";

export function createProgram(source, { output, waiting, at, exit, crashed, cannotStart }) {
  let worker = null;
  let life = "ended";
  // How many messages of input it has been sent: one that says it waits,
  // but has not had them all yet, will have more at once.
  let posted = 0;
  const encoder = new TextEncoder();

  function post(message) {
    if (worker === null) {
      return;
    }
    worker.postMessage(message);
    posted++;
    waiting(false);
  }

  function endWorker(how) {
    if (worker !== null) {
      worker.terminate();
      worker = null;
    }
    life = how;
  }

  function start() {
    endWorker("starting");
    posted = 0;
    let current;
    try {
      current = new Worker(source);
    } catch (error) {
      // WebKit refuses a worker that the page's host forbids at once.
      endWorker("failed");
      cannotStart(error.message);
      return;
    }
    worker = current;
    current.onmessage = (event) => {
      if (current !== worker) {
        return;
      }
      const message = event.data;
      switch (message.type) {
        case Messages.RUNNING:
          life = "running";
          break;
        case Messages.OUTPUT:
          output(message.bytes, message.fd);
          break;
        case Messages.WAITING:
          waiting(message.received === posted);
          break;
        case Messages.AT:
          at({ chain: message.chain, table: message.table, second: message.second });
          break;
        case Messages.EXIT:
          endWorker("ended");
          exit(message.status);
          break;
        default:
          throw new Error(`the program sent a message the page does not know: ${message.type}`);
      }
    };
    // Other engines tell of a forbidden worker, or of WebAssembly that
    // cannot run, by an error before the program has started.  An error
    // after that is a crash.
    current.onerror = (event) => {
      event.preventDefault();
      if (current !== worker) {
        return;
      }
      if (life === "starting") {
        endWorker("failed");
        cannotStart(event.message);
      } else {
        endWorker("ended");
        crashed(event.message);
      }
    };
  }

  return {
    start,
    get life() {
      return life;
    },
    // Ctrl-C: a program that starts or runs ends at once, wherever it
    // stands, as a console's does.  No callback tells of it: the page
    // that stopped it knows.
    stop() {
      if (life === "starting" || life === "running") {
        endWorker("ended");
      }
    },
    // What was typed, as text, and the end of input, in their order.
    send(text) {
      post(Messages.input(encoder.encode(text)));
    },
    end() {
      post(Messages.end());
    },
  };
}

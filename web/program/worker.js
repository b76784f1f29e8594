// Before the program starts, in a Web Worker: the page as its console.

// (The runtime's ENVIRONMENT_IS_WORKER is not set yet when this runs.)
if (typeof importScripts == 'function') {
  // At once: a message posted before the handler is set would be lost.
  // What is typed goes to the program's input; Anhalten, Schritt and Weiter
  // to its clock; and the tests' control of a faked clock moves it
  // (fake-clock.js), and a clock read that rests looks again at once.
  onmessage = function(event) {
    var message = event.data;
    if (message.type === Messages.HOLD) {
      clock.hold();
    } else if (message.type === Messages.STEP) {
      clock.step();
    } else if (message.type === Messages.GO) {
      clock.go();
    } else if (message.type === Messages.CLOCK && Module['goOn']) {
      Module['goOn'](message.steps);
      clock.wake();
    } else {
      stdio.receive(message);
    }
  };

  // The page tells a program that could not start here (a worker or
  // WebAssembly that the browser or the page's host forbids) from one that
  // crashed: its WebAssembly is up once it is about to run, before its
  // constructors, the first of its own code.
  Module['preRun'] = function() { postMessage(Messages.running()); };
  // Deep enough for the program's own functions below the library's.
  Error.stackTraceLimit = 64;

  // The page learns how the program ended.  A program that waited for
  // input returns from main only when its last read has been resumed.
  Module['postRun'] = function() {
    if (Asyncify.currData) Asyncify.whenDone().then(reportExit);
  };
  Module['onExit'] = reportExit;
}

function reportExit(status) {
  if (reportExit.done) return;
  reportExit.done = true;
  if (Module['map']) position.send();
  postMessage(Messages.exit(status));
}

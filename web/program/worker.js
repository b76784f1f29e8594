// Before the program starts, in a Web Worker: the page as its console.

// (The runtime's ENVIRONMENT_IS_WORKER is not set yet when this runs.)
if (typeof importScripts == 'function') {
  // At once: a message posted before the handler is set would be lost.
  onmessage = function(event) { stdio.receive(event.data); };

  // The page tells a program that could not start here (a worker or
  // WebAssembly that the page's host forbids) from one that crashed.
  Module['onRuntimeInitialized'] = function() { postMessage(Messages.running()); };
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
  postMessage(Messages.exit(status));
}

// Before the program starts: the test control of its clock, and, in a Web
// Worker, the page as its console.

// Module.clock, "start,step", fakes the calendar clock for tests: it starts
// at the Unix second start and moves on step seconds at every read (0: it
// stands still).  Unset, as when the page is opened normally, the clock is
// the real one.
if (Module['clock']) {
  (function() {
    var parts = String(Module['clock']).split(',').map(Number);
    var reads = 0;
    Date.now = function() { return (parts[0] + parts[1] * reads++) * 1000; };
  })();
}

// (The runtime's ENVIRONMENT_IS_WORKER is not set yet when this runs.)
if (typeof importScripts == 'function') {
  // At once: a message posted before the handler is set would be lost.
  onmessage = function(event) { stdio.receive(event.data); };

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
  postMessage({exit: status});
}

// The test control of the program's calendar clock, run before the program
// starts.  Module.clock, "start,step[,reads]", fakes the clock: it starts
// at the Unix second start and moves on step seconds at every read (0: it
// stands still), and, given reads, stops after that many, so that a build
// stays where it is to be looked at, until Module.goOn(steps) moves it
// on so many of its steps at once, to stand still again (Infinity: one
// step at once, and on at every read for good).  Unset, as when the page is
// opened normally, the clock is the real one.  The page sets it from its
// address (?clock=); the tests under node run this same file with their
// own clock.
if (Module['clock']) {
  (function() {
    var parts = String(Module['clock']).split(',').map(Number);
    var stop = parts.length > 2 ? parts[2] : Infinity;
    var reads = 0;
    Date.now = function() {
      var now = (parts[0] + parts[1] * reads) * 1000;
      if (reads < stop) reads++;
      return now;
    };
    // (Going on for good, the clock moves on at once too: a read that
    // met the clock standing would otherwise see the same second again,
    // and rest until the real clock's next one.)
    Module['goOn'] = function(more) {
      if (more === Infinity) {
        reads++;
        stop = Infinity;
      } else {
        reads += more;
        stop = reads;
      }
    };
  })();
}

// The program's calendar clock, time() (an emscripten JavaScript library).
//
// A build redraws a digit until the clock's second has changed: every draw
// within the second it seeded the last digit with gives that digit again.
// So in a worker, once time() has answered the same second twice since
// the program last read or wrote, it rests until the next second begins
// before it answers again: what it skips are redraws that must give the
// same digit, so no digit changes and the result comes as soon as its
// second does, but the worker wakes once a second instead of keeping a
// core busy for twenty.  The first two answers of a second count, for a
// build's first digit is drawn in the second its table was seeded in.
// Under node it answers at once, as a native program's does.

mergeInto(LibraryManager.library, {
  $clock: {
    second: null, // the second it last answered
    answers: 0, // how often it has answered that second since ...
    operations: 0, // ... the program's reads and writes numbered this
    resting: null, // a clock read that rests or is held: {look, timer}
    held: false, // the page holds the clock reads
    through: 0, // how many of them it lets through while it holds them

    // A clock read that rests or is held looks at the clock again now.
    wake: function() {
      var resting = clock.resting;
      if (resting) {
        clearTimeout(resting.timer);
        resting.look();
      }
    },
    hold: function() {
      clock.held = true;
      clock.through = 0;
      clock.wake();
    },
    step: function() {
      if (clock.held) {
        clock.through = 1;
        clock.wake();
      }
    },
    go: function() {
      clock.held = false;
      clock.wake();
    },
  },

  time__deps: ['$clock', '$stdio', '$position', '$Asyncify'],
  time: function(ptr) {
    return Asyncify.handleSleep(function(wakeUp) {
      position.mark(true);
      if (clock.operations !== stdio.operations) {
        clock.operations = stdio.operations;
        clock.answers = 0;
      }
      (function look() {
        clock.resting = null;
        if (clock.held && clock.through === 0) {
          clock.resting = { look: look, timer: null };
          position.held();
          return;
        }
        var now = Date.now();
        var second = Math.floor(now / 1000);
        if (second !== clock.second) {
          clock.second = second;
          clock.answers = 0;
        }
        if (clock.held) {
          clock.through--;
        } else if (!ENVIRONMENT_IS_NODE && clock.answers >= 2) {
          clock.resting = { look: look, timer: setTimeout(look, 1000 - now % 1000) };
          return;
        }
        clock.answers++;
        if (ptr) HEAP32[ptr >> 2] = second;
        position.read(second);
        wakeUp(second);
      })();
    });
  },
});

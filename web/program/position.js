// Where the program stands, for the page (an emscripten JavaScript
// library).  At each read and clock read: its own functions on the stack,
// each with the line it stands on, its table as its memory holds it, and
// the length it read (the value its length check last compared); after a
// clock read, the second it read; whether it stands at a clock read not
// yet answered, and whether that is held.  And each read and clock read
// as a step, with how many bytes the program had written to its output by
// then, so that the page can record the run.  Posted to the page once the
// program has given the worker back its turn,
// when any of it has changed.  Module.map, which web/map.json describes,
// names the functions by their index in the module, tells each coverage
// guard's block and its calls, where the table is and which guard's block
// checks the length; Where (where.js) reads the stack with it.

mergeInto(LibraryManager.library, {
  $position: {
    guards: null, // the coverage guards, each the step its block last began at
    compared: null, // each guard's block's value last compared with a constant
    written: 0, // bytes written to standard output
    where: { chain: [], table: [], length: 0, second: null, reading: false, held: false },
    steps: [], // the reads and clock reads since the last post
    reading: null, // a clock read begun, not yet answered
    posted: '',
    posting: false, // a post is on its way

    // (A build's second begins with a few clock reads at once: the page
    // hears of them together.)
    post: function() {
      if (position.posting) return;
      position.posting = true;
      setTimeout(position.send);
    },

    // What is new, now: also before the program's end, which ends the
    // worker before a post on its way would go.
    send: function() {
      position.posting = false;
      var text = JSON.stringify(position.where);
      if (text !== position.posted || position.steps.length > 0) {
        position.posted = text;
        postMessage(Messages.at(position.where, position.steps));
        position.steps = [];
      }
    },

    // The program calls an import: the clock (clock), or a read.
    mark: function(clock) {
      var map = Module['map'];
      if (ENVIRONMENT_IS_NODE || !map) return;
      var steps = position.guards ? HEAPU32.subarray(position.guards, position.guards + map.guards.length) : [];
      var table = map.table.address >> 2;
      var now = {
        chain: Where.chain(Where.frames(new Error().stack || ''), clock ? map.clock : null, steps, map),
        table: Array.from(HEAP32.subarray(table, table + map.table.slots)),
        length: position.compared ? HEAP32[position.compared + map.length] : 0,
      };
      Object.assign(position.where, now, { reading: clock });
      if (clock) {
        position.reading = now;
      } else {
        position.steps.push(Object.assign({ clock: false, second: position.where.second, written: position.written }, now));
      }
      position.post();
    },

    // The program has read this second from the clock.
    read: function(second) {
      if (ENVIRONMENT_IS_NODE || !Module['map']) return;
      position.where.second = second;
      position.where.reading = false;
      position.where.held = false;
      if (position.reading) {
        position.steps.push(Object.assign({ clock: true, second: second, written: position.written }, position.reading));
        position.reading = null;
      }
      position.post();
    },

    // A clock read is held, and the program with it.
    held: function() {
      if (ENVIRONMENT_IS_NODE || !Module['map']) return;
      position.where.held = true;
      position.post();
    },
  },

  // Called once, before main, by the guards' own start (steps.cpp).
  steps_begin__deps: ['$position'],
  steps_begin: function(first, count, compared) {
    var map = Module['map'];
    if (!map) return;
    // A map of another build would mark wrong lines: better a fault, told
    // once the page has heard that the program is up (in a task of its
    // own after this one), so that it is a crash to the page, and no
    // browser that cannot start the program.
    if (count !== map.guards.length) {
      setTimeout(function() {
        throw new Error('the program has ' + count + ' coverage guards, its map ' + map.guards.length);
      });
      return;
    }
    position.guards = first >> 2;
    position.compared = compared >> 2;
  },
});

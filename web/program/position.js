// Where the program stands, for the page (an emscripten JavaScript
// library): at each read and clock read, its own functions on the stack,
// each with the line it stands on, and its table as its memory holds it;
// after a clock read, the second it read.  Posted to the page when any of
// it changes.  Module.map, which web/map.json describes, names the
// functions by their index in the module, tells each coverage guard's
// block and its calls, and where the table is; Where (where.js) reads the
// stack with it.

mergeInto(LibraryManager.library, {
  $position: {
    guards: null, // the coverage guards, each the step its block last began at
    state: { chain: [], table: [], second: null },
    posted: '',
    posting: false, // a post is on its way

    // Posted once the program has suspended or given the worker back its
    // turn: a build's second begins with a few clock reads at once, and
    // the page needs to hear only where they end.
    post: function() {
      if (position.posting) return;
      position.posting = true;
      setTimeout(function() {
        position.posting = false;
        var text = JSON.stringify(position.state);
        if (text !== position.posted) {
          position.posted = text;
          postMessage(Messages.at(position.state.chain, position.state.table, position.state.second));
        }
      });
    },

    // The program calls an import: the clock (clock), or another (false).
    mark: function(clock) {
      var map = Module['map'];
      if (ENVIRONMENT_IS_NODE || !map) return;
      var steps = position.guards ? HEAPU32.subarray(position.guards, position.guards + map.guards.length) : [];
      position.state.chain = Where.chain(Where.frames(new Error().stack || ''), clock ? map.clock : null, steps, map);
      var table = map.table.address >> 2;
      position.state.table = Array.from(HEAP32.subarray(table, table + map.table.slots));
      position.post();
    },

    // The program has read this second from the clock.
    read: function(second) {
      if (ENVIRONMENT_IS_NODE || !Module['map']) return;
      position.state.second = second;
      position.post();
    },
  },

  // Called once, before main, by the guards' own start (steps.cpp).
  steps_begin__deps: ['$position'],
  steps_begin: function(first, count) {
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
  },
});

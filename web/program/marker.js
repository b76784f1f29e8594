// Where the program stands, for the page (an emscripten JavaScript
// library): at each read and clock read, its own functions on the stack,
// each with the line it stands on, and its table as its memory holds it;
// after a clock read, the second it read.  Posted to the page when any of
// it changes.  Module.map (program-map.py) names the functions by their
// index in the module, tells each coverage guard's block and its calls,
// and where the table is; Where (where.js) reads the stack with it.

mergeInto(LibraryManager.library, {
  $marker: {
    guards: null, // the coverage guards, each the step its block last began at
    state: { chain: [], table: [], second: null },
    posted: '',
    posting: false, // a post is on its way

    // Posted once the program has suspended or given the worker back its
    // turn: a build's second begins with a few clock reads at once, and
    // the page needs to hear only where they end.
    post: function() {
      if (marker.posting) return;
      marker.posting = true;
      setTimeout(function() {
        marker.posting = false;
        var text = JSON.stringify(marker.state);
        if (text !== marker.posted) {
          marker.posted = text;
          postMessage(Messages.at(marker.state.chain, marker.state.table, marker.state.second));
        }
      });
    },

    // The program calls an import, named as the map names it where the
    // program's own code calls it (time), else null.
    mark: function(name) {
      var map = Module['map'];
      if (ENVIRONMENT_IS_NODE || !map) return;
      var callee = name ? map[name] : null;
      var steps = marker.guards ? HEAPU32.subarray(marker.guards, marker.guards + map.guards.length) : [];
      marker.state.chain = Where.chain(Where.frames(new Error().stack || ''), callee, steps, map);
      marker.state.table = Array.from(HEAP32.subarray(map.table >> 2, (map.table >> 2) + map.slots));
      marker.post();
    },

    // The program has read this second from the clock.
    read: function(second) {
      if (ENVIRONMENT_IS_NODE || !Module['map']) return;
      marker.state.second = second;
      marker.post();
    },
  },

  // Called once, before main, by the guards' own start (steps.cpp).
  steps_begin__deps: ['$marker'],
  steps_begin: function(first, count) {
    var map = Module['map'];
    if (!map) return;
    // A map of another build would mark wrong lines: better a fault.
    if (count !== map.guards.length) {
      throw new Error('the program has ' + count + ' coverage guards, its map ' + map.guards.length);
    }
    marker.guards = first >> 2;
  },
});

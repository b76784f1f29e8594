// Where the program stands, for the page's source view (an emscripten
// JavaScript library): at each read and clock read, the innermost of the
// program's own functions on the stack, posted to the page when it
// changes.  Module.functions names them by their index in the WebAssembly
// module; the page's build sets it from the linker's symbol map.

mergeInto(LibraryManager.library, {
  $marker: {
    at: null,
    mark: function() {
      if (ENVIRONMENT_IS_NODE || !Module['functions']) return;
      var stack = new Error().stack || '';
      var frame = /wasm-function\[(\d+)\]/g;
      var name = null;
      for (var found; name === null && (found = frame.exec(stack));) {
        name = Module['functions'][found[1]] || null;
      }
      if (name !== marker.at) {
        marker.at = name;
        postMessage(Messages.at(name));
      }
    },
  },
});

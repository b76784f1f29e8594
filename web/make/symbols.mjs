// The program's own functions by their index in its WebAssembly module,
// from the linker's symbol map ("index:name", with blanks and parentheses
// escaped as \XX), for the page's source view.  A function the optimizer
// folded into its caller has none: the page then marks the caller.
// main's body is __original_main where main takes no arguments.

export function functionIndices(symbolMap, ownFunctions) {
  const indices = {};
  for (const entry of symbolMap.split("\n")) {
    const colon = entry.indexOf(":");
    const name = entry.slice(colon + 1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
    const own = /^(?:\(anonymous namespace\)::)?(\w+)\(/.exec(name);
    const found = name === "__original_main" || name === "main" ? "main" : own && own[1];
    if (found && ownFunctions.includes(found)) {
      indices[entry.slice(0, colon)] = found;
    }
  }
  return indices;
}

// Where the program stands, told from a stack trace and its coverage
// guards: pure logic, which the worker has bundled as the global Where and
// the unit tests import.
//
// Every engine names a WebAssembly frame wasm-function[N] in its stacks;
// only some add its code offset, so the lines come from the guards, alike
// in every engine.  A guard holds the step at which its block last began.
// For a function on the stack, its guard with the latest step is the block
// it stands in, and of that block's calls, the one to the frame inside it
// is the call it waits in.  Where none of them is, the frame inside was
// called by a callee that the optimizer dissolved into the block: one of
// the program's own, or else a library's (map.dissolved; web/map.json
// describes the map).

// A stack trace's WebAssembly frames, innermost first, as the module's
// function indices.
export function frames(stack) {
  return [...stack.matchAll(/wasm-function\[(\d+)\]/g)].map((found) => Number(found[1]));
}

// The program's own functions on the stack, outermost first, each with the
// lines it stands on: [{name, lines}].  indices are the stack's frames
// innermost first, callee what the innermost called (an import), steps the
// guards' steps, map the program's map.  A block that calls the same
// function twice stands on both lines, for the guards cannot tell them
// apart; where none of its calls can lead to the frame inside, it has no
// line.
export function chain(indices, callee, steps, map) {
  const found = [];
  indices.forEach((index, at) => {
    const name = map.functions[index];
    if (name === undefined) {
      return;
    }
    const inner = at === 0 ? callee : indices[at - 1];
    let latest = -1;
    map.guards.forEach(([owner], guard) => {
      if (owner === name && steps[guard] > 0 && (latest < 0 || steps[guard] > steps[latest])) {
        latest = guard;
      }
    });
    const calls = latest < 0 ? [] : map.guards[latest][1];
    const to = (wanted) => calls.filter(([called]) => called === wanted);
    let waits = to(inner);
    for (const kind of ["own", "library"]) {
      if (waits.length === 0) {
        waits = to(map.dissolved[kind]);
      }
    }
    const lines = waits.map(([, line]) => line);
    found.unshift({ name, lines: [...new Set(lines)] });
  });
  return found;
}

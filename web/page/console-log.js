// The console's log: the program's output and the lines sent, in the
// order they came, a text node for each, so that assistive technology
// reads out what was added and not the whole log.  changing() is told
// before it grows (sight.js keeps its newest part in sight).

export function createLog(log, changing) {
  return {
    write(text) {
      changing();
      log.append(text);
    },
    get text() {
      return log.textContent;
    },
  };
}

// What the program wrote, byte for byte, as a string of latin-1
// characters, as its C library's "C" locale means them.
export function latin1(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

// The console's log: the program's output and the lines sent, in the
// order they came, a text node for each, so that assistive technology
// reads out what was added and not the whole log.  The newest line is kept
// in view, once a frame however much comes: newest() says which element
// stands last (the field, the end notice, the error box).

export function createLog(log, newest) {
  let scrolling = false;

  function keepInView() {
    newest().scrollIntoView({ block: "nearest" });
  }

  return {
    write(text) {
      log.append(text);
      if (!scrolling) {
        scrolling = true;
        requestAnimationFrame(() => {
          scrolling = false;
          keepInView();
        });
      }
    },
    keepInView,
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

// The console's log: the program's output and the lines sent, in the
// order they came, a text node for each, so that assistive technology
// reads out what was added and not the whole log.  changing() is told
// before it grows (sight.js keeps its newest part in sight).  Looking back
// at a step of the run, the log fades what the program wrote after it, by
// a highlight of the browser's, which leaves the log's text as it is.

const LATER = "spaeter";

export function createLog(log, changing) {
  // This run's output: each piece's text node, and the bytes written
  // before it.
  let pieces = [];
  let written = 0;

  function append(text) {
    changing();
    const node = document.createTextNode(text);
    log.append(node);
    return node;
  }

  return {
    // A line sent, or what the page says between runs.
    write: append,
    // What the program wrote.
    output(text) {
      pieces.push([append(text), written]);
      written += text.length;
    },
    // A new run's output counts from its start.
    newRun() {
      pieces = [];
      written = 0;
    },
    // Fades what the program wrote after so many bytes of this run, or
    // (null) nothing.
    fade(after) {
      if (typeof CSS === "undefined" || !CSS.highlights) {
        return;
      }
      const piece = after === null ? undefined : pieces.find(([node, start]) => start + node.length > after);
      if (piece === undefined) {
        CSS.highlights.delete(LATER);
        return;
      }
      const later = document.createRange();
      later.setStart(piece[0], after - piece[1]);
      later.setEnd(log, log.childNodes.length);
      CSS.highlights.set(LATER, new Highlight(later));
    },
    get text() {
      return log.textContent;
    },
  };
}

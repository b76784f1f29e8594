// The program's source as the page shows it, a line to an element, and
// the one owner of its lines: their text, the lines a frame of the
// program stands on, and the mark of where the program stands.  The line
// it stands on is marked strongly, and as the current step for a screen
// reader; the lines where its callers wait for it more faintly.  A
// function whose line is not known is marked whole.  A step of the past
// that the learner looks back at is marked so too, in a colour of its
// own.  The view scrolls on
// its own, beside the console or below it, and follows the mark while the
// mark is in the part of it that is in sight: a teacher who has scrolled
// elsewhere stays there.

export function createSourceView(view) {
  const lines = view.querySelectorAll(".zeile");
  // The chain to mark, kept while the view is hidden: the page hears of
  // the program a few times a second, and a hidden view need not change.
  let chain = [];
  let past = false;
  let markedChain = JSON.stringify([chain, past]); // to mark again only when it changes

  // The elements of a frame's lines ({name, lines}).
  function linesOf({ name, lines: numbers }) {
    return numbers.length > 0
      ? numbers.map((number) => lines[number - 1]).filter(Boolean)
      : [...view.querySelectorAll(`.zeile[data-funktion="${name}"]`)];
  }

  // Where the mark stands in the part of the view that is in sight (its
  // box, as far as the window shows it), if the view scrolls.
  function markInSight() {
    const marked = view.querySelectorAll(".zeile.hier");
    if (view.hidden || marked.length === 0 || view.scrollHeight <= view.clientHeight) {
      return null;
    }
    const box = view.getBoundingClientRect();
    const top = Math.max(box.top, 0);
    return {
      height: Math.min(box.bottom, innerHeight) - top,
      top: marked[0].getBoundingClientRect().top - top,
      bottom: marked[marked.length - 1].getBoundingClientRect().bottom - top,
    };
  }

  function follows() {
    const stands = markInSight();
    return stands === null || (stands.bottom > 0 && stands.top < stands.height);
  }

  function bringIntoSight() {
    const stands = markInSight();
    if (stands !== null && (stands.top < 0 || stands.bottom > stands.height)) {
      view.scrollTop += stands.bottom - stands.top > stands.height
        ? stands.top : (stands.top + stands.bottom - stands.height) / 2;
    }
  }

  function mark() {
    const key = JSON.stringify([chain, past]);
    if (view.hidden || key === markedChain) {
      return;
    }
    markedChain = key;
    view.classList.toggle("rueckblick", past);
    const followed = follows();
    for (const line of view.querySelectorAll(".zeile.hier, .zeile.aufruf")) {
      line.classList.remove("hier", "aufruf");
      line.removeAttribute("aria-current");
    }
    chain.forEach((frame, at) => {
      const innermost = at === chain.length - 1;
      const marked = linesOf(frame);
      for (const line of marked) {
        line.classList.add(innermost ? "hier" : "aufruf");
      }
      if (innermost && marked.length > 0) {
        marked[0].setAttribute("aria-current", "step");
      }
    });
    if (followed) {
      bringIntoSight();
    }
  }

  return {
    // The code of a frame's lines, as the source has it, each trimmed.
    code(frame) {
      return frame.lines.map((number) => lines[number - 1]).filter(Boolean).map((line) => line.textContent.trim());
    },
    // The program's own functions on the stack, outermost first, each
    // with its lines ({name, lines}); [] for no mark; as where it stood
    // in the past.
    mark(stands, inThePast = false) {
      chain = stands;
      past = inThePast;
      mark();
    },
    // The view is shown, its start in sight: the mark, and in sight.
    shown() {
      mark();
      bringIntoSight();
    },
  };
}

// Where the program stands, in the source view, for as long as it runs:
// the line it stands on, marked strongly and as the current step for a
// screen reader, and the lines where its callers wait for it, more
// faintly.  A function whose line is not known is marked whole.  The view
// follows the mark while the mark is in sight: a teacher who has scrolled
// elsewhere stays there.  It scrolls on its own, beside the console or
// below it, so that following never moves the page away from the field.

export function createMarker(view) {
  const lines = view.querySelectorAll(".zeile");
  let markedChain = "[]"; // to mark again only when the chain changes

  // Where the mark stands in the view, if the view scrolls.
  function markInView() {
    const marked = view.querySelectorAll(".zeile.hier");
    if (view.hidden || marked.length === 0 || view.scrollHeight <= view.clientHeight) {
      return null;
    }
    const box = view.getBoundingClientRect();
    return {
      height: box.height,
      top: marked[0].getBoundingClientRect().top - box.top,
      bottom: marked[marked.length - 1].getBoundingClientRect().bottom - box.top,
    };
  }

  function inSight() {
    const stands = markInView();
    return stands === null || (stands.bottom > 0 && stands.top < stands.height);
  }

  function bringIntoView() {
    const stands = markInView();
    if (stands !== null && (stands.top < 0 || stands.bottom > stands.height)) {
      view.scrollTop += stands.bottom - stands.top > stands.height
        ? stands.top : (stands.top + stands.bottom - stands.height) / 2;
    }
  }

  function linesOf({ name, lines: numbers }) {
    return numbers.length > 0
      ? numbers.map((number) => lines[number - 1]).filter(Boolean)
      : [...view.querySelectorAll(`.zeile[data-funktion="${name}"]`)];
  }

  // The chain to mark, kept while the view is hidden: the page hears of
  // the program a few times a second, and a hidden view need not change.
  let chain = [];

  function shown() {
    mark();
    bringIntoView();
  }

  function mark() {
    const key = JSON.stringify(chain);
    if (view.hidden || key === markedChain) {
      return;
    }
    markedChain = key;
    const followed = inSight();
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
      bringIntoView();
    }
  }

  return {
    // The program's own functions on the stack, outermost first, each
    // with its lines ({name, lines}); none: no mark.
    mark(stands) {
      chain = stands || [];
      mark();
    },
    // The view has just been shown: the mark, and in sight.
    shown,
    // Asked for: the mark in sight, in the view and on the page.
    show() {
      shown();
      const marked = view.querySelector(".zeile.hier");
      if (marked !== null) {
        marked.scrollIntoView({ block: "nearest" });
      }
    },
  };
}

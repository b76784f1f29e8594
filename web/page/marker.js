// Where the program stands: the lines of the function it is in, marked in
// the source view for as long as it runs.  Where the view scrolls of its
// own (beside the console), the mark is followed while it is in sight: a
// teacher who has scrolled elsewhere stays there.

export function createMarker(view) {
  // The view, if it scrolls, and where the mark stands in it.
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

  return {
    // The function name, or null: no mark.
    mark(name) {
      const followed = inSight();
      for (const line of view.querySelectorAll(".zeile.hier")) {
        line.classList.remove("hier");
      }
      if (name) {
        for (const line of view.querySelectorAll(`.zeile[data-funktion="${name}"]`)) {
          line.classList.add("hier");
        }
      }
      if (followed) {
        bringIntoView();
      }
    },
    // The view has just been shown: the mark in sight.
    bringIntoView,
  };
}

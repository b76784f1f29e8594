// The guide and the program's source: panels beside the console or below
// it, one at a time, each shown and hidden by its button; a second press
// hides it.  Below the console, a panel is brought into sight when shown;
// beside it, it is in sight already.  shown(view) is told of the panel
// shown, or of null.
//
// A panel beside the console scrolls on its own, the guide below it with
// the page (the source there on its own too): a tablet turned, or a
// window resized, across the width where the panel moves from one place
// to the other would leave its reader at the panel's start or in the
// console.  So the part of the panel the reader has at the top is noted
// as they scroll, and brought back to the top when the panel has moved.

export function createPanels(pairs, body, shown) {
  const panels = new Map(pairs);
  let current = null;
  let reading = null; // the part of the shown panel at the top of its view
  let beside = false;

  const isBeside = (view) => view.getBoundingClientRect().left > 0;

  function note() {
    // (Not by a scroll that the panel's move makes, before the resize.)
    if (current === null || isBeside(current) !== beside) {
      return;
    }
    // (The top of the window, or of the panel where that is lower.)
    const top = Math.max(0, current.getBoundingClientRect().top);
    reading = [...current.querySelectorAll("h2, h3, p, li, dt, dd, .zeile")]
      .find((part) => part.getBoundingClientRect().bottom > top) || null;
  }

  function show(view) {
    for (const [button, each] of panels) {
      each.hidden = each !== view;
      button.setAttribute("aria-expanded", String(each === view));
    }
    body.classList.toggle("mit-seite", view !== null);
    current = view;
    reading = null;
    if (view !== null) {
      beside = isBeside(view);
      if (view.getBoundingClientRect().top >= innerHeight) {
        view.scrollIntoView({ block: "nearest" });
      }
    }
    shown(view);
  }

  for (const [button, view] of panels) {
    button.addEventListener("click", () => show(view.hidden ? view : null));
  }
  // Scrolls of the page and of the panel alike (they do not bubble).
  document.addEventListener("scroll", note, { capture: true, passive: true });
  window.addEventListener("resize", () => {
    if (current !== null && isBeside(current) !== beside) {
      beside = !beside;
      if (reading !== null) {
        reading.scrollIntoView({ block: "start" });
      }
    }
  });

  return {
    // Shows a panel, if it is not shown.
    open(view) {
      if (current !== view) {
        show(view);
      }
    },
    // Hides the panel that is shown, if any.
    close() {
      if (current !== null) {
        show(null);
      }
    },
  };
}

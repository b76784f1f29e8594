// The guide and the program's source: panels beside the console or below
// it, one at a time, each shown and hidden by its button; a second press
// hides it.  shown(view) is told of the panel shown, or of null, once it
// is laid out, and again when it is asked for while shown (where it comes
// into sight is sight.js's).

export function createPanels(pairs, body, { changing, shown }) {
  const panels = new Map(pairs);
  let current = null;

  function show(view) {
    changing();
    for (const [button, each] of panels) {
      each.hidden = each !== view;
      button.setAttribute("aria-expanded", String(each === view));
    }
    body.classList.toggle("mit-seite", view !== null);
    current = view;
    shown(view);
  }

  for (const [button, view] of panels) {
    button.addEventListener("click", () => show(view.hidden ? view : null));
  }

  return {
    // Shows a panel, or, shown, brings it into sight again.
    open(view) {
      if (current !== view) {
        show(view);
      } else {
        shown(view);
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

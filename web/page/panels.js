// The guide and the program's source: panels beside the console or below
// it, one at a time, each shown and hidden by its button; a second press
// hides it.  Below the console, a panel is brought into sight when shown;
// beside it, it is in sight already.  shown(view) is told of the panel
// shown, or of null.

export function createPanels(pairs, body, shown) {
  const panels = new Map(pairs);

  function show(view) {
    for (const [button, each] of panels) {
      each.hidden = each !== view;
      button.setAttribute("aria-expanded", String(each === view));
    }
    body.classList.toggle("mit-seite", view !== null);
    if (view !== null && view.getBoundingClientRect().top >= innerHeight) {
      view.scrollIntoView({ block: "nearest" });
    }
    shown(view);
  }

  for (const [button, view] of panels) {
    button.addEventListener("click", () => show(view.hidden ? view : null));
  }

  return {
    // Hides the panel that is shown, if any.
    close() {
      if ([...panels.values()].some((view) => !view.hidden)) {
        show(null);
      }
    },
  };
}

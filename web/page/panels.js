// The guide and the program's source: panels beside the console or below
// it, one at a time, each shown and hidden by its button; a second press
// hides it.  Below the console, a panel is brought into sight when shown;
// beside it, it is in sight already.  shown(view) is told of the panel
// shown, or of null.

export function createPanels(pairs, body, shown) {
  const panels = new Map(pairs);
  for (const [button, view] of panels) {
    button.addEventListener("click", () => {
      const showing = view.hidden;
      for (const [other, otherView] of panels) {
        otherView.hidden = !(showing && otherView === view);
        other.setAttribute("aria-expanded", String(!otherView.hidden));
      }
      body.classList.toggle("mit-seite", showing);
      if (showing && view.getBoundingClientRect().top >= innerHeight) {
        view.scrollIntoView({ block: "nearest" });
      }
      shown(showing ? view : null);
    });
  }
}

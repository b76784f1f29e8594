// An on-screen keyboard that opens over the field, on a phone or tablet,
// makes what is visible of the page shorter: the field is brought back
// into view, but only then.  A reader of the guide or the source who
// turns the device, resizes the window or zooms stays where they are.

export function keepTheFieldAboveTheKeyboard(field, bringIntoView) {
  const view = window.visualViewport;
  if (!view) {
    return;
  }
  let height = view.height;
  const fieldInView = () => {
    const box = field.getBoundingClientRect();
    return box.bottom > 0 && box.top < view.height;
  };
  // Whether the field was in view before the keyboard came, noted as the
  // reader scrolls, but not by a scroll that a resize makes.
  let wasInView = fieldInView();
  const note = () => {
    if (view.height === height) {
      wasInView = fieldInView();
    }
  };
  window.addEventListener("scroll", note, { passive: true });
  view.addEventListener("scroll", note, { passive: true });
  view.addEventListener("resize", () => {
    const shorter = view.height < height;
    height = view.height;
    if (shorter && wasInView && document.activeElement === field) {
      bringIntoView();
    }
    wasInView = fieldInView();
  });
}

// An on-screen keyboard that opens over the field, on a phone or tablet,
// makes what is visible of the page shorter, and only that: the field is
// brought back into view, but only then, and only if it stood in view
// before.  A reader of the guide or the source who turns the device,
// resizes the window or zooms stays where they are.

export function keepTheFieldAboveTheKeyboard(field, bringIntoView) {
  const view = window.visualViewport;
  if (!view) {
    return;
  }
  let { width, height, scale } = view;
  view.addEventListener("resize", () => {
    // A keyboard takes the bottom of what is visible, and the page stays
    // where it was: where the field stands now is where it stood, and what
    // was visible ended lower.  A pinch zoom changes the scale, a turn the
    // width.
    const keyboard = view.height < height && view.width === width && view.scale === scale;
    const box = field.getBoundingClientRect();
    const stoodInView = box.bottom > view.offsetTop && box.top < view.offsetTop + height;
    ({ width, height, scale } = view);
    if (keyboard && stoodInView && document.activeElement === field) {
      bringIntoView();
    }
  });
}

// The one owner of where the keys go on the page: every key-down, in the
// field or anywhere else, is decided by keys.js and done here; and a
// control that has the keys and goes, or can no longer be pressed, hands
// them on (handOn): to the control named in its place, else to the field.  A key for
// the field gives the field the keys first, so that the key lands there,
// or the field's own action (line-input.js) is done at once.  A press of
// any button with the mouse, or a tap, leaves the keys where they were, in
// the field; a click or tap anywhere else in the console gives them back
// to it (on a tablet that brings up the on-screen keyboard, which only a
// focus inside the tap itself does), but for a selection made to copy,
// which stays until the learner types, and the strip's lines, which show
// the source.

import { decide, placeOf } from "./keys.js";

// Escape closes the open panel (escape()) and brings the field into
// sight (sight.js, typed()); F8 and F9 are pause() and step().  instead
// pairs a control with the one that stands in its place.
export function ownTheKeys(field, input, { escape, typed, pause, step, instead = new Map() }) {
  const selected = () => field.selectionStart !== field.selectionEnd || getSelection().toString() !== "";

  document.addEventListener("keydown", (event) => {
    const place = placeOf(event.target, field);
    const action = decide(event, place, { selected: selected(), open: !field.readOnly });
    if (action === "own") {
      return;
    }
    if (action === "pause" || action === "step") {
      event.preventDefault();
      (action === "pause" ? pause : step)();
      return;
    }
    if (action !== "none" && document.activeElement !== field) {
      field.focus();
    }
    if (action === "escape") {
      escape();
      typed();
    } else if (action !== "type") {
      // (A character typed lands in the field, focused now.)
      event.preventDefault();
      if (action !== "none") {
        input.act(action);
      }
    }
  });

  document.addEventListener("mousedown", (event) => {
    if (event.target.closest("button")) {
      event.preventDefault();
    }
  });
  document.querySelector("main").addEventListener("click", (event) => {
    if (!event.target.closest("button, input, label, .stelle") && getSelection().isCollapsed) {
      // (Where they read: a key brings the field into sight.)
      field.focus({ preventScroll: true });
    }
  });

  // The control that last had the keys: a browser takes them from one
  // that goes, to the page itself, at once.
  let holder = null;
  document.addEventListener("focusin", (event) => {
    holder = event.target;
  });
  const gone = (control) => control.disabled || control.getClientRects().length === 0;
  return {
    handOn() {
      const control = document.activeElement === document.body ? holder : document.activeElement;
      if (control && control !== field && control.matches("button, input") && gone(control)) {
        const other = instead.get(control);
        (other && !gone(other) ? other : field).focus();
      }
    },
  };
}

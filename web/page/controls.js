// The buttons beside the state line while the program runs: "Anhalten",
// or "Weiter" in its place while the program is held, "Schritt", which a
// held program alone can take, and "Abbrechen".  Each shows, and can be
// pressed, as the run (run.js) allows.  A button that has the keys hands
// them on when it goes or can no longer be pressed: Anhalten and Weiter
// to each other, else to the field, which Abbrechen also gives them back
// to after a Tab took them.  pause() is told of Anhalten and Weiter,
// step() of Schritt, stop() of Abbrechen.

import * as Run from "./run.js";

export function createControls(buttons, field, { pause, step, stop: cancel }) {
  const { hold, go, step: stepper, stop } = buttons;
  hold.addEventListener("click", pause);
  go.addEventListener("click", pause);
  stepper.addEventListener("click", step);
  stop.addEventListener("click", () => {
    cancel();
    field.focus();
  });

  return {
    render(run) {
      const running = Run.runs(run);
      const had = Object.values(buttons).find((button) => button === document.activeElement);
      hold.hidden = !running || run.hold;
      hold.disabled = !Run.canHold(run);
      go.hidden = !running || !run.hold;
      stepper.hidden = !running;
      stepper.disabled = !run.held;
      stop.hidden = !running;
      if (had && (had.hidden || had.disabled)) {
        const instead = had === hold ? go : had === go ? hold : field;
        (instead.hidden || instead.disabled ? field : instead).focus();
      }
    },
  };
}

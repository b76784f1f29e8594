// The buttons beside the state line while the program runs: "Anhalten",
// or "Weiter" in its place while the program is held, "Schritt", which a
// held program alone can take, and "Abbrechen".  Each shows, and can be
// pressed, as the run (run.js) allows.  pause() is told of Anhalten and
// Weiter, step() of Schritt, stop() of Abbrechen.  Anhalten and Weiter
// stand in each other's place (instead).

import * as Run from "./run.js";

export function createControls(buttons, { pause, step, stop: cancel }) {
  const { hold, go, step: stepper, stop } = buttons;
  hold.addEventListener("click", pause);
  go.addEventListener("click", pause);
  stepper.addEventListener("click", step);
  stop.addEventListener("click", cancel);

  return {
    instead: new Map([[hold, go], [go, hold]]),
    render(run) {
      const running = Run.runs(run);
      hold.hidden = !running || run.hold;
      hold.disabled = !Run.canHold(run);
      go.hidden = !running || !run.hold;
      stepper.hidden = !running;
      stepper.disabled = !run.held;
      stop.hidden = !running;
    },
  };
}

// The program's state below the console, beside its text and never in it:
// whether it waits for the learner, works, or is held, and how long it
// has worked.  data-zustand says it at once; the text follows within a
// frame, "rechnet" only once the program has been busy a moment, so that
// a read answered at once does not make it flicker.  A screen reader
// hears of a build that takes a while once (and again as it goes on after
// a hold), not of every second.
// Held, the seconds stop counting, and go on from there when it goes on.

import { onceAFrame } from "./frame.js";

// How long the program must have been busy before the line says so, ms.
export const SHOW_BUSY_AFTER = 150;
const TICK_AFTER = 50;
const SAID = {
  wartet: "Das Programm wartet auf deine Eingabe.",
  angehalten: "Das Programm ist angehalten.",
};
const ANNOUNCED = "Das Programm rechnet. Das kann eine Weile dauern.";

export function createStateLine(line, announcer) {
  let shown = false;
  let state = "rechnet"; // "wartet", "rechnet" or "angehalten"
  let busy = 0; // ms busy before since, in this spell of work
  let since = 0; // when it last began to work, or went on
  let ticking = null;

  // (Only what changed: a frame that changes nothing costs nothing.)
  function say(text) {
    line.hidden = false;
    line.classList.toggle("wartet", state === "wartet");
    line.classList.toggle("angehalten", state === "angehalten");
    if (line.textContent !== text) {
      line.textContent = text;
    }
  }

  const working = () => busy + (state === "rechnet" ? Date.now() - since : 0);

  function draw() {
    clearTimeout(ticking);
    if (!shown) {
      return;
    }
    if (state !== "rechnet") {
      say(SAID[state]);
      return;
    }
    const spent = working();
    if (spent < SHOW_BUSY_AFTER && line.classList.contains("wartet")) {
      ticking = setTimeout(drawSoon, SHOW_BUSY_AFTER - spent);
      return;
    }
    const seconds = Math.floor(spent / 1000);
    say(seconds === 0 ? "Das Programm rechnet." : `Das Programm rechnet seit ${seconds} s.`);
    if (seconds >= 1 && announcer.textContent === "") {
      announcer.textContent = ANNOUNCED;
    }
    // Again just after the clock's next second begins: the strip, which
    // moves on with the program's clock then, draws this line in its own
    // frame first (refresh), so that a build redraws once a second.
    ticking = setTimeout(drawSoon, 1000 - (Date.now() % 1000) + TICK_AFTER);
  }
  const drawSoon = onceAFrame(draw);

  function set(now) {
    if (now !== state) {
      if (state === "rechnet") {
        busy = working();
      }
      if (state === "wartet" || now === "wartet") {
        // A new spell of work, after a wait or before one.
        busy = 0;
      }
      state = now;
      since = Date.now();
      line.dataset.zustand = state;
      // Held, a screen reader hears so; going on, once more that it works.
      announcer.textContent = state === "angehalten" ? SAID.angehalten : "";
      drawSoon();
    }
  }

  return {
    // A program starts: it works, counted from now, and nothing has been
    // announced of it yet.
    start() {
      shown = true;
      state = "rechnet";
      busy = 0;
      since = Date.now();
      announcer.textContent = "";
      line.dataset.zustand = state;
      drawSoon();
    },
    // Drawn now, in a frame that draws anyway.
    refresh() {
      if (shown) {
        draw();
      }
    },
    // What the program does: "wartet", "rechnet" or "angehalten".
    set(now) {
      if (shown) {
        set(now);
      }
    },
    // The program has ended: the line says nothing.
    hide() {
      shown = false;
      clearTimeout(ticking);
      line.hidden = true;
      delete line.dataset.zustand;
      announcer.textContent = "";
    },
  };
}

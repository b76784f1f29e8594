// The program's state below the console, beside its text and never in it:
// whether it waits for the learner or works, and for how long.
// data-zustand says it at once; the text follows within a frame,
// "rechnet" only once the program has been busy a moment, so that a read
// answered at once does not make it flicker.  A screen reader hears of a
// build that takes a while, once, and not of every second.

import { onceAFrame } from "./frame.js";

// How long the program must have been busy before the line says so, ms.
export const SHOW_BUSY_AFTER = 150;
const TICK_AFTER = 50;
const WAITS = "Das Programm wartet auf deine Eingabe.";
const ANNOUNCED = "Das Programm rechnet. Das kann eine Weile dauern.";

export function createStateLine(line, announcer) {
  let shown = false;
  let waiting = false;
  let since = 0;
  let ticking = null;

  // (Only what changed: a frame that changes nothing costs nothing.)
  function say(text, waits) {
    line.hidden = false;
    line.classList.toggle("wartet", waits);
    if (line.textContent !== text) {
      line.textContent = text;
    }
  }

  function draw() {
    clearTimeout(ticking);
    if (!shown) {
      return;
    }
    if (waiting) {
      say(WAITS, true);
      return;
    }
    const busy = Date.now() - since;
    if (busy < SHOW_BUSY_AFTER && line.classList.contains("wartet")) {
      ticking = setTimeout(drawSoon, SHOW_BUSY_AFTER - busy);
      return;
    }
    const seconds = Math.floor(busy / 1000);
    say(seconds === 0 ? "Das Programm rechnet." : `Das Programm rechnet seit ${seconds} s.`, false);
    if (seconds >= 1 && announcer.textContent === "") {
      announcer.textContent = ANNOUNCED;
    }
    // Again just after the clock's next second begins: the strip, which
    // moves on with the program's clock then, draws this line in its own
    // frame first (refresh), so that a build redraws once a second.
    ticking = setTimeout(drawSoon, 1000 - (Date.now() % 1000) + TICK_AFTER);
  }
  const drawSoon = onceAFrame(draw);

  function set(waits) {
    if (waits !== waiting) {
      waiting = waits;
      since = Date.now();
      announcer.textContent = "";
    }
    line.dataset.zustand = waiting ? "wartet" : "rechnet";
    drawSoon();
  }

  return {
    // A program starts: it works, counted from now, and nothing has been
    // announced of it yet.
    start() {
      shown = true;
      waiting = false;
      since = Date.now();
      announcer.textContent = "";
      set(false);
    },
    // Drawn now, in a frame that draws anyway.
    refresh() {
      if (shown) {
        draw();
      }
    },
    // Whether it waits for input, or works.
    set(waits) {
      if (shown) {
        set(waits);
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

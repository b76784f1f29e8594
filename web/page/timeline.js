// Looking back through the run ("Verlauf"): a slider below the strip goes
// through the steps the recorder (recorder.js) keeps of it, "Schritt N von
// M" beside it, and at its end where the program stands now ("jetzt"),
// where that is no step yet: a clock read not yet answered, as one held.
// It is there once there is a step to go back to, while the program stands
// still: held, waiting for the learner, or ended; not while it works.  A
// Schritt brings it back to now.  Moved into the
// past, it shows that step in the strip and the source, plainly as the
// past ("Rückblick"), and fades in the log what the program wrote after
// it.  Once the program has ended, its last state stays, plainly as the
// last one, until the next run begins; the slider still goes back.  The
// strip and the source view (strip.js, source-view.js) show what it
// shows, the log fades (console-log.js), and changing() is told before.

// The slider's range over the steps kept (first to total) and now: its
// end is now, a place of its own where now is no step yet (reading), else
// the newest step's.
export function range(first, total, reading) {
  return { min: first, max: total + (reading ? 1 : 0) };
}

export function createTimeline(box, recorder, { strip, source, log, changing }) {
  const slider = box.querySelector("input");
  const said = box.querySelector("output");
  let live = null; // where the program stands now
  let ended = false; // the run has ended: its last state stays
  let looking = null; // the number of the step looked at, or null: now
  let offered = false; // the program stands still

  function render() {
    if (live === null) {
      return;
    }
    changing();
    const total = recorder.total;
    const { min, max } = range(recorder.first, total, live.reading);
    box.hidden = !offered || max - min < 1;
    if (looking !== null && (looking < min || looking >= max)) {
      looking = looking < min ? min : null;
    }
    slider.min = String(min);
    slider.max = String(max);
    slider.value = String(looking === null ? max : looking);
    const where = looking === null && live.reading ? "jetzt" : `Schritt ${looking || total} von ${total}`;
    said.textContent = where;
    slider.setAttribute("aria-valuetext", where);
    if (looking === null) {
      const view = recorder.live(live);
      strip.show(view, ended ? "Letzter Stand" : "");
      // (The program gone, its last state is the past.)
      source.mark(view.chain, ended);
      log.fade(null);
    } else {
      const step = recorder.at(looking);
      strip.show(step, `Rückblick: ${where}`);
      source.mark(step.chain, true);
      log.fade(step.written);
    }
  }

  slider.addEventListener("input", () => {
    looking = Number(slider.value) >= Number(slider.max) ? null : Number(slider.value);
    render();
  });

  return {
    // The program's steps, as the worker tells them.
    record(steps) {
      for (const step of steps) {
        recorder.add(step);
      }
    },
    // Where the program stands now.
    now(where) {
      live = where;
      render();
    },
    // Whether the program stands still; if not, the strip shows now.
    offer(still) {
      if (still !== offered) {
        offered = still;
        looking = still ? looking : null;
        render();
      }
    },
    // The strip shows now again (a Schritt).
    follow() {
      looking = null;
      render();
    },
    // The run has ended, where the program stood last (null: where it
    // was drawn last).
    end(where) {
      live = where || live;
      ended = true;
      offered = true;
      render();
    },
    // A new run: nothing to look back at.
    reset() {
      recorder.clear();
      live = null;
      looking = null;
      ended = false;
      offered = false;
      box.hidden = true;
      strip.hide();
      source.mark([]);
      log.fade(null);
    },
  };
}

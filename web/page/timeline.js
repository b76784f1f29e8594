// Looking back through the run ("Verlauf"): a slider below the strip goes
// through the steps the recorder (recorder.js) keeps of it, "Schritt N von
// M" beside it, its end where the program stands now.  It is there while
// the program stands still: held, waiting for the learner, or ended; not
// while it works, which brings the strip back to now.  Moved into the
// past, it shows that step in the strip and the source, plainly as the
// past ("Rückblick"), and fades in the log what the program wrote after
// it.  Once the program has ended, its last state stays, plainly as the
// last one, until the next run begins; the slider still goes back.  The
// strip and the source view (strip.js, source-view.js) show what it
// shows, the log fades (console-log.js), and changing() is told before.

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
    const total = recorder.total;
    box.hidden = total === 0 || !offered;
    slider.min = String(recorder.first);
    slider.max = String(Math.max(total, recorder.first));
    if (looking !== null && looking < recorder.first) {
      looking = recorder.first;
    }
    const number = looking === null ? total : looking;
    slider.value = String(number);
    const where = `Schritt ${number} von ${total}`;
    said.textContent = where;
    slider.setAttribute("aria-valuetext", where);
    changing();
    if (looking === null) {
      const view = recorder.live(live);
      strip.show(view, ended ? "Letzter Stand" : "");
      // (The program gone, it stands nowhere in its source.)
      source.mark(ended ? [] : view.chain);
      log.fade(null);
    } else {
      const step = recorder.at(looking);
      strip.show(step, `Rückblick: ${where}`);
      source.mark(step.chain, true);
      log.fade(step.written);
    }
  }

  slider.addEventListener("input", () => {
    const value = Number(slider.value);
    looking = value >= recorder.total ? null : value;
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
      log.fade(null);
    },
    // Whether the learner looks back.
    get past() {
      return looking !== null;
    },
  };
}

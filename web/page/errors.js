// What went wrong, in the box below the console: the page's own faults,
// which stay, and the run's report (run.js), which goes with a new start.

export function createErrors(box) {
  const faults = [];
  let report = null;

  function draw() {
    const all = report === null ? faults : [...faults, report];
    box.textContent = all.join("\n");
    box.hidden = all.length === 0;
  }

  function show(text) {
    faults.push(String(text));
    draw();
  }
  window.addEventListener("error", (event) => show("Fehler: " + event.message));
  window.addEventListener("unhandledrejection", (event) => show("Fehler: " + event.reason));

  return {
    // A fault of the page's own.
    show,
    // The run's report, or null for none.
    report(text) {
      if (text !== report) {
        report = text;
        draw();
      }
    },
  };
}

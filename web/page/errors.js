// What went wrong, in the box below the console: the page's own faults
// stay, a program's failure goes with a new start.

export function createErrors(box) {
  let errors = [];

  function draw() {
    box.textContent = errors.map((error) => error.text).join("\n");
    box.hidden = errors.length === 0;
  }

  return {
    // A fault of the page's own, or of its program (ofProgram).
    show(text, ofProgram = false) {
      errors.push({ text: String(text), ofProgram });
      draw();
    },
    // A new start: the program's failures are gone.
    clearProgram() {
      errors = errors.filter((error) => !error.ofProgram);
      draw();
    },
  };
}

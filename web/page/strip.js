// The program at work, in a strip below the console that is in sight on
// every screen while it runs: its own functions on the stack with the
// lines they stand on, the code of the innermost line, its table as its
// memory holds it, and the second it last read from the clock.  The table
// shows slots 1 on (slot 0 is never used), digits that an earlier, longer
// palindrome left in memory too, for memory keeps them; the slot that
// changed last is marked.  A click or tap on the lines opens the source
// there.

export function createStrip(strip, sourceView, open) {
  const chainLine = strip.querySelector(".kette");
  const codeLine = strip.querySelector(".code");
  const table = strip.querySelector("ol");
  const second = strip.querySelector(".sekunde");
  const sourceLines = sourceView.querySelectorAll(".zeile");
  let slots = [];
  // What is shown, so that a message that changes one part redraws only
  // that one: the page hears of the program a few times a second.
  let shownChain = "";

  // (A pointer's way there: from the keyboard, "Quelltext" does the same,
  // without a control whose name would change a few times a second.)
  strip.querySelector(".stelle").addEventListener("click", open);

  function showChain(chain) {
    const key = JSON.stringify(chain);
    if (key === shownChain) {
      return;
    }
    shownChain = key;
    chainLine.replaceChildren();
    chain.forEach(({ name, lines }, at) => {
      if (at > 0) {
        chainLine.append(" › ");
      }
      const frame = document.createElement("span");
      frame.className = at === chain.length - 1 ? "hier" : "aufruf";
      frame.textContent = lines.length > 0 ? `${name}, Zeile ${lines.join(" oder ")}` : name;
      chainLine.append(frame);
    });
    const innermost = chain[chain.length - 1];
    const line = innermost && sourceLines[innermost.lines[0] - 1];
    const code = line ? line.textContent.trim() : "";
    if (codeLine.textContent !== code) {
      codeLine.textContent = code;
    }
  }

  function showTable(values) {
    if (slots.length !== values.length - 1) {
      slots = values.slice(1).map((_, at) => {
        const slot = document.createElement("li");
        slot.dataset.platz = String(at + 1);
        table.append(slot);
        return slot;
      });
    }
    let changed = null;
    slots.forEach((slot, at) => {
      const value = String(values[at + 1]);
      if (slot.textContent !== value) {
        // (Not when the table is first shown.)
        if (slot.textContent !== "") {
          changed = slot;
        }
        slot.textContent = value;
      }
    });
    if (changed !== null) {
      for (const slot of table.querySelectorAll(".neu")) {
        slot.classList.remove("neu");
        slot.removeAttribute("aria-current");
      }
      changed.classList.add("neu");
      changed.setAttribute("aria-current", "true");
    }
  }

  return {
    // Where the program stands: {chain, table, second}.
    show({ chain, table: values, second: read }) {
      showChain(chain);
      showTable(values);
      const text = read === null ? "–" : String(read);
      if (second.textContent !== text) {
        second.textContent = text;
      }
      strip.hidden = false;
    },
    // The program has ended: a new one starts with memory of its own.
    hide() {
      strip.hidden = true;
      shownChain = "";
      slots = [];
      table.replaceChildren();
    },
  };
}

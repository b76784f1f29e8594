// The program at work, in a strip below the console that is in sight on
// every screen while it runs: its own functions on the stack with the
// lines they stand on, the code of the innermost line (of both, where the
// page cannot tell which of two it is), its table as its memory holds it,
// and the second it last read from the clock.  The table is named and
// numbered as the program's map says (its first slot the first the
// program uses); digits that an earlier, longer palindrome left in memory
// show too, for memory keeps them; the slot that changed last is marked.
// A click or tap on the lines, or the button beside them, opens the
// source there.

export function createStrip(strip, source, table, open) {
  const chainLine = strip.querySelector(".kette");
  const codeLine = strip.querySelector(".code");
  const list = strip.querySelector("ol");
  const second = strip.querySelector(".sekunde");
  let slots = [];
  // What is shown, so that a message that changes one part redraws only
  // that one: the page hears of the program a few times a second.
  let shownChain = "";

  strip.querySelector(".tabelle code").textContent = table.name;
  list.setAttribute("aria-label", table.name);
  // (A pointer's way there, and, by the button in them, the keyboard's:
  // the lines are no control, whose name would change a few times a
  // second.)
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
    const code = chain.length > 0 ? source.code(chain[chain.length - 1]).join("\n") : "";
    if (codeLine.textContent !== code) {
      codeLine.textContent = code;
    }
  }

  function showTable(values) {
    const shown = values.slice(table.first);
    if (slots.length !== shown.length) {
      slots = shown.map((_, at) => {
        const slot = document.createElement("li");
        slot.dataset.platz = String(table.first + at);
        list.append(slot);
        return slot;
      });
    }
    let changed = null;
    slots.forEach((slot, at) => {
      const value = String(shown[at]);
      if (slot.textContent !== value) {
        // (Not when the table is first shown.)
        if (slot.textContent !== "") {
          changed = slot;
        }
        slot.textContent = value;
      }
    });
    if (changed !== null) {
      for (const slot of list.querySelectorAll(".neu")) {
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
      list.replaceChildren();
    },
  };
}

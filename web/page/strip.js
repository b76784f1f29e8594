// The program at work, in a strip below the console that is in sight on
// every screen: its own functions on the stack with the lines they stand
// on, the code of the innermost line (of both, where the page cannot tell
// which of two it is), what it draws, its table as its memory holds it,
// and the second it last read from the clock, with the clock's time of
// day.  The table is named and numbered as the program's map says (its
// first slot the first the program uses).  The slot that changed last is
// marked, and the slot being drawn; digits that an earlier, longer
// palindrome left beyond this build's half show apart, for memory keeps
// them.  The strip shows where the program stands now, or a step of its
// past that the learner looks back at, or, once it has ended, its last
// state, each plainly as what it is.  A click or tap on the lines, or the
// button beside them, opens the source there.

// What the program draws, in words a learner understands: the slot, and,
// drawing it again because its digit equals the one before it, that and
// which of its draws in this second this is.  view holds the table (from
// slot first on), the slot drawn (0: none), how often it draws it in its
// second with this draw, and whether it draws again; lines are the
// builder's.
export function drawing({ table, slot, draws, again }, first, lines) {
  if (slot < 1) {
    return "";
  }
  const digit = (number) => table[number - first];
  if (!again) {
    return `Platz ${slot}: ziehen (Zeile ${lines.first})`;
  }
  const often = draws > 1 ? `, zum ${draws}. Mal in dieser Sekunde` : "";
  return `Platz ${slot}: ${digit(slot)} wie Platz ${slot - 1} – noch einmal ziehen (Zeile ${lines.again})${often}`;
}

const timeOfDay = new Intl.DateTimeFormat("de-DE", { hour: "2-digit", minute: "2-digit", second: "2-digit" });

export function createStrip(strip, source, map, open) {
  const table = map.table;
  const label = strip.querySelector(".rueckblick");
  const chainLine = strip.querySelector(".kette");
  const codeLine = strip.querySelector(".code");
  const drawLine = strip.querySelector(".zug");
  const list = strip.querySelector("ol");
  const second = strip.querySelector(".sekunde");
  const clockTime = strip.querySelector(".uhrzeit");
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

  function put(element, text) {
    if (element.textContent !== text) {
      element.textContent = text;
    }
  }

  function showChain(chain) {
    const key = JSON.stringify(chain);
    if (key === shownChain) {
      return;
    }
    shownChain = key;
    chainLine.replaceChildren();
    chain.forEach(({ name, lines }, at) => {
      if (at > 0) {
        // (A sign for the eye; a screen reader hears the names one by one.)
        const between = document.createElement("span");
        between.setAttribute("aria-hidden", "true");
        between.textContent = " › ";
        chainLine.append(between);
      }
      const frame = document.createElement("span");
      frame.className = at === chain.length - 1 ? "hier" : "aufruf";
      frame.textContent = lines.length > 0 ? `${name}, Zeile ${lines.join(" oder ")}` : name;
      chainLine.append(frame);
    });
    put(codeLine, chain.length > 0 ? source.code(chain[chain.length - 1]).join("\n") : "");
  }

  // A slot: its number for the eye, "Platz N: " for a screen reader,
  // which reads it as one, and its digit.
  function slotFor(number) {
    const slot = document.createElement("li");
    slot.dataset.platz = String(number);
    const shown = document.createElement("span");
    shown.className = "nummer";
    shown.setAttribute("aria-hidden", "true");
    shown.textContent = String(number);
    const heard = document.createElement("span");
    heard.className = "unsichtbar";
    heard.textContent = `Platz ${number}: `;
    const digit = document.createElement("span");
    digit.className = "ziffer";
    slot.append(shown, heard, digit);
    list.append(slot);
    return slot;
  }

  function showTable({ table: values, changed, slot: drawn, half }) {
    if (slots.length !== values.length) {
      slots = Array.from(values, (_, at) => slotFor(table.first + at));
    }
    slots.forEach((slot, at) => {
      const number = table.first + at;
      put(slot.lastChild, String(values[at]));
      slot.classList.toggle("neu", number === changed);
      slot.classList.toggle("zieht", number === drawn);
      slot.classList.toggle("alt", half !== null && number > half);
      if (number === changed) {
        slot.setAttribute("aria-current", "true");
      } else {
        slot.removeAttribute("aria-current");
      }
    });
  }

  return {
    // A state of the program's: {chain, table, second, changed, slot,
    // draws, again, half}; said, how it is shown: "" where the program
    // stands now, else the label that says what it is.
    show(view, said) {
      showChain(view.chain);
      put(drawLine, drawing(view, table.first, map.drawing));
      showTable(view);
      put(second, view.second === null ? "–" : String(view.second));
      put(clockTime, view.second === null ? "" : `(${timeOfDay.format(new Date(view.second * 1000))})`);
      put(label, said);
      label.hidden = said === "";
      strip.classList.toggle("vergangen", said !== "");
      strip.hidden = false;
    },
    // A new run begins: it starts with memory of its own.
    hide() {
      strip.hidden = true;
      shownChain = "";
      slots = [];
      list.replaceChildren();
    },
  };
}

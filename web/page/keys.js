// Where a key goes, decided apart from the page: pure logic, which
// keyboard.js applies to every key-down and the unit tests drive with a
// table of cases.  The keys belong to the program's field, as a console's
// do: a character typed anywhere else on the page goes there, and so do
// the console's own keys (Enter, Ctrl-C, Ctrl-D, Ctrl-Z).  What a focused
// control does with a key stays its own: Enter, Space and shortcuts on a
// button, the arrows and Space on the slider, the reading keys in a panel.
//
// decide(key, place, {selected, open}) takes
//   key       the key-down's {key, code, keyCode, isComposing, ctrlKey,
//             altKey, metaKey, shiftKey}
//   place     where it was typed: "field" (the program's), "button",
//             "slider", "panel" (the guide or the source, which scroll),
//             "text" (any other text to type in) or "page"
//   selected  whether any text is selected, on the page or in the field
//   open      whether the field takes input: a program runs
// and gives what becomes of it:
//   "own"     left to the element and the browser
//   "type"    the field gets the keys, and the key lands there
//   "enter", "stop", "end", "ctrl-z", "up", "down"
//             the field's Enter, Ctrl-C, Ctrl-D (the line as it stands, or
//             the end of input), Ctrl-Z, and the history's keys
//   "none"    nothing, not even the browser's own (the field is closed)
//   "escape"  the open panel closes, and the field gets the keys
//   "pause", "step"
//             F8 holds the program (Anhalten) or lets it go on (Weiter),
//             F9 lets it take one step (Schritt), as in browsers'
//             debuggers: keys that the field passes to no program

const FIELDS_OWN = new Set(["ArrowUp", "ArrowDown"]);

export function decide(key, place, { selected, open }) {
  // An input method's keys (their text arrives as input, and Safari names
  // them) are its own: its Escape cancels a word.  So are the key-downs of
  // autofill, which name no key.
  if (key.isComposing || key.keyCode === 229 || typeof key.key !== "string") {
    return "own";
  }
  if (key.key === "Escape") {
    return "escape";
  }
  const plain = !key.ctrlKey && !key.altKey && !key.metaKey && !key.shiftKey;
  if (plain && (key.key === "F8" || key.key === "F9")) {
    return key.key === "F8" ? "pause" : "step";
  }
  if (place === "text") {
    return "own";
  }
  const name = key.key.length === 1 ? key.key.toLowerCase() : key.key;
  const ctrl = key.ctrlKey && !key.altKey && !key.metaKey && !key.shiftKey;
  // Where the field takes the console's keys: in it, and where no control
  // has a use for them.
  const console = place === "field" || place === "page" || place === "panel";

  if (ctrl && (name === "c" || (!/^[a-z]$/.test(name) && key.code === "KeyC"))) {
    // C by the key's place where the layout gives it no Latin letter
    // (Cyrillic, Greek), as browsers take Ctrl-C there to copy.  Whatever
    // is selected is copied, as everywhere: a learner copying a palindrome
    // must not stop the program.
    return console && !selected && open ? "stop" : "own";
  }
  if (ctrl && (name === "d" || name === "z")) {
    // Ctrl-Z is no undo: it is a Windows console's end of input.
    if (!console) {
      return "own";
    }
    return open ? { d: "end", z: "ctrl-z" }[name] : "none";
  }
  if (plain && FIELDS_OWN.has(name) && place === "field") {
    return open ? { ArrowUp: "up", ArrowDown: "down" }[name] : "none";
  }
  if (name === "Enter" && !key.ctrlKey && !key.altKey && !key.metaKey) {
    // In the field, its key press counts (line-input.js); a button's and
    // a slider's is their own (one on the slider after the end would start
    // the program again, which clears what it looks back at).
    return place === "page" || place === "panel" ? "enter" : "own";
  }
  // A character, with Shift, AltGr (Ctrl and Alt together) or a Mac's
  // Option; a shortcut is none.
  const character = name.length === 1 && !key.metaKey && !(key.ctrlKey && !key.altKey);
  if (!character || place === "field") {
    return "own";
  }
  // Space presses a button, and scrolls a panel or moves nothing on a
  // slider: there it is the control's.
  if (name === " " && place !== "page") {
    return "own";
  }
  return "type";
}

// Where a key-down's target stands, for decide: field is the program's.
export function placeOf(target, field) {
  if (target === field) {
    return "field";
  }
  const tag = target && target.tagName;
  if (tag === "BUTTON") {
    return "button";
  }
  if (tag === "INPUT" && target.type === "range") {
    return "slider";
  }
  if (tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || (target && target.isContentEditable)) {
    return "text";
  }
  return target && target.closest && target.closest("aside") ? "panel" : "page";
}

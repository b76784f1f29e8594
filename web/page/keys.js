// The keys belong to the program's field: a character typed while a
// button has the focus (after Tab, or a press that took it) goes to the
// field, which a console's user expects, and Escape closes the open panel
// and gives the keys back to the field.  Enter and Space still press the
// button they are on.

export function keepKeysForTheField(field, closePanels) {
  document.addEventListener("keydown", (event) => {
    // An input method's keys are its own: its Escape cancels a word.
    if (event.isComposing || event.keyCode === 229) {
      return;
    }
    if (event.key === "Escape") {
      closePanels();
      field.focus();
      return;
    }
    const onAButton = event.target instanceof HTMLButtonElement;
    const character = typeof event.key === "string" && event.key.length === 1 && event.key !== " ";
    // A shortcut is no character; AltGr (Ctrl and Alt together) and a
    // Mac's Option type characters.
    const shortcut = (event.ctrlKey && !event.altKey) || event.metaKey;
    if (onAButton && character && !shortcut) {
      // Focused now, the field takes the key's character itself.
      field.focus();
    }
  });
}

// The keys belong to the program's field: a character typed while a
// button has the focus (after Tab, or a press that took it) goes to the
// field, which a console's user expects, and Escape closes the open panel
// and gives the keys back to the field.  Enter and Space still press the
// button they are on.

export function keepKeysForTheField(field, closePanels) {
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      closePanels();
      field.focus();
      return;
    }
    const onAButton = event.target instanceof HTMLButtonElement;
    const character = typeof event.key === "string" && event.key.length === 1 && event.key !== " ";
    if (onAButton && character && !event.ctrlKey && !event.metaKey && !event.altKey) {
      // Focused now, the field takes the key's character itself.
      field.focus();
    }
  });
}

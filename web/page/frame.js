// Work drawn once a frame, however often it is asked for before the
// frame comes: the program tells the page of its output and of where it
// stands a few times within a millisecond, and a frame shows only the
// last of it.

export function onceAFrame(draw) {
  let asked = false;
  return function soon() {
    if (!asked) {
      asked = true;
      requestAnimationFrame(() => {
        asked = false;
        draw();
      });
    }
  };
}

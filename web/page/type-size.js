// The scale of the page's type, which A- and A+ set for the back row of a
// classroom or a child's tablet, and which the browser keeps where it can
// (a page from file:// or in a private window may not keep anything).
// The scale kept is set before the page is first drawn (head.js).

export const SCALES = [0.75, 0.875, 1, 1.25, 1.5, 1.75, 2];
const KEPT = "palindrom-schrift";

// The scale a step away from scale, one of SCALES, kept within them.
export function stepped(scale, step) {
  return SCALES[Math.min(SCALES.length - 1, Math.max(0, SCALES.indexOf(scale) + step))];
}

// The scale the browser kept, or the browser's own size.
export function kept() {
  try {
    const scale = Number(localStorage.getItem(KEPT));
    return SCALES.includes(scale) ? scale : 1;
  } catch {
    return 1;
  }
}

export function setScale(root, scale) {
  root.style.setProperty("--schrift", String(scale));
}

// The buttons smaller and larger set the scale of root's type; changing()
// is told before it changes, changed() after, when a button may have come
// to its end of the scale.
export function createTypeSize(root, smaller, larger, { changing, changed }) {
  let scale = kept();

  function apply() {
    setScale(root, scale);
    smaller.disabled = scale === SCALES[0];
    larger.disabled = scale === SCALES[SCALES.length - 1];
  }

  function step(by) {
    changing();
    scale = stepped(scale, by);
    apply();
    changed();
    try {
      localStorage.setItem(KEPT, String(scale));
    } catch {
      // Not kept: the scale lasts as long as the page.
    }
  }

  smaller.addEventListener("click", () => step(-1));
  larger.addEventListener("click", () => step(1));
  apply();
}

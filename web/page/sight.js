// The one owner of what stays in sight on the page, as the page scrolls.
//
// The console keeps its newest part in sight (newest(): the field while
// the program runs, else its notice or report), between the bar at the
// window's top (head) and the one that stays at its bottom (foot): after
// the program's output, A- or A+ and the bottom bar's own growth, but only
// where it was in sight before, so that a reader of a panel or of the
// log's past stays where they read.  A key, and a panel opened beside the
// console, always bring it back.
//
// A panel opened below the console comes into sight with its start, and
// the source with its mark (shown, which the source view does inside its
// own box); beside the console it is in sight already.  A panel's reader
// stays with what they read when the panel moves from one place to the
// other (a tablet turned, a window resized).  An on-screen keyboard that
// opens over the field brings it back above the keyboard, if it stood in
// sight before.

import { onceAFrame } from "./frame.js";

const isBeside = (shown) => shown.getBoundingClientRect().left > 0;

export function createSight({ root, head, foot, newest }) {
  const view = window.visualViewport;
  // Whether the newest part was in sight before this frame's changes, or
  // null where nothing has changed.
  let following = null;

  // What is visible of the page, below the top bar.
  function visible() {
    const top = view ? view.offsetTop : 0;
    return { top: top + head.offsetHeight, bottom: top + (view ? view.height : innerHeight) };
  }

  // The part of the window's bottom the bar covers for an element: all of
  // it for what stands before the bar, none for what stands after it, and
  // none where the bar stays in its place below the console.
  const cover = () => (getComputedStyle(foot).position === "sticky" ? foot.offsetHeight : 0);
  function covered(element, covering = cover()) {
    return element.compareDocumentPosition(foot) & Node.DOCUMENT_POSITION_FOLLOWING ? covering : 0;
  }

  function inSight(element, within = visible(), covering = cover()) {
    const box = element.getBoundingClientRect();
    return box.height > 0 && box.top >= within.top - 1 && box.bottom <= within.bottom - covered(element, covering) + 1;
  }

  // The room the bars take at the window's top and bottom, which the
  // browser keeps clear of what it brings into sight (the style's
  // scroll-padding), the field as it is typed in too.
  function measure() {
    root.style.setProperty("--kopf", head.offsetHeight + "px");
    root.style.setProperty("--fuss", cover() + "px");
  }

  function bring(element) {
    measure();
    element.scrollIntoView({ block: "nearest" });
  }

  const keep = onceAFrame(() => {
    if (following) {
      bring(newest());
    }
    following = null;
  });

  function changing() {
    if (following === null) {
      following = inSight(newest());
    }
    keep();
  }

  // The bottom bar grows (the strip wraps, the slider shows): the newest
  // part, in sight above it as it was, stays so.
  let covering = cover();
  const bars = new ResizeObserver(() => {
    const before = covering;
    covering = cover();
    measure();
    const part = newest();
    if (covering > before && inSight(part, visible(), before) && !inSight(part)) {
      following = true;
      keep();
    }
  });
  bars.observe(foot);
  bars.observe(head);

  if (view) {
    // A keyboard takes the bottom of what is visible, and the page stays
    // where it was: what was visible ended lower.  A pinch zoom changes
    // the scale, a turn the width.
    let { width, height, scale } = view;
    view.addEventListener("resize", () => {
      const keyboard = view.height < height && view.width === width && view.scale === scale;
      const field = newest();
      const stood = inSight(field, { top: view.offsetTop, bottom: view.offsetTop + height });
      ({ width, height, scale } = view);
      if (keyboard && stood && document.activeElement === field) {
        following = true;
        keep();
      }
    });
  }

  const reader = keepTheReader(visible);

  return {
    // A change to the page is about to be made that may move the newest
    // part: it is kept in sight after it, if it is in sight now.
    changing,
    // A key was typed: the newest part comes into sight.
    typed() {
      following = true;
      keep();
    },
    // A panel has been shown (null: hidden); inside(), if given, shows
    // what in it must be in sight (the source's mark) once its start is.
    opened(shown, inside) {
      reader.reads(shown);
      if (shown === null) {
        return;
      }
      // Beside the console, the console has narrowed, and the learner goes
      // on at its newest part; below it, they read the panel.
      const beside = isBeside(shown);
      following = beside;
      keep();
      if (!beside) {
        shown.scrollIntoView({ block: "start" });
      }
      if (inside) {
        inside();
      }
    },
  };
}

// The reader of a panel: the part of it they have at the top, and where
// it stood, noted as they scroll (not by a scroll that the panel's move
// makes, before the resize that tells of it).  When the window changes
// (a tablet turned, a window resized, a zoom) the part comes back to the
// top where the panel moved beside the console or below it, and else
// back where it stood, however the text above it reflowed.
function keepTheReader(visible) {
  let panel = null;
  let beside = false;
  let reading = null;
  let stoodAt = 0;

  document.addEventListener("scroll", () => {
    if (panel === null || isBeside(panel) !== beside) {
      return;
    }
    // (The top of what is visible, or of the panel where that is lower.)
    const top = Math.max(visible().top, panel.getBoundingClientRect().top);
    reading = [...panel.querySelectorAll("h2, h3, p, li, dt, dd, .zeile")]
      .find((part) => part.getBoundingClientRect().bottom > top) || null;
    stoodAt = reading === null ? 0 : reading.getBoundingClientRect().top;
  }, { capture: true, passive: true });
  window.addEventListener("resize", () => {
    if (panel === null || reading === null) {
      return;
    }
    if (isBeside(panel) !== beside) {
      beside = !beside;
      reading.scrollIntoView({ block: "start" });
      return;
    }
    const moved = reading.getBoundingClientRect().top - stoodAt;
    if (Math.abs(moved) > 1) {
      (beside ? panel : document.scrollingElement).scrollTop += moved;
    }
  });
  return {
    // The panel shown now, or null.
    reads(shown) {
      panel = shown;
      reading = null;
      beside = shown !== null && isBeside(shown);
    },
  };
}

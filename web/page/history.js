// The lines sent, for Up and Down, as a console's history: every line but
// an empty one and one sent just before, kept for the page's life.

export function createHistory() {
  const sent = [];
  // The line shown: sent.length stands for the line being typed, which
  // the first Up keeps as the draft.
  let recalled = 0;
  let draft = "";

  return {
    // A line has been sent: it is kept, and the next Up starts anew.
    add(line) {
      if (line !== "" && line !== sent[sent.length - 1]) {
        sent.push(line);
      }
      this.restart();
    },

    // Recalling starts anew from the line being typed.
    restart() {
      recalled = sent.length;
      draft = "";
    },

    // Up (-1) or Down (+1) from the field's text, current: the text to
    // show instead, or null where there is none.
    recall(step, current) {
      const to = recalled + step;
      if (to < 0 || to > sent.length) {
        return null;
      }
      if (recalled === sent.length) {
        draft = current;
      }
      recalled = to;
      return to === sent.length ? draft : sent[to];
    },
  };
}

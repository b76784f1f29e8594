// The page around the program: a console of the browser's own elements.
// What the program writes goes into a log; what the learner types goes
// into a native text field behind it, where the browser does all the
// editing, whatever the device types with: keys, an on-screen keyboard,
// dictation, handwriting or paste.  Every Enter a keyboard gives sends
// the field's line, once.  The program runs in a Web Worker, so that its
// wait for the clock never freezes the page.  PROGRAM, the program's
// JavaScript as text, and FUNCTIONS, its own functions by their index in
// its WebAssembly, are set by the build.
"use strict";

(function () {
  const main = document.querySelector("main");
  const log = document.getElementById("ausgabe");
  const form = document.getElementById("zeile");
  const field = document.getElementById("eingabe");
  const endNotice = document.getElementById("ende");
  const endText = document.getElementById("ende-text");
  const restartButton = document.getElementById("neustart");
  const errorBox = document.getElementById("fehler");
  const stateLine = document.getElementById("zustand");
  const announcer = document.getElementById("ansage");
  const guideButton = document.getElementById("anleitung-knopf");
  const guideView = document.getElementById("anleitung");
  const sourceButton = document.getElementById("quelltext-knopf");
  const sourceView = document.getElementById("quelltext");
  const saveButton = document.getElementById("speichern");

  // Ctrl-Z's place in the field until Enter: the end of input, as a
  // Windows console reads it.
  const CTRL_Z = "\u241a";

  // Why the program cannot start here, and what a learner can do.
  function whyItCannotStart() {
    if (typeof WebAssembly !== "object") {
      return "Das Programm kann hier nicht starten: Dieser Browser fuehrt kein WebAssembly " +
        "aus, oder es ist abgeschaltet (so im Sperrmodus eines iPads). Frage deine Lehrkraft.";
    }
    if (location.protocol === "file:") {
      return "Das Programm kann hier nicht starten: Der Browser laesst diese Datei kein " +
        "Programm im Hintergrund laufen. Oeffne sie in einem anderen Browser, oder frage " +
        "deine Lehrkraft.";
    }
    return "Das Programm kann hier nicht starten: Die Seite, ueber die du diese Datei " +
      "geoeffnet hast, verbietet ihr, Programme im Hintergrund laufen zu lassen. Lade die " +
      "Datei herunter und oeffne sie von dort im Browser, oder frage deine Lehrkraft.";
  }

  // What the program wrote, byte for byte (as latin-1 strings), and how it
  // ended: what the page's elements cannot tell.
  const state = { stdout: "", stderr: "", status: null };
  window.palindrome = state;

  // What went wrong: the page's own faults stay, a program's failure goes
  // with a new start.
  let errors = [];
  function showErrors() {
    errorBox.textContent = errors.map((error) => error.text).join("\n");
    errorBox.hidden = errors.length === 0;
  }
  function showError(text, ofProgram = false) {
    errors.push({ text: String(text), ofProgram });
    showErrors();
  }
  window.addEventListener("error", (event) => showError("Fehler: " + event.message));
  window.addEventListener("unhandledrejection", (event) => showError("Fehler: " + event.reason));

  // The clock is only set when the address asks for it: a test's control.
  const clock = new URLSearchParams(location.search).get("clock");
  const workerSource = URL.createObjectURL(new Blob(
    ["var Module = " + JSON.stringify({ functions: FUNCTIONS, clock }) + ";\n" + PROGRAM],
    { type: "text/javascript" }));

  let worker = null;
  let runs = 0;
  // The program's life: "starting" until its runtime is up, then
  // "running", and "ended" or "failed" (it could not start here).
  let life = "starting";
  // Whether the program waits for the learner or is busy, and since when:
  // shown below the console, never in its log.
  let waiting = false;
  let busySince = 0;
  // The lines sent, for Up and Down; recalled is the one shown, and draft
  // what stood in the field before the first Up.
  const sent = [];
  let recalled = 0;
  let draft = "";

  // The log holds the program's output and the lines sent, in the order
  // they came, as a console shows them: a text node for each, so that
  // assistive technology reads out what was added, not the whole log.
  let scrolling = false;
  function write(text) {
    log.append(text);
    // The newest line in view, once a frame however much comes.
    if (!scrolling) {
      scrolling = true;
      requestAnimationFrame(() => {
        scrolling = false;
        keepInView();
      });
    }
  }

  function keepInView() {
    const newest = { ended: endNotice, failed: errorBox }[life] || field;
    newest.scrollIntoView({ block: "nearest" });
  }

  function latin1(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  }

  // How many messages of input the program has been sent: one that says it
  // waits, but has not had them all yet, will have more at once.
  let posted = 0;
  const encoder = new TextEncoder();
  function post(message) {
    worker.postMessage(message);
    posted++;
    setWaiting(false);
  }
  function send(text) {
    if (text !== "") {
      post({ input: encoder.encode(text) });
    }
  }
  function sendEnd() {
    post({ end: true });
  }

  // The program's state: data-zustand says it at once; the text below the
  // console follows within a frame, "rechnet" once the program has been
  // busy a moment, so that a read answered at once does not make it
  // flicker.  A screen reader hears of a build that takes a while, once,
  // and not of every second.
  const SHOW_BUSY_AFTER = 150;
  let drawing = false;
  let ticking = null;
  function setWaiting(now, anew = false) {
    if (now !== waiting || anew) {
      waiting = now;
      busySince = Date.now();
      announcer.textContent = "";
    }
    stateLine.dataset.zustand = waiting ? "wartet" : "rechnet";
    drawSoon();
  }
  function drawSoon() {
    if (!drawing) {
      drawing = true;
      requestAnimationFrame(drawState);
    }
  }
  function drawState() {
    drawing = false;
    clearTimeout(ticking);
    if (life === "ended" || life === "failed") {
      return;
    }
    if (waiting) {
      say("Das Programm wartet auf deine Eingabe.", true);
      return;
    }
    const busy = Date.now() - busySince;
    if (busy < SHOW_BUSY_AFTER && stateLine.classList.contains("wartet")) {
      ticking = setTimeout(drawSoon, SHOW_BUSY_AFTER - busy);
      return;
    }
    const seconds = Math.floor(busy / 1000);
    say(seconds === 0 ? "Das Programm rechnet." : `Das Programm rechnet seit ${seconds} s.`, false);
    if (seconds >= 1 && announcer.textContent === "") {
      announcer.textContent = "Das Programm rechnet. Das kann eine Weile dauern.";
    }
    ticking = setTimeout(drawSoon, 1000 - (busy % 1000));
  }
  function say(text, waits) {
    stateLine.hidden = false;
    stateLine.classList.toggle("wartet", waits);
    stateLine.textContent = text;
  }

  // The field grows with its text, as a console's line does.
  function fit() {
    field.style.width = (field.value.length + 2) + "ch";
  }

  function setField(text, caret = text.length) {
    field.value = text;
    field.setSelectionRange(caret, caret);
    fit();
  }

  // A line leaves the field for the log and the program, with its line
  // feed (ending) or without (Ctrl-D); a Ctrl-Z in it ends the input, and
  // what stands before it still counts.
  function submit(line, ending) {
    if (line !== "" && line !== sent[sent.length - 1]) {
      sent.push(line);
    }
    recalled = sent.length;
    draft = "";
    const sub = line.indexOf(CTRL_Z);
    if (sub >= 0) {
      write(line.slice(0, sub) + "^Z\n");
      send(line.slice(0, sub));
      sendEnd();
    } else {
      write(line + ending);
      send(line + ending);
    }
  }

  // Enter: the line goes to the program; once it has ended, Enter starts
  // it again.
  function enter() {
    if (life === "ended") {
      restart();
    } else if (life !== "failed") {
      const line = field.value;
      setField("");
      submit(line, "\n");
    }
  }

  // Ctrl-D: the line as it stands, without a line feed; on an empty line,
  // the end of input.
  function ctrlD() {
    if (field.value === "") {
      sendEnd();
    } else {
      const line = field.value;
      setField("");
      submit(line, "");
    }
  }

  // Text of several lines (a paste, a drop, a keyboard's insert) is taken
  // line by line, as if typed with Enter between them.
  function insertLines(text) {
    const before = field.value.slice(0, field.selectionStart);
    const after = field.value.slice(field.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n/);
    const last = lines.pop();
    for (const line of lines) {
      submit(line, "\n");
    }
    setField(last + after, last.length);
  }

  // Up and Down: the lines sent earlier, and back to what was being typed.
  function recall(step) {
    const to = recalled + step;
    if (to < 0 || to > sent.length) {
      return;
    }
    if (recalled === sent.length) {
      draft = field.value;
    }
    recalled = to;
    setField(to === sent.length ? draft : sent[to]);
  }

  // What counts as Enter, decided here: the key press of Enter, which
  // comes once for a press however the keyboard tells its key-downs (code
  // 13, or 229 from an on-screen keyboard's input method, or both), and
  // never for the Enter that only commits a composed word.  Handled so, it
  // submits no form, which a page embedded without the right to would
  // refuse.  An on-screen keyboard's action key (Go, Send) that gives no
  // key press submits the field's form, and that counts too.
  field.addEventListener("keypress", (event) => {
    if ((event.key === "Enter" || event.keyCode === 13) && !event.isComposing) {
      event.preventDefault();
      enter();
    }
  });
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    enter();
  });

  field.addEventListener("keydown", (event) => {
    // An input method's keys (their text arrives as the field's input), and
    // the key-downs of autofill, which name no key.
    if (event.isComposing || event.keyCode === 229 || typeof event.key !== "string") {
      return;
    }
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    // AltGr is Ctrl and Alt together, and types characters.
    const ctrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (ctrl && key === "d") {
      if (!field.readOnly) {
        ctrlD();
      }
    } else if (ctrl && key === "z") {
      // Not undo: a Windows console's end of input.
      if (!field.readOnly) {
        field.setRangeText(CTRL_Z, field.selectionStart, field.selectionEnd, "end");
        fit();
      }
    } else if (plain && (key === "ArrowUp" || key === "ArrowDown")) {
      if (!field.readOnly) {
        recall(key === "ArrowUp" ? -1 : 1);
      }
    } else {
      return;
    }
    event.preventDefault();
  });
  field.addEventListener("input", fit);
  field.addEventListener("paste", (event) => {
    const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
    if (/[\r\n]/.test(text)) {
      event.preventDefault();
      if (!field.readOnly) {
        insertLines(text);
      }
    }
  });
  // What comes without a paste event: a line break that a keyboard or
  // dictation inserts as text, or dropped text of several lines.  A
  // single-line field would drop the line breaks.
  field.addEventListener("beforeinput", (event) => {
    const text = event.data || (event.dataTransfer ? event.dataTransfer.getData("text/plain") : "");
    if (event.cancelable && /[\r\n]/.test(text)) {
      event.preventDefault();
      if (!field.readOnly) {
        insertLines(text);
      }
    }
  });

  // A click or tap anywhere in the console gives the field the keys back:
  // on a tablet that brings up the on-screen keyboard, which only a focus
  // inside the tap itself does.  A selection made to copy stays.
  main.addEventListener("click", (event) => {
    if (event.target.closest("button") || !window.getSelection().isCollapsed) {
      return;
    }
    field.focus();
  });
  // An on-screen keyboard that covers part of the page.
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", () => {
      if (document.activeElement === field) {
        keepInView();
      }
    });
  }

  function start() {
    state.stdout = "";
    state.stderr = "";
    state.status = null;
    life = "starting";
    posted = 0;
    setWaiting(false, true);
    field.readOnly = false;
    setField("");
    recalled = sent.length;
    draft = "";
    endNotice.hidden = true;
    errors = errors.filter((error) => !error.ofProgram);
    showErrors();
    if (runs++ > 0) {
      // The last run stays above the new one, as in a console: one Enter
      // too many must not take a palindrome off the screen.
      write("\n\n");
    }
    field.focus();
    let current;
    try {
      current = new Worker(workerSource);
    } catch (error) {
      // WebKit refuses a worker that the page's host forbids at once.
      cannotStart(error.message);
      return;
    }
    worker = current;
    current.onmessage = (event) => {
      if (current !== worker) {
        return;
      }
      const message = event.data;
      if (message.output !== undefined) {
        const text = latin1(message.output);
        if (message.fd === 2) {
          state.stderr += text;
        } else {
          state.stdout += text;
        }
        write(text);
      } else if (message.waiting) {
        setWaiting(message.received === posted);
      } else if (message.at !== undefined) {
        mark(message.at);
      } else if (message.running) {
        life = "running";
      } else if (message.exit !== undefined) {
        state.status = message.exit;
        showEnd(message.exit === 0
          ? "Das Programm ist beendet."
          : "Das Programm ist mit dem Status " + message.exit + " beendet.");
      }
    };
    // Other engines tell of a forbidden worker, or of WebAssembly that
    // cannot run, by an error before the program has started.  An error
    // after that is a crash: the page says so and offers a new start.
    current.onerror = (event) => {
      event.preventDefault();
      if (current !== worker) {
        return;
      }
      if (life === "starting") {
        cannotStart(event.message);
      } else {
        showError("Fehler: " + (event.message || "das Programm ist abgestuerzt"), true);
        showEnd("Das Programm ist abgebrochen.");
      }
    };
  }

  function stop(how) {
    if (worker !== null) {
      worker.terminate();
      worker = null;
    }
    life = how;
    mark(null);
    stateLine.hidden = true;
    delete stateLine.dataset.zustand;
    // Nothing typed now would reach a program.
    field.readOnly = true;
  }

  function showEnd(text) {
    stop("ended");
    endText.textContent = text;
    endNotice.hidden = false;
    keepInView();
  }

  // Nothing to start again: the place the page was opened from forbids it,
  // or the browser cannot.
  function cannotStart(reason) {
    stop("failed");
    showError(whyItCannotStart() + (reason ? "\n(" + reason + ")" : ""), true);
    keepInView();
  }

  function restart() {
    if (life !== "failed") {
      stop("ended");
      start();
    }
  }

  restartButton.addEventListener("click", restart);

  // A press of a button above the console leaves the keys where they were,
  // in the field.
  for (const button of document.querySelectorAll("header button")) {
    button.addEventListener("mousedown", (event) => event.preventDefault());
  }

  // The guide and the program's source, beside the console or below it,
  // one at a time; a second press hides it.
  const panels = new Map([[guideButton, guideView], [sourceButton, sourceView]]);
  for (const [button, view] of panels) {
    button.addEventListener("click", () => {
      const showing = view.hidden;
      for (const [other, otherView] of panels) {
        otherView.hidden = !(showing && otherView === view);
        other.setAttribute("aria-expanded", String(!otherView.hidden));
      }
      document.body.classList.toggle("mit-seite", showing);
      // Below the console, the panel is brought into sight; beside it, it
      // is in sight already.
      if (showing && view.getBoundingClientRect().top >= innerHeight) {
        view.scrollIntoView({ block: "nearest" });
      }
      keepMarkInView();
    });
  }

  // Where the program stands: the lines of the function it is in, in the
  // source view, for as long as it runs.  Where the view scrolls of its own
  // (beside the console), the mark is followed while it is in sight: a
  // teacher who has scrolled elsewhere stays there.
  function mark(name) {
    const followed = markInSight();
    for (const line of sourceView.querySelectorAll(".zeile.hier")) {
      line.classList.remove("hier");
    }
    if (name) {
      for (const line of sourceView.querySelectorAll(`.zeile[data-funktion="${name}"]`)) {
        line.classList.add("hier");
      }
    }
    if (followed) {
      keepMarkInView();
    }
  }
  // The view, if it scrolls, and where the mark stands in it.
  function markInView() {
    const marked = sourceView.querySelectorAll(".zeile.hier");
    if (sourceView.hidden || marked.length === 0 || sourceView.scrollHeight <= sourceView.clientHeight) {
      return null;
    }
    const view = sourceView.getBoundingClientRect();
    return {
      height: view.height,
      top: marked[0].getBoundingClientRect().top - view.top,
      bottom: marked[marked.length - 1].getBoundingClientRect().bottom - view.top,
    };
  }
  function markInSight() {
    const stands = markInView();
    return stands === null || (stands.bottom > 0 && stands.top < stands.height);
  }
  function keepMarkInView() {
    const stands = markInView();
    if (stands !== null && (stands.top < 0 || stands.bottom > stands.height)) {
      sourceView.scrollTop += stands.bottom - stands.top > stands.height
        ? stands.top : (stands.top + stands.bottom - stands.height) / 2;
    }
  }

  // The session as a text file, named with the date and time: what the log
  // shows, in UTF-8, with the line ends of the learner's system.  A link
  // with a download name is what every browser saves, Safari on an iPad to
  // its Files too, offline and from file:// alike.
  saveButton.addEventListener("click", () => {
    const system = navigator.userAgentData ? navigator.userAgentData.platform : navigator.platform;
    const text = log.textContent.replace(/\n/g, /^Win/.test(system) ? "\r\n" : "\n");
    const now = new Date();
    const two = (number) => String(number).padStart(2, "0");
    const link = document.createElement("a");
    link.download = `palindrom-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}` +
      `-${two(now.getHours())}-${two(now.getMinutes())}-${two(now.getSeconds())}.txt`;
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain;charset=utf-8" }));
    link.click();
    // Long enough for any browser to have read it.
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });

  start();
})();

// The program's run as the page keeps it, apart from the page: pure
// logic, which main.js renders and the unit tests drive.  A run is
// numbered; what its worker tells is tagged with that number, so that
// nothing of a run that has ended reaches the next.
//
//   life      "starting" until its runtime is up, then "running"; "ended"
//             by itself, by a crash or stopped; "failed" where it could
//             not start at all, which a new start cannot mend
//   ending    how it ended: {how: "exit", status}, {how: "stopped"},
//             {how: "crashed", reason} or {how: "cannot start", reason}
//   pending   where it stands, as told last and not yet drawn: {run, where}
//   waits     whether it waits for the learner
//   hold      whether the learner holds it (Anhalten), until Weiter, or
//             until it waits for them
//   held      whether it stands held at a clock read, as it told last

export const initial = Object.freeze({
  run: 0, life: "ended", ending: null, pending: null, waits: false, hold: false, held: false,
});

export const runs = (state) => state.life === "starting" || state.life === "running";

// The run after an event: {type: "start"}, {type: "stop"} (Ctrl-C),
// {type: "hold"} and {type: "go"}, and from the worker of run number run
// {type: "up"}, {type: "waiting", waits}, {type: "at", where}, {type:
// "exit", status}, {type: "failed", reason}; {type: "drawn"} once the
// pending position has been drawn.
export function next(state, event) {
  const ours = event.run === undefined || event.run === state.run;
  switch (event.type) {
    case "start":
      return canRestart(state) ? { ...initial, run: state.run + 1, life: "starting" } : state;
    case "stop":
      return runs(state) ? ended(state, { how: "stopped" }) : state;
    case "up":
      return ours && state.life === "starting" ? { ...state, life: "running" } : state;
    case "hold":
      return canHold(state) ? { ...state, hold: true } : state;
    case "go":
      return state.hold ? { ...state, hold: false, held: false } : state;
    case "waiting":
      // A program that waits for the learner is held no more.
      return ours && runs(state) && event.waits !== state.waits
        ? { ...state, waits: event.waits, hold: state.hold && !event.waits, held: state.held && !event.waits } : state;
    case "at":
      return ours && runs(state)
        ? { ...state, pending: { run: state.run, where: event.where }, held: state.hold && event.where.held } : state;
    case "drawn":
      return state.pending === null ? state : { ...state, pending: null };
    case "exit":
      return ours && runs(state) ? ended(state, { how: "exit", status: event.status }) : state;
    case "failed":
      // Before its runtime is up, the browser or the page's host refuses
      // the program; after, it has crashed.
      if (!ours || !runs(state)) {
        return state;
      }
      return state.life === "starting"
        ? { ...state, life: "failed", ending: { how: "cannot start", reason: event.reason }, pending: null }
        : ended(state, { how: "crashed", reason: event.reason });
    default:
      throw new Error(`the run knows no event ${event.type}`);
  }
}

function ended(state, ending) {
  return { ...state, life: "ended", ending, pending: null, waits: false, hold: false, held: false };
}

// Anhalten, while the program works: at a prompt it waits for the learner
// already.
export function canHold(state) {
  return runs(state) && !state.waits && !state.hold;
}

// What the program does, as the state line says it: "wartet" for the
// learner, "angehalten" at a clock read, or "rechnet".
export function activity(state) {
  return state.waits ? "wartet" : state.held ? "angehalten" : "rechnet";
}

// A new start: the first, and once a run has ended; one that could not
// start here cannot.
export function canRestart(state) {
  return state.life === "ended";
}

// Where the program stands, to be drawn now: only the running run's own.
export function toDraw(state) {
  return runs(state) && state.pending !== null && state.pending.run === state.run ? state.pending.where : null;
}

// The notice below the console once a run has ended, or null: what it
// says, and whether a new start is offered.  A program that could not
// start has none: its report says why.
export function notice(state) {
  const ending = state.ending;
  if (runs(state) || ending === null || ending.how === "cannot start") {
    return null;
  }
  const texts = {
    exit: ending.status === 0
      ? "Das Programm ist beendet."
      : `Das Programm ist mit dem Status ${ending.status} beendet.`,
    stopped: "Du hast das Programm abgebrochen.",
    crashed: "Das Programm ist abgebrochen.",
  };
  return texts[ending.how];
}

// What goes wrong with the run, for the report below the console, or
// null.  where tells why a program cannot start: {webAssembly} whether
// the browser runs it, {fromFile} whether the page came from file://.
export function report(state, where) {
  const ending = state.ending;
  if (ending === null || (ending.how !== "crashed" && ending.how !== "cannot start")) {
    return null;
  }
  if (ending.how === "crashed") {
    return "Fehler: " + (ending.reason || "das Programm ist abgestürzt");
  }
  return whyItCannotStart(where) + (ending.reason ? "\n(" + ending.reason + ")" : "");
}

// Why the program cannot start here, and what a learner can do about it,
// as the learners' text says it too.
function whyItCannotStart({ webAssembly, fromFile }) {
  if (!webAssembly) {
    return "Das Programm kann hier nicht starten: Dieser Browser führt kein WebAssembly " +
      "aus, oder es ist abgeschaltet. Auf einem iPad oder iPhone im Blockierungsmodus tippst " +
      "du in Safari neben der Adresse auf die Taste für die Seiteneinstellungen, dann auf " +
      "\"Website-Einstellungen\", und schaltest dort den Blockierungsmodus für diese Seite aus. " +
      "Sonst öffne die Datei in einem aktuellen Browser, oder frage deine Lehrkraft.";
  }
  if (fromFile) {
    return "Das Programm kann hier nicht starten: Der Browser lässt diese Datei kein " +
      "Programm im Hintergrund laufen. Öffne sie in einem anderen Browser, zum Beispiel " +
      "Firefox, Chrome, Edge oder Safari, oder über die Internetadresse, die dir deine " +
      "Lehrkraft gibt.";
  }
  return "Das Programm kann hier nicht starten: Die Seite, über die du diese Datei " +
    "geöffnet hast, verbietet ihr, Programme im Hintergrund laufen zu lassen. Lade die " +
    "Datei herunter und öffne sie von dort im Browser, oder frage deine Lehrkraft.";
}

// What the console keeps in view as its newest part: the field while the
// program runs, else the report where there is one, else the notice.
export function newest(state) {
  if (runs(state)) {
    return "field";
  }
  return state.ending !== null && (state.ending.how === "crashed" || state.ending.how === "cannot start")
    ? "report" : "notice";
}

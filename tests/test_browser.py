"""The program in a browser: palindrome.html as shipped, opened from file://
in Chromium, WebKit and Firefox, typed at as a user types, and compared
byte for byte with what the program must write; how it ends, starts again,
crashes or cannot start at all; and where the page says it stands, beside
the console and in its source (pages.py says how the page is driven)."""

import json
import re
import time
from pathlib import Path

import pytest

import target

from browsers import DOWN, END, HOME, LEFT, RIGHT, UP
from harness import (
    CLOCK_START,
    FAREWELL,
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    STEPPING,
    STOPPED,
    TITLE,
    P,
    palindromes,
    check_palindrome,
    replay,
    replay_the_seconds,
    replayed_session,
    session_input,
    shape,
)
from pages import (  # noqa: F401 (fixtures)
    FIELD,
    HOLDS_A_BUILD,
    MAP,
    IN_CHROMIUM,
    MARKED,
    PAGE,
    SHOW_BUSY_AFTER,
    SOURCE,
    STATE,
    TIMEOUT,
    TWO_FRAMES,
    button,
    clock_reads,
    engine,
    page,
    part,
    served,
    source_lines,
)

# Typed, and what the program then shows.  Every one ends the program.
DIALOGUES = {
    "the sample session": ("5\nN\n\n", [P, 5]),
    "j goes on": ("5\nj\n4\nn\n\n", [P, 5, P, 4]),
    "refused lengths ask again": ("44\nabc\n3\nJ\n2\nn\n\n", [P, P, P, 3, P, 2]),
    "Backspace corrects the line": ("45\b\b3\nn\n\n", [P, 3]),
    "Backspace on an empty line sends nothing": ("\b\b4\nn\n\n", [P, 4]),
    # Sent with its line feed, "3" would be the length and "4" the answer.
    "Ctrl-D sends a line without its line feed": ("3\x044\nn\n\n", [P, 34]),
    "Ctrl-Z then Enter behind a length": ("5\x1a\n", [P, 5]),
    # Ctrl-Z is no undo, and Backspace takes it back like a character.
    "Backspace takes a Ctrl-Z back": ("5\x1a\b\nj\n3\nn\n\n", [P, 5, P, 3]),
    "Up brings back a line sent before": (f"5\nj\n{UP}{UP}\nn\n\n", [P, 5, P, 5]),
    "Down returns to the line being typed": (f"5\nj\n4{UP}{DOWN}\nn\n\n", [P, 5, P, 4]),
    # Typed in UTF-8: the final reads take the second byte and the line
    # feed, and the program ends without an Enter.
    "a non-ASCII answer": ("5\n\u00e4\n", [P, 5]),
}


@pytest.mark.parametrize("typed, shown", DIALOGUES.values(), ids=DIALOGUES.keys())
def test_typed_dialogue_is_exact_to_the_byte(page, clock_reads, typed, shown):
    page.open()
    page.type(typed)
    assert page.ends() == 0
    assert page.stdout() == replayed_session(shown, clock_reads)


def test_log_shows_the_dialogue_as_a_console_does(page, clock_reads):
    # Each line typed when the program asks for it: a line sent stays in
    # the log as typed, behind the question it answers.
    (digits,) = replay([5], clock_reads)
    page.open()
    page.type("5\n")
    page.shows(REPEAT_QUESTION)
    page.type("N\n")
    page.shows(FAREWELL)
    page.type("\n")
    assert page.ends() == 0
    assert page.log() == (TITLE + LENGTH_PROMPT + "5\n" + RESULT_LABEL + digits + REPEAT_QUESTION + "N\n"
                          + FAREWELL + "\n")
    # The label's tab stops at column 24, as a terminal's tabs every 8.
    label = RESULT_LABEL.strip()
    left, _, right, _ = page.text_box(label)
    column = (right - left) / len(label)
    assert abs(page.text_box(digits)[0] - left - 24 * column) < column / 2, "the tab does not stop at column 24"
    # What assistive technology finds: the log by its role, and a German
    # name for the field.
    assert page.engine.find_accessible("log", "Ausgabe des Programms") == "ausgabe"
    assert page.engine.find_accessible("textbox", "Eingabe") == "eingabe"


# Start seconds of the clock, and the lengths of a session.
CLOCKED = {
    "longest": (CLOCK_START, [43]),
    "a later start": (CLOCK_START + 86400 * 400 + 7, [43, 42, 1, 4]),
}


@pytest.mark.parametrize("start, lengths", CLOCKED.values(), ids=CLOCKED.keys())
def test_digits_follow_from_the_clock(page, clock_reads, start, lengths):
    page.open(clock=(start, 1))
    page.type(session_input(lengths))
    assert page.ends() == 0
    assert palindromes(page.stdout()) == replay(lengths, clock_reads, start)


def test_the_worker_rests_only_through_redraws_that_give_the_digit_it_has(page, clock_reads):
    # A clock whose second lasts four reads: time() is asked again and
    # again within a second, and the worker rests, looking at the clock
    # once a rest, where a native program redraws.  The digits are those of
    # a program that draws at every look, the first digit of a build drawn
    # in the second its table was seeded in; empty and short halves too.
    quarter = 0.25
    lengths = [10, 1, 0, 3, 6]
    page.open(clock=(CLOCK_START, quarter))
    page.type(session_input(lengths))
    assert page.ends(timeout=60) == 0
    reads = clock_reads._replace(first=clock_reads.first * quarter, step=clock_reads.step * quarter)
    assert palindromes(page.stdout()) == replay(lengths, reads)


# Notes when each piece of the program's output reaches the log, by the
# browser's clock, with the log's text then.
WATCH_THE_OUTPUT = f"""(() => {{
    window.outputSeen = [];
    new MutationObserver(() => window.outputSeen.push([Date.now(), {part('log')}.textContent]))
        .observe({part('log')}, {{childList: true}});
    return true;
}})()"""
# Waits until the real clock's second is half gone.
HALF_A_SECOND_IN = "new Promise((done) => setTimeout(() => done(true), (1500 - Date.now() % 1000) % 1000))"


def test_a_palindrome_comes_as_soon_as_its_second_begins(page):
    # On the real clock, a build of four digits waits for a later second.
    # The worker rests until the next second begins, not for a second from
    # when it began to rest: typed in the middle of a second, the
    # palindrome comes within a quarter of a second of the second it
    # waited for, not half a second later.
    page.open(clock=None)
    page.settled()
    page.js(WATCH_THE_OUTPUT)
    page.js(HALF_A_SECOND_IN)
    page.type("4\n")
    page.shows(REPEAT_QUESTION)
    came = next(when for when, text in page.js("window.outputSeen") if RESULT_LABEL in text)
    assert came % 1000 < 250, f"the palindrome came {came % 1000} ms after its second began"


# How the input is ended early, and what the log then shows of the line:
# Ctrl-D shows nothing, as a terminal does; Ctrl-Z shows as ^Z, as in a
# Windows console.
ENDS = {"Ctrl-D": ("\x04", ""), "Ctrl-Z then Enter": ("\x1a\n", "^Z\n")}
AT = {"at the length": ("", [P]), "at the answer": ("5\n", [P, 5])}


@pytest.mark.parametrize("key, echo", ENDS.values(), ids=ENDS.keys())
@pytest.mark.parametrize("before, shown", AT.values(), ids=AT.keys())
def test_end_of_input_key_ends_the_program(page, clock_reads, before, shown, key, echo):
    # End of input stays: the final reads find it too, so no Enter is needed.
    page.open()
    page.type(before)
    page.shows(REPEAT_QUESTION if before else LENGTH_PROMPT)
    page.type(key)
    assert page.ends() == 0
    assert page.stdout() == replayed_session(shown, clock_reads)
    assert page.log().endswith((REPEAT_QUESTION if before else LENGTH_PROMPT) + echo + FAREWELL)


@pytest.mark.parametrize("answer, waits", [("n\n", True), ("nein\n", False)])
def test_final_reads_take_what_follows_the_answer(page, answer, waits):
    page.open()
    page.type("3\n" + answer)
    page.shows(FAREWELL)
    if waits:
        page.settled()
        assert page.status() is None, "the program ended without waiting"
        page.type("\n")
    assert page.ends() == 0


# Lines longer than the program takes in one read: each is read whole,
# across as many reads as it needs.
LONG_LINES = {
    "blanks before a length": (" " * 5000 + "5\nn\n\n", [P, 5]),
    "a refused length, dropped to its end": ("x" * 5000 + " 3 j\n4\nn\n\n", [P, P, 4]),
}


@pytest.mark.parametrize("pasted, shown", LONG_LINES.values(), ids=LONG_LINES.keys())
def test_a_line_longer_than_one_read_is_read_whole(page, pasted, shown):
    page.open()
    page.paste(pasted)
    assert page.ends() == 0
    assert shape(page.stdout()) == shown


def building(page, length="12"):
    """Types a length whose build the held clock keeps busy (HOLDS_A_BUILD),
    and waits until the page says that the program works on it."""
    page.type(length + "\n")
    page.until(f"{STATE}.dataset.zustand === 'rechnet' && {part('strip')}.textContent.includes('draw_digit')",
               what="the build under way")


def test_keys_typed_during_a_build_become_the_next_input(page):
    # Typed long before the program asks for it, the rest of the session
    # shows where it was typed, and is read once the build is done.
    page.open(clock=HOLDS_A_BUILD)
    building(page)
    page.type("j\n2\nn\n\n")
    page.in_log(LENGTH_PROMPT.strip() + "\n12\nj\n2\nn")
    assert RESULT_LABEL not in page.stdout(), "the build ended before the keys were typed"
    page.goes_on()
    assert page.ends() == 0
    assert shape(page.stdout()) == [P, 12, P, 2]


# How the input is ended while a palindrome builds, and what the log shows
# of it.
ENDED_DURING_A_BUILD = {"Ctrl-D on an empty line": ("\x04", ""), "Ctrl-Z then Enter": ("\x1a\n", "^Z\n")}


@pytest.mark.parametrize("key, echo", ENDED_DURING_A_BUILD.values(), ids=ENDED_DURING_A_BUILD.keys())
def test_the_end_of_input_keeps_its_place_among_the_lines_typed(page, key, echo):
    # A line, the end, and a line after it wait in the worker in their
    # order: the program reads the j as its answer, meets the end where it
    # asks for the next length, and never sees the second j, which would
    # have been refused and asked for again.
    page.open(clock=HOLDS_A_BUILD)
    building(page)
    page.type("j\n" + key + "j\n")
    page.in_log("12\nj\n" + echo + "j\n")
    assert RESULT_LABEL not in page.stdout(), "the build ended before the keys were typed"
    page.goes_on()
    assert page.ends() == 0
    assert shape(page.stdout()) == [P, 12, P]


@pytest.mark.parametrize("how", ["Enter", "button"])
def test_restart_gives_a_fresh_run(page, clock_reads, how):
    page.open()
    page.type("4\nnein\n")
    assert page.ends() == 0
    assert "beendet" in page.end_notice()
    if how == "Enter":
        page.type("\n")
    else:
        page.press("restart")
    page.shows(TITLE + LENGTH_PROMPT)
    assert page.stdout() == TITLE + LENGTH_PROMPT
    assert page.status() is None
    assert page.end_notice() is None
    # The last run stays above the new one, as in a console.
    last, new = page.log().split(FAREWELL, 1)
    assert "\n4\n" in last, "the last run is gone from the log"
    assert new == "\n\n" + TITLE + LENGTH_PROMPT
    # The new run waits, and says so; the field has the keys again, and
    # the clock starts anew.
    page.until(f"!{STATE}.hidden && {STATE}.textContent === {json.dumps(WAITS)}", what="the new run saying that it waits")
    assert page.field_has_focus(), "the field lost the focus"
    page.type("5\nn\n\n")
    assert page.ends() == 0
    assert page.stdout() == replayed_session([P, 5], clock_reads)


WAITS = "Das Programm wartet auf deine Eingabe."
BUSY = re.compile(r"Das Programm rechnet( seit [1-9][0-9]* s)?\.")

# Notes every text the state line shows from now on, with how long the
# program had been busy then (ms), or null while it waits.
WATCH_THE_STATE = f"""(() => {{
    window.statesShown = [];
    let busySince = null;
    new MutationObserver(() => {{
        const now = performance.now();
        busySince = {STATE}.dataset.zustand === 'rechnet' ? busySince ?? now : null;
        window.statesShown.push([{STATE}.hidden ? null : {STATE}.textContent,
                                 busySince === null ? null : now - busySince]);
    }}).observe({STATE}, {{childList: true, characterData: true, subtree: true, attributes: true}});
    return true;
}})()"""


def test_answers_taken_at_once_never_show_the_program_busy(page):
    # Each answer is read, and a palindrome of the stepping clock built,
    # within a moment: the state line goes from waiting to waiting, and
    # does not flicker through "rechnet", which it shows only once the
    # program has been busy a moment (an engine slow to answer may take
    # that long).
    page.open()
    page.settled()
    page.js(WATCH_THE_STATE)
    for line, question in [("5\n", REPEAT_QUESTION), ("j\n", LENGTH_PROMPT), ("4\n", REPEAT_QUESTION)]:
        page.type(line)
        page.shows(question)
        page.settled()
    shown = page.js("window.statesShown")
    assert shown[-1][0] == WAITS
    flickers = [(text, busy) for text, busy in shown if text != WAITS and (busy is None or busy < SHOW_BUSY_AFTER - 10)]
    assert flickers == [], f"the state line showed {shown}"


def test_a_build_with_lines_typed_ahead_shows_the_program_busy_throughout(page):
    # The lines typed during the build are the next answers: the program
    # reads them at once, and never waits for the learner until they are
    # used up.
    page.open(clock=HOLDS_A_BUILD)
    building(page)
    page.until(f"{STATE}.textContent.startsWith('Das Programm rechnet')", what="the program shown busy")
    page.type("j\n12\n")
    page.in_log("12\nj\n12\n")
    page.js(WATCH_THE_STATE)
    page.goes_on()
    page.until(f"window.palindrome.stdout.split({json.dumps(RESULT_LABEL)}).length === 3", what="the second palindrome")
    page.settled()
    shown = [text for text, _ in page.js("window.statesShown")]
    assert shown[-1] == WAITS and all(BUSY.fullmatch(text) for text in shown[:-1]), f"the state line showed {shown}"


def test_page_answers_keys_while_the_longest_palindrome_builds(page):
    # The build waits about twenty seconds on the real clock, in the
    # worker; the field must go on taking keys long before it ends (how
    # soon they show is the benchmark's to measure).
    page.open(clock=None)
    page.type("43\n")
    page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
    for key in "jn":
        page.type(key)
        page.until(f"{FIELD}.value === '{key}'", timeout=5, what=f"{key!r} in the field")
        page.type("\b")
        page.until(f"{FIELD}.value === ''", timeout=5, what="an empty field")
    assert RESULT_LABEL not in page.stdout(), "the build ended before the keys were typed"


# Makes the next worker the page starts reachable from the test.
CATCH_THE_NEXT_WORKER = """(() => {
    window.Worker = class extends window.Worker {
        constructor(...args) {
            super(...args);
            window.caughtWorker = this;
        }
    };
    return true;
})()"""
# A message the runtime cannot take throws in the worker, after the
# program has started: a crash.
CRASH = "window.caughtWorker.postMessage({type: 'input', bytes: -1}) || true"


def test_a_crash_is_reported_and_a_new_start_clears_the_report(page, clock_reads):
    page.open()
    page.type("0\nnein\n")
    assert page.ends() == 0
    page.js(CATCH_THE_NEXT_WORKER)
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)
    page.js(CRASH)
    page.until(f"{part('end')}.hidden === false", what="the end notice")
    assert page.end_notice().startswith("Das Programm ist abgebrochen.")
    assert page.errors().startswith("Fehler: ")
    assert "nicht starten" not in page.errors()
    assert page.status() is None and page.state() is None
    # A new start clears the report, and the program runs as ever.
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)
    assert page.errors() == ""
    page.type("5\nn\n\n")
    assert page.ends() == 0
    assert page.stdout() == replayed_session([P, 5], clock_reads)


def test_a_fault_of_the_page_stays_across_a_new_start(page):
    # Unlike a program's failure, the page's own fault is not cured by a
    # new start of the program, so its report stays.
    page.reports_expected = True
    page.open()
    page.js("window.dispatchEvent(new ErrorEvent('error', {message: 'ein Fehler der Seite'}))")
    page.until(f"{part('errors')}.hidden === false", what="the report")
    report = page.errors()
    assert "ein Fehler der Seite" in report
    page.type("0\nnein\n")
    assert page.ends() == 0
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)
    assert page.errors() == report


# How the program ends after a session longer than the window, and the
# parts that must then stand in view: the notice, and the report of a crash.
ENDINGS = {"by itself": ("n\n\n", ["end"]), "by a crash": (CRASH, ["end", "errors"])}


@pytest.mark.parametrize("how, parts", ENDINGS.values(), ids=ENDINGS.keys())
def test_the_end_is_brought_into_view(page, how, parts):
    page.reports_expected = how == CRASH
    page.open()
    # A new start, whose worker is caught for the crash.
    page.js(CATCH_THE_NEXT_WORKER)
    page.type("0\nnein\n")
    assert page.ends() == 0
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)
    page.paste(session_input([43] * 30).removesuffix("n\n\n"))
    page.shows(REPEAT_QUESTION, timeout=30)
    page.settled()
    assert page.js("document.documentElement.scrollHeight > 2 * innerHeight"), "the log fits the window"
    if how == CRASH:
        page.js(CRASH)
    else:
        page.type(how)
    page.until(f"{part('end')}.hidden === false", what="the end notice")
    for name in parts:
        page.keeps_in_view(name)


def test_a_host_that_forbids_the_worker_is_told_apart_from_a_crash(page):
    # A learning platform may serve the page with a policy that forbids it
    # workers from blob: addresses, and so the program's.
    page.reports_expected = True
    with served([("Content-Security-Policy", "worker-src 'none'")]) as (url, _):
        page.engine.open(url)
        page.until(f"{part('errors')}.hidden === false", what="a report")
    report = page.errors()
    gives_the_advice_for(report, "a host that forbids workers")
    assert "Fehler" not in report and "abgestürzt" not in report
    assert page.end_notice() is None, "a notice offers a new start that cannot work"
    assert page.state() is None
    assert page.js(f"{button('stop')}.getClientRects().length") == 0, "a button offers to stop what never ran"
    # Enter, more keys and the buttons change nothing, and throw nothing.
    page.type("5\n\n")
    page.press("source")
    page.press("source")
    page.js(TWO_FRAMES)
    assert page.errors() == report
    assert (page.stdout(), page.status()) == ("", None)


def test_a_map_of_another_build_is_a_fault_not_a_browser_that_cannot_start(page, tmp_path):
    # The page's map names one coverage guard fewer than its program has:
    # the program's own start refuses it, which the page reports as the
    # fault it is, and not as a browser that cannot run programs.
    page.reports_expected = True
    html = PAGE.read_text(encoding="utf-8")
    found = re.search(r'(<script type="application/json" id="karte">)(.*?)(</script>)', html, re.S)
    mapped = json.loads(found[2])
    mapped["guards"].pop()
    wrong = tmp_path / PAGE.name
    wrong.write_text(html[:found.start(2)] + json.dumps(mapped) + html[found.end(2):], encoding="utf-8")
    with served(page=wrong) as (url, _):
        page.engine.open(url)
        page.until(f"{part('errors')}.hidden === false", what="a report")
    assert page.errors().startswith("Fehler: ") and "coverage guards" in page.errors(), page.errors()
    assert page.end_notice().startswith("Das Programm ist abgebrochen.")
    page.open(clock=STOPPED)


# Why the program cannot start, as the page begins to say it.
CANNOT_START = {
    "no WebAssembly": "Dieser Browser führt kein WebAssembly aus",
    "file://": "Der Browser lässt diese Datei kein Programm",
    "a host that forbids workers": "Die Seite, über die du diese Datei",
    "no scripts": "Es braucht JavaScript.",
}
LEARNERS_TEXT = Path(target.BUILD_DIR) / "LIESMICH"


def squeezed(text):
    return " ".join(text.split())


def gives_the_advice_for(report, cause):
    """Checks that the page's report says that the program cannot start,
    why, and the advice for that cause that the learners' text gives word
    for word."""
    said, _, _ = report.partition("\n(")
    lead = "Das Programm kann hier nicht starten: "
    assert said.startswith(lead + CANNOT_START[cause]), report
    assert squeezed(said.removeprefix(lead)) in squeezed(LEARNERS_TEXT.read_text(encoding="utf-8")), \
        f"the learners' text does not give the page's advice: {said}"
# Before the page's scripts: a browser that refuses the page's worker at
# once, as WebKit does, and one without WebAssembly too, as an iPad in
# Lockdown Mode is.
REFUSE_WORKERS = "window.Worker = function () { throw new Error('keine Worker hier'); };"
NO_WEBASSEMBLY = REFUSE_WORKERS + "delete window.WebAssembly;"


@IN_CHROMIUM
@pytest.mark.parametrize("cause", ["no WebAssembly", "file://"])
def test_the_advice_fits_why_the_program_cannot_start(page, cause):
    page.reports_expected = True
    before = page.engine.cdp("Page.addScriptToEvaluateOnNewDocument",
                             source=NO_WEBASSEMBLY if cause == "no WebAssembly" else REFUSE_WORKERS)["identifier"]
    try:
        page.engine.open(PAGE.as_uri())
        page.until(f"{part('errors')}.hidden === false", what="a report")
    finally:
        page.engine.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=before)
    report = page.errors()
    gives_the_advice_for(report, cause)
    assert report.endswith("(keine Worker hier)"), report
    assert page.end_notice() is None and page.state() is None


# What a page shows that its scripts would make work: buttons, fields, and
# what the help line says of them.
CONTROLS = "button, input, .hilfe"


def test_where_scripts_may_not_run_the_page_says_so_and_shows_no_dead_control(page):
    page.reports_expected = True
    with served([("Content-Security-Policy", "script-src 'none'")]) as (url, _):
        page.engine.open(url)
        shown = page.js("[...document.querySelectorAll('body *')]"
                        ".filter((part) => part.getClientRects().length > 0 && part.matches(" + json.dumps(CONTROLS) + "))"
                        ".map((part) => part.id || part.className)")
        assert shown == [], f"controls that would do nothing: {shown}"
        notice = page.js("[...document.querySelectorAll('main p')]"
                         ".filter((p) => getComputedStyle(p).display !== 'none' && p.textContent.trim() !== '')"
                         ".map((p) => p.textContent)")
        assert len(notice) == 1
        gives_the_advice_for(notice[0], "no scripts")
    page.engine.open("about:blank")


def stands(page, state, functions, timeout=TIMEOUT):
    """Waits until the page says a state below the console that matches
    state, and marks one of functions in the source."""
    page.until(f"new RegExp({json.dumps(state)}).test({STATE}.hidden ? null : {STATE}.textContent)"
               f" && {json.dumps(functions)}.includes({MARKED}.join())", timeout,
               f"{state!r} below the console, and {functions} marked")


def test_the_page_shows_where_the_program_stands(page):
    # With the source shown: waiting at each read, busy for as long as a
    # build takes (held here, a second and more), and gone at the end; the
    # function it is in marked in the source all the while, and at the end
    # in the past's colour.
    page.open(clock=HOLDS_A_BUILD)
    page.press("source")
    stands(page, f"^{WAITS}$", ["read_length"])
    page.type("43\n")
    stands(page, r"^Das Programm rechnet seit [1-9][0-9]* s\.$", ["build_half", "draw_digit"])
    # Told once to a screen reader, not every second, and never in the log.
    assert page.announced() == "Das Programm rechnet. Das kann eine Weile dauern."
    assert "rechnet" not in page.log()
    page.goes_on()
    stands(page, f"^{WAITS}$", ["wants_another"])
    assert page.announced() == ""
    page.type("n\n")
    stands(page, f"^{WAITS}$", ["main"])
    page.type("\n")
    assert page.ends() == 0
    page.until(f"{STATE}.hidden && {part('source')}.classList.contains('rueckblick')",
               what="no state, and the mark as the past")
    assert "wartet" not in page.log()


# Where the program stands at each of its reads, and in builds held where
# they are: by a clock that stands still, which leaves the second digit's
# first draw waiting for the next second, and by one that stops after a
# few reads, which leaves a digit redrawn for ever.  The clock, what is
# typed, and the program's own functions, outermost first, each with the
# text of the line it stands on (FIRST or SECOND of the lines with that
# text, else all).  The two reads at the end come from one block of main,
# which the page cannot tell apart.
FIRST, SECOND = 0, 1
HELD = STEPPING + (8,)
BUILDING = ("main", "build_half(palindrome_length);")
DRAWING = ("draw_digit", "std::srand(")
STANDS = {
    "at the length": (HELD, "", [("main", "while (read_length("), ("read_length", "std::cin >> palindrome_length")]),
    "at a first draw": (STOPPED, "43\n", [BUILDING, ("build_half", "half_table[i] = draw_digit();", FIRST), DRAWING]),
    "at a redraw": (HELD, "43\n", [BUILDING, ("build_half", "half_table[i] = draw_digit();", SECOND), DRAWING]),
    "at the answer": (HELD, "5\n", [("main", "if (!wants_another())"), ("wants_another", "std::cin >> answer")]),
    "at the last keys": (HELD, "5\nn\n", [("main", "std::getchar();")]),
}


@pytest.mark.parametrize("clock, typed, chain", STANDS.values(), ids=STANDS.keys())
def test_the_page_shows_the_line_and_the_calls_where_the_program_stands(page, clock, typed, chain):
    page.open(clock=clock)
    page.press("source")
    page.type(typed)
    expected = []
    for function, text, *which in chain:
        lines = source_lines(function, text)
        expected.append((function, [lines[which[0]]] if which else lines))
    innermost = expected[-1][1]
    shows = {"strong": innermost, "faint": sorted(line for _, lines in expected[:-1] for line in lines)}
    building = "43" in typed
    if building:
        # The second the program read last, where the clock stands.
        shows["second"] = str(clock[0] + clock[1] * (clock[2] if len(clock) > 2 else 0))
    where = page.where(shows)
    # Told to a screen reader as the current step.
    assert where["current"] == innermost[:1]
    # The strip below the console names them all, with the innermost
    # line's code (both lines' where there are two).
    assert where["shown"]
    assert where["chain"] == " › ".join(f"{function}, Zeile {' oder '.join(map(str, numbers))}"
                                        for function, numbers in expected)
    assert where["code"] == "\n".join(SOURCE[line - 1].strip() for line in innermost)
    if building:
        assert RESULT_LABEL not in page.stdout(), "the build ended"


def test_the_table_is_the_programs_own_and_keeps_what_a_longer_palindrome_left(page):
    # Read from the program's memory: once a palindrome is shown, slots 1
    # on hold its first half; a shorter one after it leaves the longer
    # one's digits beyond its own.
    page.open()
    page.type("43\n")
    page.shows(REPEAT_QUESTION)
    shown = lambda: re.findall(re.escape(RESULT_LABEL) + r"(\d*)", page.stdout())  # noqa: E731
    longest = shown()[-1]
    page.where({"table": list(longest[:21])})
    page.type("j\n6\n")
    page.until(f"window.palindrome.stdout.split({json.dumps(RESULT_LABEL)}).length === 3", what="the second palindrome")
    short = shown()[-1]
    assert len(short) == 6
    where = page.where({"table": list(short[:3]) + list(longest[3:21])})
    # One slot is marked as the one that changed last, to a screen reader
    # too.
    assert len(where["changed"]) == 1 and page.js(f"{part('strip')}.querySelectorAll('[aria-current]').length") == 1


# Holding the program (Anhalten), stepping it (Schritt), letting it go on
# (Weiter), and looking back through its run (Verlauf).
HELD = "Das Programm ist angehalten."
# How many steps the page has recorded of the run, and the last one's
# second.
RECORDED = "window.palindrome.steps().length"
LAST_SECOND = "window.palindrome.steps().at(-1).second"


def hold(page):
    """Presses Anhalten and waits until the program stands held."""
    page.press("hold")
    page.until(f"{STATE}.dataset.zustand === 'angehalten' && {STATE}.textContent === {json.dumps(HELD)}",
               what="the program held")


def test_a_held_program_stands_still_until_ctrl_c_ends_it(page):
    # On the real clock, in a build of 43 digits: held, nothing moves for
    # seconds, though the clock does; the state line says so and counts no
    # seconds.  Ctrl-C ends it as it ends one that runs, and the strip's
    # last state stays.
    page.open(clock=None)
    page.type("43\n")
    page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
    hold(page)
    before = page.js(f"[{RECORDED}, {LAST_SECOND}, window.palindrome.stdout, {part('strip')}.textContent]")
    time.sleep(2.5)
    assert page.js(f"[{RECORDED}, {LAST_SECOND}, window.palindrome.stdout, {part('strip')}.textContent]") == before
    assert (page.state(), page.js(f"{button('step')}.disabled")) == (HELD, False)
    written = page.stdout()
    page.type("\x03")
    page.until(f"!{part('end')}.hidden", what="the end notice")
    assert page.end_notice().startswith("Du hast das Programm abgebrochen.")
    assert (page.stdout(), page.status(), page.state()) == (written, None, None)
    assert page.where({"label": "Letzter Stand"})["shown"]


def test_each_step_is_one_clock_read_and_the_digits_are_those_of_the_seconds_read(page):
    # A build held by the tests' clock, then by Anhalten: each Schritt, the
    # clock a second on, lets one clock read through, of a later second,
    # and holds the program again; the lines typed meanwhile wait; Weiter
    # lets it build its palindrome, whose digits are those that the seconds
    # it read give, and read the lines.  Its last state stays after its end.
    page.open(clock=HOLDS_A_BUILD)
    page.type("12\n")
    page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
    hold(page)
    for _ in range(3):
        recorded, second = page.js(f"[{RECORDED}, {LAST_SECOND}]")
        page.goes_on(1)
        page.press("step")
        page.until(f"{RECORDED} === {recorded + 1} && {STATE}.dataset.zustand === 'angehalten'"
                   f" && !{button('step')}.disabled", what="one step, and held again")
        page.js(TWO_FRAMES)
        assert page.js(f"[{RECORDED}, {LAST_SECOND}]") == [recorded + 1, second + 1]
        assert page.where({"second": str(second + 1)})
    # Lines typed while it is held wait for its next read.
    page.type("n\n\n")
    page.in_log("12\nn\n\n")
    assert page.js(RECORDED) == recorded + 1 and RESULT_LABEL not in page.stdout()
    page.goes_on()
    page.press("go")
    assert page.ends() == 0
    seconds = page.js("window.palindrome.steps().filter((step) => step.clock).map((step) => step.second)")
    (digits,) = palindromes(page.stdout())
    check_palindrome(digits, 12)
    assert digits == replay_the_seconds(12, seconds)
    assert page.where({"label": "Letzter Stand"})["table"][:6] == list(digits[:6])


def test_a_redraw_is_said_as_one(page):
    # A build held where a slot is drawn again because it came out as the
    # one before it: the strip says so, and marks the slot.
    page.open(clock=HOLDS_A_BUILD)
    page.type("12\n")
    page.until(f"{part('strip')}.querySelector('.zug').textContent.includes('noch einmal')", what="a redraw said")
    where = page.where({})
    found = re.fullmatch(r"Platz (\d+): (\d) wie Platz (\d+) – noch einmal ziehen \(Zeile (\d+)\)(, zum \d+\. Mal in dieser Sekunde)?",
                         where["drawing"])
    assert found, where["drawing"]
    slot, digit, before, line = int(found[1]), found[2], int(found[3]), int(found[4])
    assert (before, line) == (slot - 1, MAP["drawing"]["again"])
    assert where["table"][slot - 1] == where["table"][before - 1] == digit
    assert where["drawn"] == [slot]
    assert source_lines("build_half", "draw_digit();")[1] == line


def test_slots_left_over_from_a_longer_palindrome_are_shown_apart(page):
    # After 43 digits and then 12, the table's slots beyond the half of 12
    # hold the longer palindrome's digits, shown apart; a new run, which
    # has built nothing yet, shows none apart, and has one step recorded.
    page.open()
    page.type("43\nj\n12\n")
    page.until(f"window.palindrome.stdout.split({json.dumps(RESULT_LABEL)}).length === 3", what="two palindromes")
    page.settled()
    assert page.where({})["old"] == list(range(7, 22))
    page.type("n\n\n")
    assert page.ends() == 0
    page.type("\n")
    page.settled()
    assert page.where({"label": ""})["old"] == []
    assert page.js(f"{part('slider')}.parentElement.querySelector('output').textContent") == "Schritt 1 von 1"


def test_the_slider_goes_back_through_the_run_and_its_end_is_now(page):
    # After a build of 43 digits, the slider's Home shows the first step,
    # at the length, before the table was filled, plainly as the past;
    # the arrow keys go on step by step, each with the table it had; End
    # shows where the program stands now, with the whole half.
    page.open()
    page.type("43\n")
    page.shows(REPEAT_QUESTION)
    page.settled()
    steps = page.js("window.palindrome.steps().map((step) => [...step.table].map(String))")
    now = page.where({"label": ""})
    page.js(f"{part('slider')}.focus() || true")
    page.type(HOME)
    first = page.where({"label": f"Rückblick: Schritt 1 von {len(steps)}"})
    assert first["table"] == steps[0] == ["0"] * 21 and first["chain"].startswith("main, Zeile")
    for number in (2, 3, 4):
        page.type(RIGHT)
        assert page.where({"label": f"Rückblick: Schritt {number} von {len(steps)}"})["table"] == steps[number - 1]
    page.type(END)
    assert page.where({"label": ""})["table"] == now["table"] == list(palindromes(page.stdout() + FAREWELL)[0][:21])
    assert page.field() == "", "the slider's keys reached the field"


def test_held_at_a_clock_read_the_slider_reaches_the_last_step_and_now(page):
    # Held at a clock read not yet answered, which is no step yet: the
    # slider's end is now, and one step back is the newest step recorded.
    page.open(clock=HOLDS_A_BUILD)
    page.type("12\n")
    page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
    hold(page)
    total = page.js(RECORDED)
    page.js(f"{part('slider')}.focus() || true")
    page.type(END)
    assert page.js(f"{part('slider')}.parentElement.querySelector('output').textContent") == "jetzt"
    assert page.where({"label": ""})
    page.type(LEFT)
    assert page.where({"label": f"Rückblick: Schritt {total} von {total}"})["second"] == str(page.js(LAST_SECOND))
    page.press("stop")

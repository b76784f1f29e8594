"""The program in a browser: palindrome.html as shipped, opened from file://
in Chromium, WebKit and Firefox, typed at as a user types, and compared
byte for byte with what the program must write; how it ends, starts again,
crashes or cannot start at all; and where the page says it stands, beside
the console and in its source (pages.py says how the page is driven)."""

import json

import pytest

from browsers import DOWN, UP
from harness import (
    CLOCK_START,
    FAREWELL,
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    TITLE,
    P,
    palindromes,
    replay,
    replayed_session,
    session_input,
    shape,
)
from pages import FIELD, TIMEOUT, TWO_FRAMES, clock_reads, engine, page, served  # noqa: F401 (fixtures)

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


def test_keys_typed_during_a_build_become_the_next_input(page):
    # On the real clock a half of six digits waits for five changes of the
    # second, four seconds at least: the rest of the session is typed long
    # before the program asks for it.
    page.open(clock=None)
    page.type("12\n")
    page.type("j\n2\nn\n\n")
    page.in_log(LENGTH_PROMPT.strip() + "\n12\nj\n2\nn")
    assert RESULT_LABEL not in page.stdout(), "the build ended before the keys were typed"
    assert page.ends(timeout=TIMEOUT + 8) == 0
    assert shape(page.stdout()) == [P, 12, P, 2]


@pytest.mark.parametrize("how", ["Enter", "button"])
def test_restart_gives_a_fresh_run(page, clock_reads, how):
    page.open()
    page.type("4\nnein\n")
    assert page.ends() == 0
    assert page.js("!document.getElementById('ende').hidden"), "no notice of the end"
    assert "beendet" in page.js("document.getElementById('ende').textContent")
    if how == "Enter":
        page.type("\n")
    else:
        page.engine.click("#neustart")
    page.shows(TITLE + LENGTH_PROMPT)
    assert page.stdout() == TITLE + LENGTH_PROMPT
    assert page.status() is None
    assert page.js("document.getElementById('ende').hidden")
    # The last run stays above the new one, as in a console.
    last, new = page.log().split(FAREWELL, 1)
    assert "\n4\n" in last, "the last run is gone from the log"
    assert new == "\n\n" + TITLE + LENGTH_PROMPT
    # The field has the keys again, and the clock starts anew.
    assert page.field_has_focus(), "the field lost the focus"
    page.type("5\nn\n\n")
    assert page.ends() == 0
    assert page.stdout() == replayed_session([P, 5], clock_reads)


ANNOUNCED = "document.getElementById('ansage').textContent"
# The functions of the program that its source view marks as where it
# stands.
MARKED = "[...new Set([...document.querySelectorAll('#quelltext .zeile.hier')].map((line) => line.dataset.funktion))]"
WAITS = "Das Programm wartet auf deine Eingabe."


def test_page_answers_keys_while_the_longest_palindrome_builds(page):
    # The build waits about twenty seconds on the real clock, in the
    # worker; the field must go on taking keys long before it ends (how
    # soon they show is the benchmark's to measure).
    page.open(clock=None)
    page.type("43\n")
    page.until(f"{MARKED}.includes('draw_digit')", what="the build under way")
    for key in "jn":
        page.type(key)
        page.until(f"{FIELD}.value === '{key}'", timeout=5, what=f"{key!r} in the field")
        page.type("\b")
        page.until(f"{FIELD}.value === ''", timeout=5, what="an empty field")
    assert RESULT_LABEL not in page.stdout(), "the build ended too soon to tell"


END_NOTICE = "document.getElementById('ende')"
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


def test_a_crash_is_reported_and_a_new_start_clears_the_report(page, clock_reads):
    page.open()
    page.type("0\nnein\n")
    assert page.ends() == 0
    page.js(CATCH_THE_NEXT_WORKER)
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)
    # A message the runtime cannot take throws in the worker, after the
    # program has started: a crash.
    page.js("window.caughtWorker.postMessage({input: -1}) || true")
    page.until(f"!{END_NOTICE}.hidden", what="the end notice")
    assert page.js(f"{END_NOTICE}.textContent").startswith("Das Programm ist abgebrochen.")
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


def test_a_host_that_forbids_the_worker_is_told_apart_from_a_crash(page):
    # A learning platform may serve the page with a policy that forbids it
    # workers from blob: addresses, and so the program's.
    page.reports_expected = True
    with served([("Content-Security-Policy", "worker-src 'none'")]) as (url, _):
        page.engine.open(url)
        page.until("document.getElementById('fehler').hidden === false", what="a report")
    report = page.errors()
    assert "Das Programm kann hier nicht starten" in report and "herunter" in report
    assert "Fehler" not in report and "abgestuerzt" not in report
    assert page.js(f"{END_NOTICE}.hidden"), "a notice offers a new start that cannot work"
    assert page.state() is None
    # Enter, more keys and the buttons change nothing, and throw nothing.
    page.type("5\n\n")
    page.engine.click("#quelltext-knopf")
    page.engine.click("#quelltext-knopf")
    page.js(TWO_FRAMES)
    assert page.errors() == report
    assert (page.stdout(), page.status()) == ("", None)


def stands(page, state, functions, timeout=TIMEOUT):
    """Waits until the page says state below the console, and marks one of
    functions in the source."""
    state_line = "document.getElementById('zustand')"
    page.until(f"({state_line}.hidden ? null : {state_line}.textContent) === {json.dumps(state)}"
               f" && {json.dumps(functions)}.includes({MARKED}.join())", timeout,
               f"{state!r} below the console, and {functions} marked")


def test_the_page_shows_where_the_program_stands(page):
    # On the real clock, with the source shown: waiting at each read, busy
    # for the twenty seconds of a build of 43 digits, and gone at the end;
    # the function it is in marked in the source all the while.
    page.open(clock=None)
    page.engine.click("#quelltext-knopf")
    stands(page, WAITS, ["read_length"])
    page.type("43\n")
    stands(page, "Das Programm rechnet seit 2 s.", ["build_half", "draw_digit"])
    # Told once to a screen reader, not every second, and never in the log.
    assert page.js(ANNOUNCED) == "Das Programm rechnet. Das kann eine Weile dauern."
    assert page.js("['aria-live', 'role'].map((name) => document.getElementById('zustand').getAttribute(name))"
                   ) == [None, None]
    assert "rechnet" not in page.log()
    stands(page, WAITS, ["wants_another"], timeout=30)
    assert page.js(ANNOUNCED) == ""
    page.type("n\n")
    stands(page, WAITS, ["main"])
    page.type("\n")
    assert page.ends() == 0
    stands(page, None, [""])
    assert "wartet" not in page.log()

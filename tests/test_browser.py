"""The program in a browser: palindrome.html as shipped, opened from file://
in Chromium, WebKit and Firefox, typed at through its terminal (xterm.js)
as a user types.

The page is found in $PALINDROME_PAGE, the node_modules that hold
puppeteer-core (for Firefox) in $PALINDROME_NODE_MODULES.  The page tells
what the program wrote in window.palindrome (stdout and stderr as latin-1
strings, the exit status once it has ended); the address's ?clock=S,STEP
fakes the program's clock as the other suites' stepping and stopped clocks
do.
"""

import json
import os
import time
from pathlib import Path

import pytest

import browsers
from harness import (
    CALIBRATION,
    CLOCK_START,
    FAREWELL,
    LENGTH_PROMPT,
    PROMPTED,
    REPEAT_QUESTION,
    RESULT_LABEL,
    STEPPING,
    STOPPED,
    TITLE,
    events,
    find_clock_reads,
    palindromes,
    replay,
    session_input,
)

PAGE_SETTING = os.environ.get("PALINDROME_PAGE")
PAGE = Path(PAGE_SETTING or "palindrome.html").resolve()
NODE_MODULES = Path(os.environ.get("PALINDROME_NODE_MODULES", PAGE.parent / "web" / "node_modules")).resolve()

# Long enough for a slow engine, short enough that a hang fails soon.
TIMEOUT = 15

# Only a web build makes the page; there, a missing page is a failure.
pytestmark = pytest.mark.skipif(PAGE_SETTING is None, reason="no page: PALINDROME_PAGE is not set")

# Keys that are typed with Control held: "\x04" is Ctrl-D, "\x1a" Ctrl-Z.
CONTROL_KEYS = {"\x04": "d", "\x1a": "z"}


@pytest.fixture(scope="module", params=browsers.ENGINES)
def engine(request):
    """One browser of each engine for the whole suite."""
    assert PAGE.is_file(), f"no page at {PAGE}"
    started = browsers.start(request.param, NODE_MODULES)
    yield started
    started.close()


class Page:
    """palindrome.html in one engine, in the tests' own terms."""

    def __init__(self, engine):
        self.engine = engine

    def open(self, clock=STEPPING):
        """Opens the page, with the clock faked unless clock is None, and
        waits for the first question."""
        query = "" if clock is None else f"?clock={clock[0]},{clock[1]}"
        self.engine.open(PAGE.as_uri() + query)
        self.shows(TITLE + LENGTH_PROMPT)

    def js(self, expression):
        return self.engine.js(expression)

    def until(self, expression, timeout=TIMEOUT, what=None):
        """Waits until expression is true in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.js(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                pytest.fail(f"{what or expression} not within {timeout} s; "
                            f"the program wrote {self.stdout()!r}, the page says {self.errors()!r}")
            time.sleep(0.02)

    def stdout(self):
        return self.js("window.palindrome.stdout")

    def status(self):
        return self.js("window.palindrome.status")

    def errors(self):
        return self.js("window.palindrome.errors")

    def screen(self):
        return self.js("window.palindrome.screen()")

    def shows(self, text, timeout=TIMEOUT):
        """Waits until what the program wrote ends with text."""
        self.until(f"window.palindrome.stdout.endsWith({json.dumps(text)})", timeout, f"{text!r} at the end")

    def on_screen(self, text, timeout=TIMEOUT):
        self.until(f"window.palindrome.screen().includes({json.dumps(text)})", timeout, f"{text!r} on screen")

    def type(self, keys):
        """Types keys into whatever has the focus: "\\n" is Enter, "\\b"
        Backspace, "\\x04" Ctrl-D and "\\x1a" Ctrl-Z."""
        plain = ""
        for key in keys:
            if key in CONTROL_KEYS:
                if plain:
                    self.engine.type(plain)
                    plain = ""
                self.engine.ctrl(CONTROL_KEYS[key])
            else:
                plain += key
        if plain:
            self.engine.type(plain)

    def paste(self, text):
        self.engine.paste(text)

    def ends(self, timeout=TIMEOUT):
        self.until("window.palindrome.status !== null", timeout, "the end of the program")
        return self.status()

    def still_running(self, seconds=1):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            assert self.status() is None, f"the program ended; it wrote {self.stdout()!r}"
            time.sleep(0.05)


@pytest.fixture
def page(engine):
    """The engine's page; after each test, nothing may have gone wrong in it."""
    opened = Page(engine)
    yield opened
    assert opened.errors() == [], "the page reported errors"
    assert opened.js("window.palindrome.stderr") == "", "the program wrote to stderr"


@pytest.fixture(scope="module")
def clock_reads(engine):
    """How the stepping clock meets the program in this engine: found once,
    from a session that mixes every kind of turn."""
    page = Page(engine)
    page.open()
    page.type(session_input(CALIBRATION))
    assert page.ends() == 0
    return find_clock_reads(palindromes(page.stdout()))


def session(shown, digits):
    """The whole text of a session that showed these events: PROMPTED for
    a length prompt, a length for a palindrome, whose digits are taken in
    turn from digits."""
    digits = iter(digits)
    middle = "".join(LENGTH_PROMPT if event == PROMPTED else RESULT_LABEL + next(digits) + REPEAT_QUESTION
                     for event in shown)
    return TITLE + middle + FAREWELL


P = PROMPTED  # short, for the tables below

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
    # Typed as a terminal sends it, in UTF-8: the final reads take the
    # second byte and the line feed, and the program ends without an Enter.
    "a non-ASCII answer": ("5\n\u00e4\n", [P, 5]),
}


@pytest.mark.parametrize("typed, shown", DIALOGUES.values(), ids=DIALOGUES.keys())
def test_typed_dialogue_is_exact_to_the_byte(page, clock_reads, typed, shown):
    page.open()
    page.type(typed)
    assert page.ends() == 0
    lengths = [event for event in shown if event != P]
    assert page.stdout() == session(shown, replay(lengths, clock_reads))


def test_screen_shows_the_dialogue_as_a_terminal_does(page, clock_reads):
    # Each line typed when the program asks for it: the echo stands behind
    # the prompt, tabs stop every eight columns.
    (digits,) = replay([5], clock_reads)
    page.open()
    page.type("5\n")
    page.shows(REPEAT_QUESTION)
    page.type("N\n")
    page.shows(FAREWELL)
    page.type("\n")
    assert page.ends() == 0
    typed_in = TITLE + LENGTH_PROMPT + "5\n" + RESULT_LABEL + digits + REPEAT_QUESTION + "N\n" + FAREWELL
    assert page.screen() == typed_in.expandtabs(8)
    # What a screen reader reads: xterm.js's accessibility tree of the rows.
    read_out = "document.querySelector('.xterm-accessibility-tree').textContent"
    page.until(f"{read_out}.includes('Das ist dein Palindrom:') && {read_out}.includes('{digits}')",
               what="the palindrome in the accessibility tree")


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


ENDS = {"Ctrl-D": "\x04", "Ctrl-Z then Enter": "\x1a\n"}
AT = {"at the length": ("", [P]), "at the answer": ("5\n", [P, 5])}


@pytest.mark.parametrize("key", ENDS.values(), ids=ENDS.keys())
@pytest.mark.parametrize("before, shown", AT.values(), ids=AT.keys())
def test_end_of_input_key_ends_the_program(page, clock_reads, before, shown, key):
    # End of input stays: the final reads find it too, so no Enter is needed.
    page.open()
    page.type(before)
    page.shows(REPEAT_QUESTION if before else LENGTH_PROMPT)
    page.type(key)
    assert page.ends() == 0
    lengths = [event for event in shown if event != P]
    assert page.stdout() == session(shown, replay(lengths, clock_reads))


@pytest.mark.parametrize("answer, waits", [("n\n", True), ("nein\n", False)])
def test_final_reads_take_what_follows_the_answer(page, answer, waits):
    page.open()
    page.type("3\n" + answer)
    page.shows(FAREWELL)
    if waits:
        page.still_running()
        page.type("\n")
    assert page.ends() == 0


def test_keys_typed_during_a_build_become_the_next_input(page):
    # On the real clock a half of six digits waits for five changes of the
    # second, four seconds at least: the rest of the session is typed long
    # before the program asks for it.
    page.open(clock=None)
    page.type("12\n")
    page.type("j\n2\nn\n\n")
    page.on_screen(LENGTH_PROMPT.strip() + "\n12\nj\n2\nn")
    assert RESULT_LABEL not in page.stdout(), "the build ended before the keys were typed"
    assert page.ends(timeout=TIMEOUT + 8) == 0
    assert [e if e == P else len(e) for e in events(page.stdout())] == [P, 12, P, 2]


def test_pasted_lines_are_taken_as_typed(page, clock_reads):
    lengths = [5, 43, 0, 2] * 50
    page.open()
    page.paste(session_input(lengths))
    assert page.ends(timeout=60) == 0
    assert palindromes(page.stdout()) == replay(lengths, clock_reads)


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
    first = page.screen().split(FAREWELL.strip(), 1)
    assert len(first) == 2 and "\n4\n" in first[0], "the last run is gone from the screen"
    assert first[1] == "\n\n" + (TITLE + LENGTH_PROMPT).rstrip("\n")
    # The terminal has the keys again, and the clock starts anew.
    page.type("5\nn\n\n")
    assert page.ends() == 0
    assert page.stdout() == session([P, 5], replay([5], clock_reads))


def test_page_answers_keys_while_the_longest_palindrome_builds(page):
    # The build waits about twenty seconds on the real clock, busily, in the
    # worker; the page must go on echoing long before it ends (how soon is
    # the benchmark's to measure).
    page.open(clock=None)
    page.type("43\n")
    time.sleep(0.5)
    for key in "jn":
        page.type(key)
        page.on_screen("43\n" + key, timeout=5)
        page.type("\b")
        page.until("window.palindrome.screen().endsWith('43')", timeout=5)
    assert RESULT_LABEL not in page.stdout(), "the build ended too soon to tell"


def test_page_opens_with_the_terminal_focused(page):
    page.open(clock=STOPPED)
    assert page.js("document.activeElement.classList.contains('xterm-helper-textarea')")
    assert page.js("document.title") == "Palindrom - ein kleines Uebungsprogramm"


def test_long_lines_wrap_in_a_narrow_window(page, clock_reads):
    (digits,) = replay([43], clock_reads)
    page.open()
    wide = page.js("window.palindrome.size()")
    try:
        # As narrow as a phone, or as the browser allows.
        page.engine.resize(360, 640)
        width = page.js("window.innerWidth")
        page.until(f"window.palindrome.size().cols < {wide['cols']}", what="a narrower terminal")
        page.type("43\n")
        page.shows(REPEAT_QUESTION)
        size = page.js("window.palindrome.size()")
        assert size["right"] <= width and page.js("document.documentElement.scrollWidth") <= width
        # The palindrome spans rows, each of the terminal's width.
        assert ("Das ist dein Palindrom:".ljust(24) + digits) in page.screen()
        assert page.js("window.palindrome.wrappedRows()") >= 1
    finally:
        page.engine.resize(1024, 768)


def test_a_double_click_selects_a_palindrome_to_copy(page, clock_reads):
    (digits,) = replay([43], clock_reads)
    page.open()
    page.type("43\n")
    page.shows(REPEAT_QUESTION)
    # The middle of the palindrome's cells, once drawn: it stands behind
    # the label's tab.
    drawn = f'[...document.querySelectorAll(".xterm-rows > div")].find((r) => r.textContent.includes("{digits}"))'
    page.until(f"!!{drawn}", what="the palindrome drawn")
    x, y = page.js(f"""(() => {{
        const row = {drawn}.getBoundingClientRect();
        const cell = document.querySelector(".xterm-screen").getBoundingClientRect().width
                     / window.palindrome.size().cols;
        return [row.left + cell * (24 + 21.5), row.top + row.height / 2];
    }})()""")
    page.engine.double_click(x, y)
    page.until("window.palindrome.selection() !== ''", what="a selection")
    assert page.js("window.palindrome.selection()") == digits


def test_a_click_on_the_terminal_gives_it_the_keys(page):
    page.open(clock=STOPPED)
    page.js("document.activeElement.blur() || true")
    assert not page.js("document.activeElement.classList.contains('xterm-helper-textarea')")
    page.engine.click("#terminal")
    assert page.js("document.activeElement.classList.contains('xterm-helper-textarea')")
    page.type("1\n")
    page.shows(REPEAT_QUESTION)

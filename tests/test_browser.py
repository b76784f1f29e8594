"""The program in a browser: palindrome.html as shipped, opened from file://
in Chromium, WebKit and Firefox and typed at as a user types: keys on a
desktop, and in Chromium the on-screen keyboards, dictation and handwriting
of phones and tablets.

CTest tells where the page is, and the node_modules that hold
puppeteer-core, which drives Firefox (target.py).  What the page
shows is read from its own elements: the log of the program's text
(#ausgabe) and the field being typed in (#eingabe).  window.palindrome
tells what they cannot: what the program wrote to stdout and stderr, byte
for byte as latin-1 strings, and its exit status once it has ended.  The
address's ?clock=S,STEP fakes the program's clock as the other suites'
stepping and stopped clocks do.
"""

import json
import time
from pathlib import Path

import pytest

import browsers
import target
from browsers import DOWN, UP
from harness import (
    CALIBRATION,
    CLOCK_START,
    FAREWELL,
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    SOURCE_DIR,
    STEPPING,
    STOPPED,
    TITLE,
    P,
    find_clock_reads,
    palindromes,
    replay,
    replayed_session,
    session_input,
    shape,
)

PAGE = Path(target.PAGE)

# Long enough for a slow engine, short enough that a hang fails soon.
TIMEOUT = 15


# Keys that are typed with Control held: "\x04" is Ctrl-D, "\x1a" Ctrl-Z.
CONTROL_KEYS = {"\x04": "d", "\x1a": "z"}

LOG = "document.getElementById('ausgabe')"
FIELD = "document.getElementById('eingabe')"
# The field stands inside what is visible of the page: the visual
# viewport, which an on-screen keyboard or a zoom may make smaller than the
# page's layout.
FIELD_IN_VIEW = f"""(() => {{
    const box = {FIELD}.getBoundingClientRect();
    const view = window.visualViewport;
    return box.left >= view.offsetLeft && box.top >= view.offsetTop
        && box.right <= view.offsetLeft + view.width && box.bottom <= view.offsetTop + view.height;
}})()"""


@pytest.fixture(scope="module", params=browsers.ENGINES)
def engine(request):
    """One browser of each engine for the whole suite."""
    assert PAGE.is_file(), f"no page at {PAGE}"
    started = browsers.start(request.param, target.NODE_MODULES)
    yield started
    started.close()


# For the tests of touch devices, which Chromium alone can emulate.
IN_CHROMIUM = pytest.mark.parametrize("engine", ["chromium"], indirect=True)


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
        """What the page reports as gone wrong, on the page itself."""
        return self.js("document.getElementById('fehler').hidden ? '' : document.getElementById('fehler').textContent")

    def log(self):
        """The console's text: what the program wrote and the lines sent."""
        return self.js(f"{LOG}.textContent")

    def field(self):
        return self.js(f"{FIELD}.value")

    def field_has_focus(self):
        return self.js(f"document.activeElement === {FIELD}")

    def shows(self, text, timeout=TIMEOUT):
        """Waits until what the program wrote ends with text."""
        self.until(f"window.palindrome.stdout.endsWith({json.dumps(text)})", timeout, f"{text!r} at the end")

    def in_log(self, text, timeout=TIMEOUT):
        self.until(f"{LOG}.textContent.includes({json.dumps(text)})", timeout, f"{text!r} in the log")

    def type(self, keys):
        """Types keys into whatever has the focus: "\\n" is Enter, "\\b"
        Backspace, UP and DOWN the arrow keys, "\\x04" Ctrl-D and "\\x1a"
        Ctrl-Z."""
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

    def keeps_field_in_view(self):
        """Waits for the frame that scrolls the field, where the newest line
        stands, into view."""
        self.until(FIELD_IN_VIEW, timeout=2, what="the field in view")

    def text_box(self, text):
        """Where the last text of the log that reads text stands: [left, top,
        right, bottom] in CSS pixels of the viewport."""
        return self.js(f"""(() => {{
            const walker = document.createTreeWalker({LOG}, NodeFilter.SHOW_TEXT);
            let found = null;
            for (let node; (node = walker.nextNode()); ) {{
                const at = node.data.lastIndexOf({json.dumps(text)});
                if (at >= 0) {{
                    found = document.createRange();
                    found.setStart(node, at);
                    found.setEnd(node, at + {len(text)});
                }}
            }}
            const box = found.getBoundingClientRect();
            return [box.left, box.top, box.right, box.bottom];
        }})()""")


@pytest.fixture
def page(engine):
    """The engine's page; after each test, nothing may have gone wrong in it."""
    opened = Page(engine)
    yield opened
    assert opened.errors() == "", "the page reported errors"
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
    label = "Das ist dein Palindrom:"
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
    assert page.stdout() == replayed_session(shown, clock_reads)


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
    page.in_log(LENGTH_PROMPT.strip() + "\n12\nj\n2\nn")
    assert RESULT_LABEL not in page.stdout(), "the build ended before the keys were typed"
    assert page.ends(timeout=TIMEOUT + 8) == 0
    assert shape(page.stdout()) == [P, 12, P, 2]


def test_pasted_lines_are_taken_as_typed(page, clock_reads):
    lengths = [5, 43, 0, 2] * 50
    page.open()
    page.paste(session_input(lengths))
    assert page.ends(timeout=60) == 0
    assert palindromes(page.stdout()) == replay(lengths, clock_reads)


def test_a_pasted_last_line_waits_in_the_field(page, clock_reads):
    # As typed: the lines before it are sent, the last is still being typed.
    page.open()
    page.paste("4\nj\n3")
    page.shows(REPEAT_QUESTION + LENGTH_PROMPT)
    assert page.field() == "3"
    page.type("\nn\n\n")
    assert page.ends() == 0
    assert page.stdout() == replayed_session([P, 4, P, 3], clock_reads)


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


def test_page_answers_keys_while_the_longest_palindrome_builds(page):
    # The build waits about twenty seconds on the real clock, busily, in the
    # worker; the field must go on taking keys long before it ends (how soon
    # they show is the benchmark's to measure).
    page.open(clock=None)
    page.type("43\n")
    time.sleep(0.5)
    for key in "jn":
        page.type(key)
        page.until(f"{FIELD}.value === '{key}'", timeout=5, what=f"{key!r} in the field")
        page.type("\b")
        page.until(f"{FIELD}.value === ''", timeout=5, what="an empty field")
    assert RESULT_LABEL not in page.stdout(), "the build ended too soon to tell"


def test_page_opens_with_the_field_focused(page):
    page.open(clock=STOPPED)
    assert page.field_has_focus()
    assert page.js("document.title") == "Palindrom - ein kleines Uebungsprogramm"


def test_a_click_in_the_console_gives_the_field_the_keys(page):
    page.open(clock=STOPPED)
    page.js("document.activeElement.blur() || true")
    assert not page.field_has_focus()
    page.engine.click("#konsole")
    assert page.field_has_focus()
    page.type("1\n")
    page.shows(REPEAT_QUESTION)


def test_a_double_click_selects_a_palindrome_to_copy(page, clock_reads):
    # The browser's own selection, which stays when the click is done.
    (digits,) = replay([43], clock_reads)
    page.open()
    page.type("43\n")
    page.shows(REPEAT_QUESTION)
    left, top, right, bottom = page.text_box(digits)
    page.engine.double_click((left + right) / 2, (top + bottom) / 2)
    page.until("window.getSelection().toString() !== ''", what="a selection")
    assert page.js("window.getSelection().toString()") == digits


# The words of the program's texts that the log shows wrapped inside
# themselves: their boxes stand on more than one line.
TEXT_WORDS = sorted({word for text in (TITLE, LENGTH_PROMPT, RESULT_LABEL, REPEAT_QUESTION, FAREWELL)
                     for word in text.split()})
SPLIT_WORDS = f"""(() => {{
    const split = [];
    const walker = document.createTreeWalker({LOG}, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode()); ) {{
        for (const word of {json.dumps(TEXT_WORDS)}) {{
            for (let at = node.data.indexOf(word); at >= 0; at = node.data.indexOf(word, at + 1)) {{
                const range = document.createRange();
                range.setStart(node, at);
                range.setEnd(node, at + word.length);
                // (WebKit adds an empty box at the end of the line before.)
                const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
                if (new Set(boxes.map((box) => Math.round(box.top))).size > 1) {{
                    split.push(word);
                }}
            }}
        }}
    }}
    return split;
}})()"""


def narrow_to(page, width):
    """Makes the viewport width CSS pixels wide, or as narrow as the engine's
    window goes; returns the width it has then."""
    page.engine.resize(width, 640)
    deadline, last = time.monotonic() + 2, None
    while time.monotonic() < deadline:
        now = page.js("innerWidth")
        if now == width or now == last:
            return now
        last = now
        time.sleep(0.25)
    return page.js("innerWidth")


# A phone's width, and the narrowest a page is made for.  An engine whose
# window does not go that narrow (WebKit's MiniBrowser stops near 450) shows
# the first at its narrowest.
NARROW = [360, 320]
NO_SIDEWAYS_SCROLL = "document.documentElement.scrollWidth <= document.documentElement.clientWidth"


@pytest.mark.parametrize("width", NARROW)
def test_a_narrow_screen_wraps_lines_at_blanks(page, clock_reads, width):
    try:
        reached = narrow_to(page, width)
        if reached != width and (width != NARROW[0] or reached > 480):
            pytest.skip(f"{page.engine.name}'s window is no narrower than {reached} CSS px")
        lengths = [43, 42, 5]
        page.open()
        page.type(session_input(lengths).removesuffix("n\n\n"))
        page.shows(REPEAT_QUESTION)
        # A long line being typed, and the program's source beside it.
        page.type("x" * 70)
        page.engine.click("#quelltext-knopf")
        assert page.js(NO_SIDEWAYS_SCROLL), "the page scrolls sideways"
        assert page.js(SPLIT_WORDS) == []
        page.type("\b" * 70 + "n\n\n")
        assert page.ends() == 0
        assert page.js(NO_SIDEWAYS_SCROLL), "the page scrolls sideways at the end"
        # Every digit is still on the screen, the longest palindrome too.
        assert palindromes(page.stdout()) == replay(lengths, clock_reads)
    finally:
        page.engine.resize(1024, 768)


def test_source_view_shows_the_programs_source(page):
    source = (SOURCE_DIR / "src" / "palindrome.cpp").read_bytes()
    page.open(clock=STOPPED)
    assert page.js("document.getElementById('quelltext').hidden")
    page.engine.click("#quelltext-knopf")
    assert page.js("!document.getElementById('quelltext').hidden")
    assert page.js("document.getElementById('quelltext-knopf').getAttribute('aria-expanded')") == "true"
    # Exactly the file, numbered a line to an element; the numbers are no
    # text to copy.
    assert page.js("document.querySelector('#quelltext code').textContent").encode("utf-8") == source
    assert page.js("document.querySelectorAll('#quelltext .zeile').length") == source.count(b"\n")
    # The keys stay with the program.
    assert page.field_has_focus()
    page.engine.click("#quelltext-knopf")
    assert page.js("document.getElementById('quelltext').hidden")
    page.type("1\n")
    page.shows(REPEAT_QUESTION)


# The help line of a device that has keys, and of one that has a touch
# screen alone.
HELP = "document.querySelector('header').innerText"


def test_help_on_a_desktop_names_its_keys(page):
    page.open(clock=STOPPED)
    assert "Strg+D" in page.js(HELP)
    assert "Bildschirmtastatur" not in page.js(HELP)


# Touch devices, emulated in Chromium: a tablet and a phone.
DEVICES = {"tablet": (820, 1180), "phone": (412, 915)}


@pytest.fixture(params=DEVICES.values(), ids=DEVICES.keys())
def touch_screen(engine, request):
    """The engine with a touch device's screen, until the test is done."""
    engine.emulate(*request.param, touch=True)
    yield request.param
    engine.emulate(None, None, touch=False)


# How an on-screen keyboard, or what stands in for one, gives a line to the
# focused field, through the DevTools protocol.
ENTER = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13}


def keyboard_enter(engine):
    """The keyboard's Enter, a key of its own even on Android."""
    engine.cdp("Input.dispatchKeyEvent", type="keyDown", text="\r", **ENTER)
    engine.cdp("Input.dispatchKeyEvent", type="keyUp", **ENTER)


def keys_of_code_229(engine, word):
    """Android's keyboards: for each character a key of code 229, which
    says only that an input method is at work, and the text it inserts."""
    key = {"key": "Unidentified", "windowsVirtualKeyCode": 229, "nativeVirtualKeyCode": 229}
    for char in word:
        engine.cdp("Input.dispatchKeyEvent", type="rawKeyDown", **key)
        engine.cdp("Input.insertText", text=char)
        engine.cdp("Input.dispatchKeyEvent", type="keyUp", **key)
    keyboard_enter(engine)


def compose(engine, text):
    for end in range(1, len(text) + 1):
        engine.cdp("Input.imeSetComposition", text=text[:end], selectionStart=end, selectionEnd=end)


def composed_word(engine, word):
    """A keyboard with suggestions: the word composed letter by letter,
    then committed."""
    compose(engine, word)
    engine.cdp("Input.insertText", text=word)
    keyboard_enter(engine)


def suggestion(engine, word):
    """A slip composed (the last two letters swapped, or the letter twice),
    then replaced by the keyboard's suggestion, the word."""
    compose(engine, word[:-2] + word[-1] + word[-2] if len(word) > 1 else word * 2)
    engine.cdp("Input.insertText", text=word)
    keyboard_enter(engine)


def keyless(engine, word):
    """Dictation, handwriting (Scribble on an iPad), a character picker:
    text with no key event at all, then the keyboard's Enter."""
    engine.cdp("Input.insertText", text=word)
    keyboard_enter(engine)


def line_break_as_text(engine, word):
    """Dictation's "new line", or a keyboard that gives Enter as text: the
    line break comes inside the text inserted."""
    engine.cdp("Input.insertText", text=word + "\n")


def dropped(engine, word):
    """The line, with its line break, dragged and dropped onto the field."""
    x, y = engine.js(f"(() => {{ const box = {FIELD}.getBoundingClientRect();"
                     f" return [box.left + 2, box.top + box.height / 2]; }})()")
    data = {"items": [{"mimeType": "text/plain", "data": word + "\n"}], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        engine.cdp("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)


KEYBOARDS = {"keys of code 229": keys_of_code_229, "composed words": composed_word,
             "suggestions": suggestion, "text without keys": keyless,
             "line breaks as text": line_break_as_text, "dropped lines": dropped}

# Lets a test see what the page posts to the program's worker: the bytes
# that reach the program.
RECORD_INPUT = """
window.posted = [];
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, ...rest) {
  if (message && message.input) window.posted.push(...message.input);
  return post.call(this, message, ...rest);
};
"""


@pytest.fixture
def recorded(engine):
    """The engine, with what the page posts to the program recorded in
    window.posted from the next page it opens on."""
    recorder = engine.cdp("Page.addScriptToEvaluateOnNewDocument", source=RECORD_INPUT)["identifier"]
    yield engine
    engine.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=recorder)


@IN_CHROMIUM
@pytest.mark.parametrize("keyboard", KEYBOARDS.values(), ids=KEYBOARDS.keys())
def test_on_screen_keyboards_reach_the_program_exactly(page, clock_reads, touch_screen, recorded, keyboard):
    page.open()
    for word in ["3", "j", "12", "nein"]:
        keyboard(page.engine, word)
    assert page.ends() == 0
    assert bytes(page.js("window.posted")) == b"3\nj\n12\nnein\n"
    assert page.stdout() == replayed_session([P, 3, P, 12], clock_reads)


@IN_CHROMIUM
def test_an_enter_that_commits_a_word_sends_nothing(page, touch_screen, recorded):
    # An input method commits what it composes with Enter, as a key of code
    # 229: the line is sent by the next Enter only.
    page.open(clock=STOPPED)
    compose(page.engine, "12")
    key = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 229}
    page.engine.cdp("Input.dispatchKeyEvent", type="rawKeyDown", **key)
    page.engine.cdp("Input.insertText", text="12")
    page.engine.cdp("Input.dispatchKeyEvent", type="keyUp", **key)
    assert page.field() == "12"
    assert page.js("window.posted") == []
    keyboard_enter(page.engine)
    assert page.field() == ""
    assert bytes(page.js("window.posted")) == b"12\n"


@IN_CHROMIUM
def test_a_tap_in_the_console_gives_the_field_the_keys(page, touch_screen):
    page.open(clock=STOPPED)
    page.js("document.activeElement.blur() || true")
    assert not page.field_has_focus()
    left, top, right, bottom = page.text_box("Palindromen")
    page.engine.tap(right + 20, bottom + 40)
    assert page.field_has_focus()


@IN_CHROMIUM
def test_help_on_a_touch_screen_names_no_key_it_lacks(page, touch_screen):
    page.open(clock=STOPPED)
    assert "Bildschirmtastatur" in page.js(HELP)
    assert "Strg" not in page.js(HELP)


@IN_CHROMIUM
def test_field_stays_in_view_above_an_on_screen_keyboard(page):
    # A phone's keyboard takes the lower half of the screen, and the page's
    # viewport shrinks to what is left, as Chromium does on Android.
    engine = page.engine
    try:
        engine.emulate(360, 740, touch=True)
        page.open()
        page.type(session_input([43, 42, 43, 42, 43]).removesuffix("n\n\n"))
        page.shows(REPEAT_QUESTION)
        assert page.js("document.documentElement.scrollHeight > innerHeight"), "the log fits the screen"
        page.keeps_field_in_view()
        engine.emulate(360, 380, touch=True)
        page.until("innerHeight === 380", what="the smaller viewport")
        page.keeps_field_in_view()
    finally:
        engine.emulate(None, None, touch=False)

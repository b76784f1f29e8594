"""What the browser suites share: palindrome.html as shipped, opened in
Chromium, WebKit and Firefox, in the tests' own terms, and the fixtures
that start each engine once for a suite.  A suite takes them with

    from pages import clock_reads, engine, page

CTest tells where the page is, and the node_modules that hold
puppeteer-core, which drives Firefox (target.py).  The page's parts are
named here once (PARTS, BUTTONS), and a suite reaches them through Page:
the log of the program's text, the field being typed in, the program's
state below them (whose data-zustand says at once whether the program
waits, works or is held, "wartet", "rechnet" or "angehalten", which its
text shows a little later), the end notice, the error box, the panels and
their buttons.
window.palindrome tells what the elements cannot: what the program wrote
to stdout and stderr, byte for byte as latin-1 strings, and its exit
status once it has ended.  The address's ?clock=S,STEP fakes the
program's clock as the other suites' stepping and stopped clocks do, and
?clock=S,STEP,READS stops it after so many reads, which holds a build
where it is, busy, until window.palindrome.clock() lets it go on: a test
that is not about the clock holds it so, instead of racing the real one.
"""

import contextlib
import gzip
import http.server
import json
import re
import threading
import time
from pathlib import Path

import pytest

import browsers
import target
from harness import (
    CALIBRATION,
    LENGTH_PROMPT,
    SOURCE_DIR,
    STEPPING,
    TITLE,
    find_clock_reads,
    maker,
    palindromes,
    session_input,
)

PAGE = Path(target.PAGE)

# Long enough for a slow engine, short enough that a hang fails soon.
TIMEOUT = 15

# Keys that are typed with Control held: "\x03" is Ctrl-C, "\x04" Ctrl-D,
# "\x1a" Ctrl-Z.
CONTROL_KEYS = {"\x03": "c", "\x04": "d", "\x1a": "z"}

# The page's parts, and the buttons that learners press, by what they are.
PARTS = {"console": "konsole", "log": "ausgabe", "field": "eingabe", "state": "zustand", "announcer": "ansage",
         "end": "ende", "errors": "fehler", "guide": "anleitung", "source": "quelltext", "strip": "stand",
         "slider": "verlauf"}
BUTTONS = {"guide": "anleitung-knopf", "source": "quelltext-knopf", "save": "speichern", "restart": "neustart",
           "smaller": "kleiner", "larger": "groesser", "stop": "abbrechen", "hold": "anhalten", "go": "weiter",
           "step": "schritt"}


def part(name):
    """A script's expression for one of the page's PARTS."""
    return f"document.getElementById({json.dumps(PARTS[name])})"


def button(name):
    """A script's expression for one of the page's BUTTONS."""
    return f"document.getElementById({json.dumps(BUTTONS[name])})"


LOG = part("log")
FIELD = part("field")
STATE = part("state")
# The functions of the program that its source view marks as where it
# stands.
MARKED = f"[...new Set([...{part('source')}.querySelectorAll('.zeile.hier')].map((line) => line.dataset.funktion))]"
# The program's map, as the page carries it (web/map.json describes it).
MAP = json.loads(re.search(r'<script type="application/json" id="karte">(.*?)</script>',
                           PAGE.read_text(encoding="utf-8"), re.S)[1]) if PAGE.is_file() else None
# How long the program must have been busy before the state line says so,
# ms, as the page has it.
SHOW_BUSY_AFTER = int(re.search(r"SHOW_BUSY_AFTER = (\d+);", (SOURCE_DIR / "web" / "page" / "state-line.js").read_text())[1])
# The program's source, a line to an entry: what the source view shows,
# and its functions, as the web build finds them for it.
SOURCE = (SOURCE_DIR / "src" / "palindrome.cpp").read_text().splitlines()
FUNCTIONS = maker("highlight").functions("\n".join(SOURCE) + "\n")


def source_lines(function, text):
    """The numbers of the lines in function's body that hold text."""
    first, last = FUNCTIONS[function]
    return [number for number in range(first, last + 1) if text in SOURCE[number - 1]]


# Where the page says the program stands: in the source view, the lines
# marked strongly (where it stands), faintly (where its callers wait) and
# as the current step; in the strip below the console, whether it is
# shown, its functions with their lines, the innermost line's code, the
# table's slots 1 on, the slot marked as changed last, the slot being
# drawn, the slots beyond the build's half, what it says of the draw, what
# it says the state shown is ("" for now), and the second.
WHERE = f"""(() => {{
    const lines = [...{part('source')}.querySelectorAll('.zeile')];
    const numbers = (test) => lines.flatMap((line, at) => test(line) ? [at + 1] : []);
    const strip = {part('strip')};
    return {{
        strong: numbers((line) => line.classList.contains('hier')),
        faint: numbers((line) => line.classList.contains('aufruf')),
        current: numbers((line) => line.getAttribute('aria-current') === 'step'),
        shown: !strip.hidden,
        chain: strip.querySelector('.kette').textContent,
        code: strip.querySelector('.code').textContent,
        table: [...strip.querySelectorAll('li .ziffer')].map((slot) => slot.textContent),
        changed: [...strip.querySelectorAll('li.neu')].map((slot) => Number(slot.dataset.platz)),
        drawn: [...strip.querySelectorAll('li.zieht')].map((slot) => Number(slot.dataset.platz)),
        old: [...strip.querySelectorAll('li.alt')].map((slot) => Number(slot.dataset.platz)),
        drawing: strip.querySelector('.zug').textContent,
        label: strip.querySelector('.rueckblick').hidden ? '' : strip.querySelector('.rueckblick').textContent,
        second: strip.querySelector('.sekunde').textContent,
    }};
}})()"""
# The field stands inside what is visible of the page, the visual
# viewport, which an on-screen keyboard or a zoom may make smaller than the
# page's layout, and nothing covers it.
FIELD_IN_VIEW = f"""(() => {{
    const box = {FIELD}.getBoundingClientRect();
    const view = window.visualViewport;
    return box.left >= view.offsetLeft && box.top >= view.offsetTop
        && box.right <= view.offsetLeft + view.width && box.bottom <= view.offsetTop + view.height
        && document.elementFromPoint(box.left + 2, (box.top + box.bottom) / 2) === {FIELD};
}})()"""
# The value of EXPRESSION (which may be a promise) once it is true, looked
# at in the page every few milliseconds for a second at most: a driver's
# round trip for each look would take longer than the look.
LOOKS_FOR_A_WHILE = """new Promise((done, fail) => {
    const until = performance.now() + 1000;
    const look = async () => {
        const value = await (EXPRESSION);
        if (value || performance.now() > until) {
            done(value);
        } else {
            setTimeout(() => look().catch(fail), 5);
        }
    };
    look().catch(fail);
})"""
# Two frames: what the last task changed has been laid out and drawn.
TWO_FRAMES = "new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))"


def held(reads):
    """The stepping clock, stopped after so many reads: a build that needs
    more stays where it is, busy, until the test lets it go on."""
    return STEPPING + (reads,)


# A build of more than four digits, held at its second digit.
HOLDS_A_BUILD = held(2)


@pytest.fixture(scope="module", params=browsers.ENGINES)
def engine(request):
    """One browser of each engine for the whole suite."""
    assert PAGE.is_file(), f"no page at {PAGE}"
    started = browsers.start(request.param, target.NODE_MODULES)
    yield started
    started.close()


# For the tests of touch devices and of the DevTools protocol, which
# Chromium alone has.
IN_CHROMIUM = pytest.mark.parametrize("engine", ["chromium"], indirect=True)


class Page:
    """palindrome.html in one engine, in the tests' own terms."""

    def __init__(self, engine):
        self.engine = engine
        # A test that makes the page report a failure says so.
        self.reports_expected = False

    def open(self, clock=STEPPING, url=None):
        """Opens the page, from file:// unless url is given, with the clock
        faked unless clock is None (start, step and, if given, the reads
        after which it stops), and waits for the first question."""
        query = "" if clock is None else "?clock=" + ",".join(map(str, clock))
        self.engine.open((url or PAGE.as_uri()) + query)
        self.shows(TITLE + LENGTH_PROMPT)

    def js(self, expression):
        return self.engine.js(expression)

    def until(self, expression, timeout=TIMEOUT, what=None):
        """Waits until expression is true in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.js(LOOKS_FOR_A_WHILE.replace("EXPRESSION", expression))
            if value:
                return value
            if time.monotonic() > deadline:
                pytest.fail(f"{what or expression} not within {timeout} s; "
                            f"the program wrote {self.stdout()!r}, the page says {self.errors()!r}")

    def stdout(self):
        return self.js("window.palindrome.stdout")

    def status(self):
        return self.js("window.palindrome.status")

    def errors(self):
        """What the page reports as gone wrong, on the page itself."""
        return self.js(f"{part('errors')}.hidden ? '' : {part('errors')}.textContent")

    def end_notice(self):
        """What the notice of the program's end says, or None while there is none."""
        return self.js(f"{part('end')}.hidden ? null : {part('end')}.textContent")

    def press(self, button):
        """Clicks one of BUTTONS, once what the page last did is drawn, and,
        out of sight or under one of the bars that stay at the window's
        top and bottom, brought to the middle of the window first as a user
        would scroll to it: a driver brings it only to an edge."""
        self.js(f"""{TWO_FRAMES}.then(() => {{
            const pressed = document.getElementById({json.dumps(BUTTONS[button])});
            const box = pressed.getBoundingClientRect();
            const seen = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            if (!pressed.contains(seen)) {{
                pressed.scrollIntoView({{block: 'center'}});
            }}
            return true;
        }})""")
        self.engine.click("#" + BUTTONS[button])

    def shown(self, name):
        """Whether a part of the page is shown."""
        return self.js(f"!{part(name)}.hidden")

    def expanded(self, name):
        """Whether a button says that its panel is open."""
        return self.js(f"{button(name)}.getAttribute('aria-expanded')") == "true"

    def marked(self):
        """The functions that the source view marks."""
        return self.js(MARKED)

    def where(self, expected, timeout=TIMEOUT):
        """Waits until what WHERE tells holds all that expected says (a
        dict of some of its keys); returns all it tells."""
        deadline = time.monotonic() + timeout
        while True:
            shown = self.js(WHERE)
            if all(shown[key] == value for key, value in expected.items()):
                return shown
            if time.monotonic() > deadline:
                pytest.fail(f"the page does not show {expected} within {timeout} s, but {shown}; "
                            f"the program wrote {self.stdout()!r}")
            time.sleep(0.02)

    def announced(self):
        """What a screen reader has been told of the program's state."""
        return self.js(f"{part('announcer')}.textContent")

    def keeps_in_view(self, name):
        """Waits for the frame that scrolls a part of the page into what is
        visible of it, the visual viewport, all of it."""
        self.until(f"""(() => {{
            const box = {part(name)}.getBoundingClientRect();
            const view = window.visualViewport;
            return box.height > 0 && box.top >= view.offsetTop - 1 && box.bottom <= view.offsetTop + view.height + 1;
        }})()""", timeout=2, what=f"the {name} in view")

    def log(self):
        """The console's text: what the program wrote and the lines sent."""
        return self.js(f"{LOG}.textContent")

    def field(self):
        return self.js(f"{FIELD}.value")

    def field_has_focus(self):
        return self.js(f"document.activeElement === {FIELD}")

    def state(self):
        """What the page says of the program beside the console, or None
        where it says nothing."""
        return self.js(f"{STATE}.hidden ? null : {STATE}.textContent")

    def shows(self, text, timeout=TIMEOUT):
        """Waits until what the program wrote ends with text."""
        self.until(f"window.palindrome.stdout.endsWith({json.dumps(text)})", timeout, f"{text!r} at the end")

    def in_log(self, text, timeout=TIMEOUT):
        self.until(f"{LOG}.textContent.includes({json.dumps(text)})", timeout, f"{text!r} in the log")

    def settled(self):
        """Waits until the program waits for input and the page has drawn
        all that came before: nothing moves until the next key."""
        self.until(f"{STATE}.dataset.zustand === 'wartet'", what="the program waiting")
        self.js(TWO_FRAMES)

    def type(self, keys):
        """Types keys into whatever has the focus: "\\n" is Enter, "\\b"
        Backspace, UP, DOWN and LEFT the arrow keys, "\\x03" Ctrl-C, "\\x04"
        Ctrl-D and "\\x1a" Ctrl-Z."""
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

    def goes_on(self, reads=None):
        """Lets a faked clock that has stopped (held(), below) go on for so
        many reads more, or for good."""
        self.js(f"window.palindrome.clock({'Infinity' if reads is None else reads}) || true")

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


# Targets for children's fingers, CSS px at least, as WCAG's target size
# asks.
FINGER = 44
# A phone's width, and the narrowest a page is made for.
PHONE_WIDTH = 360
NARROWEST = 320


@contextlib.contextmanager
def screen(page, width, height, touch=False):
    """Gives the page a viewport of width and height CSS pixels while the
    block runs, a touch screen's where the engine can emulate one
    (Chromium); fails if the viewport does not come to that size.  An
    engine whose window goes no narrower than its own limit shows a phone's
    width at its narrowest, and skips narrower ones.  Yields the width."""
    engine = page.engine
    if width < engine.narrowest and width < PHONE_WIDTH:
        pytest.skip(f"{engine.name}'s window is no narrower than {engine.narrowest} CSS px")
    try:
        if touch and engine.name == "chromium":
            engine.emulate(width, height, touch=True)
        else:
            engine.resize(width, height)
        # The width decides the layout; the height comes as near as the
        # display lets a window go.
        if width < engine.narrowest:
            page.until(f"innerWidth <= {engine.narrowest}", timeout=5, what=f"a viewport of {engine.narrowest} px at most")
        else:
            page.until(f"innerWidth === {width}", timeout=5, what=f"a viewport {width} px wide")
        # A window manager may settle the height a little later, which the
        # page would take for an on-screen keyboard: the size must hold.
        if engine.settles_late:
            page.until("""new Promise((done) => {
                const size = [innerWidth, innerHeight];
                setTimeout(() => done(innerWidth === size[0] && innerHeight === size[1]), 200);
            })""", timeout=5, what="a viewport that keeps its size")
        yield page.js("innerWidth")
    finally:
        if engine.name == "chromium":
            engine.emulate(None, None, touch=False)
        engine.resize(1024, 768)


@pytest.fixture
def page(engine):
    """The engine's page; after each test, nothing may have gone wrong in it
    unless the test made it report so."""
    opened = Page(engine)
    yield opened
    if not opened.reports_expected:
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


@contextlib.contextmanager
def served(headers=(), more=None, page=None, compressed=False):
    """The page (palindrome.html unless another is named) on a web server
    of its own on 127.0.0.1, sent with the given headers, gzip-compressed
    if asked, and more pages beside it (a name and its text each); yields
    the page's address and the list of the paths asked for."""
    page = Path(page or PAGE)
    asked = []
    pages = {page.name: page.read_bytes(), **{name: text.encode() for name, text in (more or {}).items()}}
    if compressed:
        pages = {name: gzip.compress(body) for name, body in pages.items()}
        headers = [*headers, ("Content-Encoding", "gzip")]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            asked.append(self.path)
            body = pages.get(self.path.split("?")[0].lstrip("/"))
            if body is None:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/{page.name}", asked
    finally:
        server.shutdown()
        server.server_close()
        thread.join()

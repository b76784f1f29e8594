"""The page around the console, in Chromium, WebKit and Firefox: how it
fits a narrow screen, the help and the guide it gives, the program's
source it shows and prints, the session it saves, what it asks of a web
server, and what axe-core finds in it for assistive technology, in the
layouts of a desktop, a projector, a tablet and a phone (pages.py says
how the page is driven)."""

import json
import re
import time
from pathlib import Path

import pytest

import target
from harness import (
    FAREWELL,
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    SOURCE_DIR,
    STOPPED,
    TITLE,
    palindromes,
    replay,
    session_input,
)
from pages import IN_CHROMIUM, LOG, TWO_FRAMES, clock_reads, engine, page, served  # noqa: F401 (fixtures)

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


def sized_to(page, width, height, touch=False):
    """Gives the page a viewport of width and height CSS pixels, a touch
    screen's where the engine can emulate one (Chromium), or the nearest the
    engine's window goes; returns the width it has then."""
    if touch and page.engine.name == "chromium":
        page.engine.emulate(width, height, touch=True)
        return width
    page.engine.resize(width, height)
    deadline, last = time.monotonic() + 2, None
    while time.monotonic() < deadline:
        now = page.js("innerWidth")
        if now == width or now == last:
            return now
        last = now
        time.sleep(0.25)
    return page.js("innerWidth")


def restore(page):
    if page.engine.name == "chromium":
        page.engine.emulate(None, None, touch=False)
    page.engine.resize(1024, 768)


# A phone's width, and the narrowest a page is made for.  An engine whose
# window does not go that narrow (WebKit's MiniBrowser stops near 450) shows
# the first at its narrowest.
NARROW = [360, 320]
NO_SIDEWAYS_SCROLL = "document.documentElement.scrollWidth <= document.documentElement.clientWidth"


def too_wide(page, width, reached):
    if reached != width and (width != NARROW[0] or reached > 480):
        pytest.skip(f"{page.engine.name}'s window is no narrower than {reached} CSS px")


@pytest.mark.parametrize("width", NARROW)
def test_a_narrow_screen_wraps_lines_at_blanks(page, clock_reads, width):
    try:
        too_wide(page, width, sized_to(page, width, 640))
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
        restore(page)


SOURCE_VIEW = "document.getElementById('quelltext')"
SELECT_THE_SOURCE = """(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector('#quelltext code'));
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
    return window.getSelection().toString();
})()"""


def test_source_view_shows_the_programs_source(page):
    source = (SOURCE_DIR / "src" / "palindrome.cpp").read_text()
    page.open(clock=STOPPED)
    assert page.js(f"{SOURCE_VIEW}.hidden")
    page.engine.click("#quelltext-knopf")
    assert page.js(f"!{SOURCE_VIEW}.hidden")
    assert page.js("document.getElementById('quelltext-knopf').getAttribute('aria-expanded')") == "true"
    # The keys stay with the program.
    assert page.field_has_focus()
    page.engine.click("#quelltext-knopf")
    assert page.js(f"{SOURCE_VIEW}.hidden")
    page.type("1\n")
    page.shows(REPEAT_QUESTION)
    # Numbered a line to an element; what a copy takes is the file without
    # the numbers, each line once (Chromium and WebKit leave out the line
    # feed at the very end, as from any element).
    page.engine.click("#quelltext-knopf")
    assert page.js(f"{SOURCE_VIEW}.querySelectorAll('.zeile').length") == source.count("\n")
    assert page.js(SELECT_THE_SOURCE).removesuffix("\n") == source.removesuffix("\n")


# The help line of a device that has keys, and of one that has a touch
# screen alone.
HELP = "document.querySelector('header').innerText"


def test_help_on_a_desktop_names_its_keys(page):
    page.open(clock=STOPPED)
    assert "Strg+D" in page.js(HELP)
    assert "Bildschirmtastatur" not in page.js(HELP)


@IN_CHROMIUM
def test_help_on_a_touch_screen_names_no_key_it_lacks(page):
    try:
        sized_to(page, 820, 1180, touch=True)
        page.open(clock=STOPPED)
        assert "Bildschirmtastatur" in page.js(HELP)
        assert "Strg" not in page.js(HELP)
    finally:
        restore(page)


LOADED_ICON = """new Promise((done) => {
    const icon = new Image();
    icon.onload = () => done([icon.naturalWidth, icon.naturalHeight]);
    icon.onerror = () => done(null);
    icon.src = document.querySelector('link[rel~="icon"]').href;
})"""


def test_served_over_http_the_page_asks_for_nothing_more(page):
    # Its icon is in it; a browser asks a server for /favicon.ico otherwise.
    with served() as (url, asked):
        page.open(clock=STOPPED, url=url)
        page.type("1\nnein\n")
        assert page.ends() == 0
        page.engine.click("#quelltext-knopf")
        page.js(TWO_FRAMES)
    assert [path.split("?")[0] for path in asked] == [f"/{Path(url).name}"]
    assert page.js(LOADED_ICON) == [180, 180]


# The layouts the page is made for: a desktop's screen, a projector's, and
# a tablet's and a phone's touch screens.
LAYOUTS = {"desktop": (1024, 768, False), "projector": (1280, 800, False),
           "tablet": (820, 1180, True), "phone": (360, 740, True)}
AXE = Path(target.NODE_MODULES) / "axe-core" / "axe.min.js"
# Each rule axe-core finds broken, with the elements that break it.
VIOLATIONS = """axe.run(document).then((result) => result.violations.map(
    (rule) => rule.id + ": " + rule.nodes.map((node) => node.target.join(" ")).join(", ")))"""


@pytest.mark.parametrize("shown", [None, "quelltext", "anleitung"], ids=["the console", "the source", "the guide"])
@pytest.mark.parametrize("width, height, touch", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_axe_core_finds_nothing_to_mend(page, width, height, touch, shown):
    try:
        too_wide(page, width, sized_to(page, width, height, touch))
        page.open()
        page.type("5\n")
        page.shows(REPEAT_QUESTION)
        if shown:
            page.engine.click(f"#{shown}-knopf")
        page.js(f"(0, eval)({json.dumps(AXE.read_text())}), true")
        assert page.js(VIOLATIONS) == []
    finally:
        restore(page)


GUIDE = "document.getElementById('anleitung')"


def squeezed(text):
    return " ".join(text.split())


def learners_text():
    """The sections of the learners' text, as the build made it: (title,
    [each paragraph's words, the numbers of its steps left out])."""
    lines = (Path(target.BUILD_DIR) / "LIESMICH").read_text(encoding="utf-8").split("\n")
    sections = []
    for line, rule in zip(lines, lines[1:] + [""]):
        if line and rule == "-" * len(line):
            sections.append((line, [""]))
        elif sections and line != "-" * len(sections[-1][0]):
            paragraphs = sections[-1][1]
            if line.strip():
                paragraphs[-1] += " " + re.sub(r"^\d+\. ", "", line)
            elif paragraphs[-1]:
                paragraphs.append("")
    return [(title, [squeezed(paragraph) for paragraph in paragraphs if paragraph]) for title, paragraphs in sections]


def test_the_guide_shows_the_learners_text_but_how_to_start_the_downloads(page):
    page.open(clock=STOPPED)
    page.engine.click("#anleitung-knopf")
    assert page.js(f"!{GUIDE}.hidden")
    assert page.js("document.getElementById('anleitung-knopf').getAttribute('aria-expanded')") == "true"
    shown = squeezed(page.js(f"{GUIDE}.innerText"))
    sections = learners_text()
    assert len(sections) > 5
    for title, paragraphs in sections:
        about_downloads = any("tar xzf" in paragraph for paragraph in paragraphs)
        for paragraph in [title, *paragraphs]:
            assert (paragraph in shown) != about_downloads, f"{title}: {paragraph}"
    # The keys stay with the program; a second press hides the guide.
    assert page.field_has_focus()
    page.engine.click("#anleitung-knopf")
    assert page.js(f"{GUIDE}.hidden")
    page.type("1\n")
    page.shows(REPEAT_QUESTION)


# Screens the guide is read on, and the type it is read in at least.
READERS = {"a phone": (360, 740, True, 16), "a projector": (1280, 800, False, 18)}
BESIDE_THE_CONSOLE = f"""(() => {{
    const guide = {GUIDE}.getBoundingClientRect();
    return guide.left >= document.getElementById('konsole').getBoundingClientRect().right - 1
        && guide.top < innerHeight;
}})()"""


@pytest.mark.parametrize("width, height, touch, size", READERS.values(), ids=READERS.keys())
def test_the_guide_reads_well_on_a_phone_and_a_projector(page, width, height, touch, size):
    try:
        too_wide(page, width, sized_to(page, width, height, touch))
        page.open(clock=STOPPED)
        page.engine.click("#anleitung-knopf")
        assert page.js(NO_SIDEWAYS_SCROLL), "the page scrolls sideways"
        paragraph = f"{GUIDE}.querySelector('p')"
        em = page.js(f"parseFloat(getComputedStyle({paragraph}).fontSize)")
        assert em >= size
        # Lines of at most some 80 characters, a readable measure.
        assert page.js(f"{paragraph}.getBoundingClientRect().width") <= 42 * em
        if width >= 1200:
            assert page.js(BESIDE_THE_CONSOLE), "the guide is not beside the console"
    finally:
        restore(page)


# Whether a line of the source view, as laid out, keeps its text right of
# its number and each wrapped part below its own indent; how many wrap.
SOURCE_LAYOUT = f"""(() => {{
    const view = {SOURCE_VIEW};
    const pre = view.querySelector('pre');
    const probe = document.createElement('span');
    probe.textContent = '0'.repeat(50);
    pre.append(probe);
    const ch = probe.getBoundingClientRect().width / 50;
    probe.remove();
    const misplaced = [];
    let wrapped = 0;
    for (const [at, line] of [...view.querySelectorAll('.zeile')].entries()) {{
        const range = document.createRange();
        range.selectNodeContents(line);
        const parts = [...range.getClientRects()].filter((box) => box.width > 1);
        if (parts.length === 0) continue;
        const code = line.getBoundingClientRect().left + 5 * ch;
        const indent = line.textContent.match(/^ */)[0].length * ch;
        const top = Math.min(...parts.map((part) => part.top));
        if (parts.some((part) => part.top > top + 1)) wrapped++;
        if (parts.some((part) => part.left < code - 1
                || (part.top > top + 1 && part.left < code + indent - 1))) {{
            misplaced.push(at + 1);
        }}
    }}
    return {{misplaced, wrapped, sideways: pre.scrollWidth > pre.clientWidth}};
}})()"""
SCREENS = {"a tablet": (820, 1180, True), "a phone": (360, 740, True)}


@pytest.mark.parametrize("width, height, touch", SCREENS.values(), ids=SCREENS.keys())
def test_the_source_fits_a_tablet_and_wraps_below_its_indent_on_a_phone(page, width, height, touch):
    try:
        too_wide(page, width, sized_to(page, width, height, touch))
        page.open(clock=STOPPED)
        page.engine.click("#quelltext-knopf")
        layout = page.js(SOURCE_LAYOUT)
        assert layout["misplaced"] == [], "lines whose text leaves their place"
        assert not layout["sideways"] and page.js(NO_SIDEWAYS_SCROLL), "the source scrolls sideways"
        if width >= 800:
            assert layout["wrapped"] == 0, "80 columns do not fit a tablet"
    finally:
        restore(page)


def test_the_source_is_coloured_when_the_page_is_built(page):
    page.open(clock=STOPPED)
    kinds = page.js(f"""Object.fromEntries(['wort', 'typ', 'text', 'zahl', 'kommentar', 'vor', 'funktion']
        .map((kind) => [kind, [...{SOURCE_VIEW}.querySelectorAll('.' + kind)].map((span) => span.textContent)]))""")
    assert "return" in kinds["wort"] and "int" in kinds["typ"] and "21" in kinds["zahl"]
    # A string literal of the program's, as C++ writes it.
    assert json.dumps(TITLE) in kinds["text"]
    assert "#include" in kinds["vor"] and "build_half" in kinds["funktion"]
    assert " * palindrome -- build random number palindromes\n" in kinds["kommentar"]


# The parts of the page that print, the element's id or tag.
PRINTED = """[...document.body.children]
    .filter((part) => part.tagName !== 'SCRIPT' && !part.hidden && getComputedStyle(part).display !== 'none')
    .map((part) => part.id || part.tagName.toLowerCase())"""
PRINTED_COLOURS = f"""(() => {{
    const colours = [...{SOURCE_VIEW}.querySelectorAll('code, code span')]
        .map((part) => getComputedStyle(part).color);
    const line = {SOURCE_VIEW}.querySelector('.zeile');
    colours.push(getComputedStyle(line, '::before').color);
    return {{colours: [...new Set(colours)], numbers: getComputedStyle(line, '::before').content,
             background: getComputedStyle({SOURCE_VIEW}).backgroundColor}};
}})()"""


def contrast_on_white(colour):
    red, green, blue = (int(part) / 255 for part in re.findall(r"\d+", colour)[:3])
    linear = [part / 12.92 if part <= 0.03928 else ((part + 0.055) / 1.055) ** 2.4 for part in (red, green, blue)]
    luminance = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    return 1.05 / (luminance + 0.05)


@IN_CHROMIUM
@pytest.mark.parametrize("source", [True, False], ids=["with the source", "the console"])
def test_printing_gives_the_source_alone_dark_on_white(page, source):
    page.open(clock=STOPPED)
    page.type("3\n")
    page.shows(REPEAT_QUESTION)
    if source:
        page.engine.click("#quelltext-knopf")
    page.engine.cdp("Emulation.setEmulatedMedia", media="print")
    try:
        if source:
            assert page.js(PRINTED) == ["quelltext"]
            printed = page.js(PRINTED_COLOURS)
            assert printed["background"] in ("rgb(255, 255, 255)", "rgba(0, 0, 0, 0)")
            assert printed["numbers"] != "none", "the line numbers are not printed"
            assert [colour for colour in printed["colours"] if contrast_on_white(colour) < 4.5] == []
        else:
            assert page.js(PRINTED) == ["main"]
            assert page.js("getComputedStyle(document.getElementById('eingabe')).display") == "none"
            assert contrast_on_white(page.js("getComputedStyle(document.getElementById('ausgabe')).color")) >= 4.5
    finally:
        page.engine.cdp("Emulation.setEmulatedMedia", media="")


# Notes what the page hands the browser to save: the file's name and bytes.
SAVED_BY_THE_PAGE = """(() => {
    window.saved = null;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
        const name = this.download;
        fetch(this.href).then((answer) => answer.arrayBuffer())
            .then((bytes) => { window.saved = {name, bytes: [...new Uint8Array(bytes)]}; });
        return click.call(this);
    };
    return true;
})()"""


def saved_session(page):
    """Saves the session; returns its file's name and what the page handed
    the browser to save, after checking that what the browser saved, where
    the engine saves at all, is the same."""
    # A file of the same name, saved within the same second, would make the
    # browser name this one otherwise.
    for earlier in Path(page.engine.downloads or "/nonexistent").glob("*"):
        earlier.unlink()
    page.js(SAVED_BY_THE_PAGE)
    before = time.time()
    page.engine.click("#speichern")
    handed = page.until("window.saved", what="the session handed to the browser")
    name, data = handed["name"], bytes(handed["bytes"])
    stamp = time.mktime(time.strptime(name, "palindrom-%Y-%m-%d-%H-%M-%S.txt"))
    assert before - 1 <= stamp <= time.time(), f"{name} is not named with the time of saving"
    if page.engine.downloads:
        file = Path(page.engine.downloads) / name
        deadline = time.monotonic() + 10
        while not file.is_file() and time.monotonic() < deadline:
            time.sleep(0.1)
        assert file.read_bytes() == data, "the browser saved other bytes"
    return data


def test_the_session_is_saved_as_the_log_shows_it(page):
    # Two runs, the first ended with a letter that UTF-8 writes in two bytes.
    page.open(clock=STOPPED)
    page.type("3\n\u00e4\n")
    assert page.ends() == 0
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)
    page.type("1\n")
    page.shows(REPEAT_QUESTION)
    log = page.log()
    assert log.count(TITLE) == 2 and "\u00e4\n" in log
    assert saved_session(page) == log.encode("utf-8")


@IN_CHROMIUM
def test_a_session_saved_on_windows_has_its_line_ends(page):
    engine = page.engine
    engine.cdp("Emulation.setUserAgentOverride", platform="Win32",
               userAgent="Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko)",
               userAgentMetadata={"brands": [], "fullVersion": "", "platform": "Windows",
                                  "platformVersion": "10.0", "architecture": "x86", "model": "", "mobile": False})
    try:
        page.open(clock=STOPPED)
        page.type("1\n")
        page.shows(REPEAT_QUESTION)
        log = page.log()
        assert saved_session(page) == log.replace("\n", "\r\n").encode("utf-8")
    finally:
        # An empty one lifts the override.
        engine.cdp("Emulation.setUserAgentOverride", userAgent="")

"""The page around the console, in Chromium, WebKit and Firefox: how it
fits a narrow screen, the help it gives, the program's source it shows,
what it asks of a web server, and what axe-core finds in it for
assistive technology, in the layouts of a desktop, a tablet and a phone
(pages.py says how the page is driven)."""

import json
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
    assert page.js("document.querySelector('meta[name=description]').content").startswith("Ein kleines")


# The layouts the page is made for: a desktop's screen, a projector's, and
# a tablet's and a phone's touch screens.
LAYOUTS = {"desktop": (1024, 768, False), "projector": (1600, 900, False),
           "tablet": (820, 1180, True), "phone": (360, 740, True)}
AXE = Path(target.NODE_MODULES) / "axe-core" / "axe.min.js"
# Each rule axe-core finds broken, with the elements that break it.
VIOLATIONS = """axe.run(document).then((result) => result.violations.map(
    (rule) => rule.id + ": " + rule.nodes.map((node) => node.target.join(" ")).join(", ")))"""


@pytest.mark.parametrize("source", [False, True], ids=["the console", "with the source"])
@pytest.mark.parametrize("width, height, touch", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_axe_core_finds_nothing_to_mend(page, width, height, touch, source):
    try:
        too_wide(page, width, sized_to(page, width, height, touch))
        page.open()
        page.type("5\n")
        page.shows(REPEAT_QUESTION)
        if source:
            page.engine.click("#quelltext-knopf")
        page.js(f"(0, eval)({json.dumps(AXE.read_text())}), true")
        assert page.js(VIOLATIONS) == []
    finally:
        restore(page)

"""The page around the console, in Chromium, WebKit and Firefox: how it
fits a narrow screen, the help and the guide it gives, the program's
source it shows and prints, the session it saves, what it asks of a web
server, and what axe-core finds in it for assistive technology, in the
layouts of a desktop, a projector, a tablet and a phone (pages.py says
how the page is driven)."""

import json
import re
import time
from datetime import datetime
from pathlib import Path
from zoneinfo import ZoneInfo

import pytest

import target
from browsers import ESCAPE
from harness import (
    FAREWELL,
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    SOURCE_DIR,
    STEPPING,
    STOPPED,
    TITLE,
    palindromes,
    replay,
    session_input,
)
from pages import (  # noqa: F401 (fixtures)
    FIELD_IN_VIEW,
    FINGER,
    HOLDS_A_BUILD,
    PAGE,
    PARTS,
    IN_CHROMIUM,
    LOG,
    NARROWEST,
    PHONE_WIDTH,
    STATE,
    TWO_FRAMES,
    button,
    clock_reads,
    engine,
    page,
    part,
    screen,
    served,
    source_lines,
)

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


NO_SIDEWAYS_SCROLL = "document.documentElement.scrollWidth <= document.documentElement.clientWidth"

# The layouts the page is made for: a desktop's screen, a projector's, and
# a tablet's and a phone's touch screens.
LAYOUTS = {"desktop": (1280, 800, False), "XGA projector": (1024, 768, False),
           "full HD projector": (1920, 1080, False), "full HD at 200 %": (960, 540, False),
           "tablet": (820, 1180, True), "phone": (PHONE_WIDTH, 740, True)}
# Where a panel stands on each layout: beside the console where both fit at
# a readable width (a projector's, a laptop's, a full HD screen zoomed to
# 200 %), below it on a tablet held upright and a phone.
BESIDE = {"desktop": True, "XGA projector": True, "full HD projector": True, "full HD at 200 %": True,
          "tablet": False, "phone": False}


@pytest.mark.parametrize("width", [PHONE_WIDTH, NARROWEST])
def test_a_narrow_screen_wraps_lines_at_blanks(page, clock_reads, width):
    with screen(page, width, 640):
        lengths = [43, 42, 5]
        page.open()
        page.type(session_input(lengths).removesuffix("n\n\n"))
        page.shows(REPEAT_QUESTION)
        # A long line being typed, and the program's source beside it.
        page.type("x" * 70)
        page.press("source")
        assert page.js(NO_SIDEWAYS_SCROLL), "the page scrolls sideways"
        assert page.js(SPLIT_WORDS) == []
        page.type("\b" * 70 + "n\n\n")
        assert page.ends() == 0
        assert page.js(NO_SIDEWAYS_SCROLL), "the page scrolls sideways at the end"
        # Every digit is still on the screen, the longest palindrome too.
        assert palindromes(page.stdout()) == replay(lengths, clock_reads)


SOURCE_VIEW = part("source")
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
    page.press("source")
    assert page.js(f"!{SOURCE_VIEW}.hidden")
    assert page.expanded("source")
    # The keys stay with the program.
    assert page.field_has_focus()
    page.press("source")
    assert page.js(f"{SOURCE_VIEW}.hidden")
    page.type("1\n")
    page.shows(REPEAT_QUESTION)
    # Numbered a line to an element; what a copy takes is the file without
    # the numbers, each line once (Chromium and WebKit leave out the line
    # feed at the very end, as from any element).
    page.press("source")
    assert page.js(f"{SOURCE_VIEW}.querySelectorAll('.zeile').length") == source.count("\n")
    assert page.js(SELECT_THE_SOURCE).removesuffix("\n") == source.removesuffix("\n")


# Whether the marked lines all stand inside the source view's box.
MARK_IN_VIEW = f"""(() => {{
    const view = {part('source')}.getBoundingClientRect();
    const marked = [...{part('source')}.querySelectorAll('.zeile.hier')];
    return marked.length > 0 && marked[0].getBoundingClientRect().top >= view.top - 1
        && marked[marked.length - 1].getBoundingClientRect().bottom <= view.bottom + 1;
}})()"""


def test_beside_the_console_the_source_follows_the_mark_unless_scrolled_away(page):
    # On a projector's width the source stands beside the console and
    # scrolls on its own: the mark moves from read_length to
    # wants_another, more than a screen further down, and the view
    # follows; scrolled elsewhere by the teacher, it stays there.
    with screen(page, 1280, 800):
        page.open()
        page.press("source")
        page.until(MARK_IN_VIEW, timeout=2, what="the mark in view")
        assert page.js(f"{part('source')}.scrollHeight > 2 * {part('source')}.clientHeight"), "the view does not scroll"
        page.type("5\n")
        page.shows(REPEAT_QUESTION)
        page.settled()
        assert page.marked() == ["wants_another"]
        assert page.js(MARK_IN_VIEW), "the view did not follow the mark"
        page.js(f"{part('source')}.scrollTop = 0")
        page.js(TWO_FRAMES)
        assert not page.js(MARK_IN_VIEW)
        page.type("j\n")
        page.shows(LENGTH_PROMPT)
        page.settled()
        assert page.marked() == ["read_length"]
        assert page.js(f"{part('source')}.scrollTop") == 0, "the view jumped back to the mark"


# Whether a part of the page stands inside what is visible of it, all of
# it, and nothing but the part (or what holds it, if given) covers its
# middle.
IN_SIGHT = """((part, holder = part) => {
    const box = part.getBoundingClientRect();
    const view = window.visualViewport;
    return box.height > 0 && box.top >= view.offsetTop - 1 && box.bottom <= view.offsetTop + view.height + 1
        && holder.contains(document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
})"""
STRIP = f"{part('strip')}"


@pytest.mark.parametrize("device", ["phone", "tablet"])
def test_the_strip_shows_a_build_in_sight_and_opens_the_source_at_the_mark(page, device):
    # A learner who types 43 sees, without scrolling, the field, the line
    # the program stands on and its table; a tap on the strip shows that
    # line in the source.  (The clock stops after a few reads, so that the
    # build stays where it is; lengths refused before it make the log
    # longer than the screen.)
    width, height = {"phone": (PHONE_WIDTH, 740), "tablet": (820, 1180)}[device]
    with screen(page, width, height, touch=True):
        page.open(clock=STEPPING + (8,))
        page.type("x\n" * 12 + "43\n")
        page.where({"second": str(STEPPING[0] + STEPPING[1] * 8)})
        page.js(TWO_FRAMES)
        for shown in (".kette", ".code", "ol"):
            assert page.js(f"{IN_SIGHT}({STRIP}.querySelector({json.dumps(shown)}), {STRIP})"), \
                f"the strip's {shown} is out of sight"
        assert page.js(FIELD_IN_VIEW), "the field is out of sight"
        page.engine.click("#stand .stelle")
        page.until(f"!{part('source')}.hidden", timeout=2, what="the source shown")
        assert page.expanded("source")
        page.until(f"{MARK_IN_VIEW} && {IN_SIGHT}({part('source')}.querySelector('.zeile.hier'))", timeout=2,
                   what="the mark in sight")
        assert page.where({})["strong"] == source_lines("draw_digit", "std::srand(")


def test_the_strip_brings_the_mark_back_into_sight_in_a_source_scrolled_away(page):
    # The source open and scrolled away from the mark, as a teacher may
    # leave it: a click on the strip's lines, or its button, brings the
    # mark back into sight.
    page.open()
    page.press("source")
    page.settled()
    for click in ("#stand .kette", "#stand .zeigen"):
        page.js(f"{part('source')}.scrollTop = {part('source')}.scrollHeight")
        page.js(TWO_FRAMES)
        assert not page.js(MARK_IN_VIEW), "the mark is still in sight"
        page.engine.click(click)
        page.until(MARK_IN_VIEW, timeout=2, what=f"the mark in sight after a click on {click}")


def test_the_field_stays_in_sight_when_the_bar_at_the_bottom_grows(page):
    # A long session on the real clock, then a build held: the slider that
    # comes with the hold makes the bar taller, and the field, in sight
    # above it before, stays so.
    page.open(clock=None)
    page.paste(session_input([1] * 30).removesuffix("n\n\n"))
    page.shows(REPEAT_QUESTION, timeout=30)
    page.type("j\n43\n")
    page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
    page.keeps_field_in_view()
    page.press("hold")
    page.until(f"!{part('slider')}.parentElement.hidden", what="the slider")
    page.keeps_field_in_view()
    page.type("\x03")


def test_below_the_console_the_source_follows_the_mark_and_the_page_stays_with_the_field(page):
    # On a tablet held upright the source stands below the console and
    # scrolls on its own: it follows the mark from read_length to
    # wants_another, while the page keeps the field in sight.
    with screen(page, 820, 1180, touch=True):
        page.open()
        page.press("source")
        page.until(MARK_IN_VIEW, timeout=2, what="the mark in view")
        assert page.js(f"{part('source')}.getBoundingClientRect().top > {part('console')}.getBoundingClientRect().bottom")
        page.type("5\n")
        page.shows(REPEAT_QUESTION)
        page.settled()
        assert page.marked() == ["wants_another"]
        assert page.js(f"{MARK_IN_VIEW} && {IN_SIGHT}({part('source')}.querySelector('.zeile.hier'))"), \
            "the view did not follow the mark"
        assert page.js(FIELD_IN_VIEW), "following the mark took the page away from the field"


def long_session(page, turns=25):
    """A session of many turns, on the stepping clock, that waits for its
    next answer."""
    page.open()
    page.paste(session_input([5] * turns).removesuffix("n\n\n"))
    page.shows(REPEAT_QUESTION, timeout=30)
    page.settled()
    assert page.js("document.documentElement.scrollHeight > 2 * innerHeight"), "the log fits the window"


def test_a_reader_of_the_past_stays_at_a_click_and_a_key_brings_the_field_back_above_the_strip(page):
    # A learner who scrolled up to read the past clicks in it (to end a
    # selection, or as the keys were elsewhere): the field takes the keys,
    # and the page stays where they read.  They type on: the field comes
    # back into sight, and not behind the bar at the window's bottom.
    long_session(page)
    page.js("scrollBy(0, -300) || true")
    page.js(TWO_FRAMES)
    page.js("document.activeElement.blur() || true")
    read_at = page.js("scrollY")
    box = page.js(f"{part('log')}.getBoundingClientRect().toJSON()")
    page.engine.click_at(box["left"] + 20, page.js("innerHeight") / 2)
    page.js(TWO_FRAMES)
    assert page.field_has_focus()
    assert abs(page.js("scrollY") - read_at) <= 1, "the page jumped from where the learner read"
    page.type("j")
    page.keeps_field_in_view()


# What may move the field while the learner is at it: A+ once, and
# twice, and the source opened beside the console.
STEPS_THAT_MOVE_THE_FIELD = {"A+": "larger", "A+ again": "larger", "the source beside the console": "source"}


def test_the_field_stays_in_sight_as_the_type_grows_and_a_panel_opens_beside(page):
    with screen(page, 1366, 768):
        long_session(page)
        page.keeps_field_in_view()
        try:
            for step, pressed in STEPS_THAT_MOVE_THE_FIELD.items():
                page.press(pressed)
                page.js(TWO_FRAMES)
                assert page.js(FIELD_IN_VIEW), f"the field is out of sight after {step}"
        finally:
            page.press("smaller")
            page.press("smaller")


# Where A+ stands, in CSS px of the viewport, and the type's scale.
TYPE_SIZE_BUTTON = f"""(() => {{
    const box = {button('larger')}.getBoundingClientRect();
    return {{x: box.left + box.width / 2, y: box.top + box.height / 2, inside: box.top >= 0 && box.bottom <= innerHeight,
             scale: getComputedStyle(document.documentElement).getPropertyValue('--schrift').trim()}};
}})()"""
# The screens A+ is pressed on, and whether by a finger's tap.
PRESSED_ON = {"a desktop, by clicks": (1024, 768, False), "a tablet, by taps": (820, 1180, True)}


@pytest.mark.parametrize("width, height, touch", PRESSED_ON.values(), ids=PRESSED_ON.keys())
def test_a_second_press_of_a_plus_at_the_same_place_presses_it_again(page, width, height, touch):
    # In a long session, scrolled to its end: A+ in sight, and a press
    # twice at the same place grows the type twice.
    if touch and page.engine.name != "chromium":
        pytest.skip(f"{page.engine.name} has no touch screen here")
    with screen(page, width, height, touch):
        long_session(page)
        first = page.js(TYPE_SIZE_BUTTON)
        assert first["inside"], "A+ is out of sight"
        try:
            for scale in ("1.25", "1.5"):
                if touch:
                    page.engine.tap(first["x"], first["y"])
                else:
                    page.engine.click_at(first["x"], first["y"])
                page.until(f"{TYPE_SIZE_BUTTON}.scale === {json.dumps(scale)}", timeout=2, what=f"the scale {scale}")
        finally:
            page.press("smaller")
            page.press("smaller")


def test_at_200_percent_with_the_source_beside_nothing_is_cut_by_the_windows_top(page):
    # The full HD projector zoomed to 200 %: once the source opens, the
    # field is in sight, and no button stands half above what is visible
    # below the bar at the window's top.
    with screen(page, 960, 540):
        long_session(page)
        page.press("source")
        page.js(TWO_FRAMES)
        page.keeps_field_in_view()
        cut = page.js("""(() => {
            const top = document.querySelector('header').getBoundingClientRect().bottom;
            return [...document.querySelectorAll('button')].filter((target) => {
                const box = target.getBoundingClientRect();
                return box.height > 0 && !target.closest('header') && box.top < top && box.bottom > top;
            }).map((target) => target.id || target.className);
        })()""")
        assert cut == [], f"buttons cut by the window's top: {cut}"


# What Tab reaches from the field, as a keyboard's user goes round the page
# with a panel open and the program at work: each part named by its id or
# class, with its ring.
TABBED = """(() => {
    const at = document.activeElement;
    if (at === document.body) {
        return null;
    }
    const look = getComputedStyle(at);
    return {name: at.id || at.classList[0], ring: look.outlineStyle === 'none' ? 0 : parseFloat(look.outlineWidth),
            colour: look.outlineColor};
})()"""


@pytest.mark.parametrize("panel", ["guide", "source"])
def test_tab_reaches_every_control_and_each_shows_the_ring(page, panel):
    page.open(clock=HOLDS_A_BUILD)
    page.press(panel)
    page.type("43\n")
    page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
    reached = {}
    for _ in range(15):
        page.type("\t")
        now = page.js(TABBED)
        if now:
            reached[now["name"]] = now
    for name in ["zeigen", "abbrechen", PARTS[panel], "anleitung-knopf", "groesser", "eingabe"]:
        assert name in reached, f"Tab does not reach {name}: {list(reached)}"
    if page.engine.window_has_focus:
        faint = {name: look for name, look in reached.items()
                 if look["ring"] < 3 or contrast(look["colour"], "rgb(0, 0, 0)") < 3}
        assert faint == {}, f"rings that do not stand out: {faint}"
    page.js(f"{button('stop')}.click() || true")


@IN_CHROMIUM
def test_a_screen_reader_reads_no_symbol_of_the_style(page):
    # The dots of the state line and of the source view's legend are drawn:
    # what assistive technology gets of the page has no symbol to read out.
    page.open(clock=HOLDS_A_BUILD)
    page.press("source")
    page.type("43\n")
    page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
    tree = page.engine.cdp("Accessibility.getFullAXTree")["nodes"]
    names = [node.get("name", {}).get("value", "") for node in tree]
    assert [name for name in names if re.search("[\u25a0-\u25ff]", str(name))] == []
    # A slot of the table, as a screen reader reads it: "Platz 1: 4".
    nodes = {node["nodeId"]: node for node in tree}

    def text(node):
        if node.get("role", {}).get("value") in ("StaticText", "text"):
            return node.get("name", {}).get("value", "")
        return " ".join(text(nodes[child]) for child in node.get("childIds", []) if child in nodes)
    slots = [" ".join(text(node).split()) for node in tree if node.get("role", {}).get("value") == "listitem"]
    digits = page.where({})["table"]
    assert slots[:21] == [f"Platz {number}: {digit}" for number, digit in enumerate(digits, 1)]
    page.type("\x03")


# Where the state line and the button Abbrechen stand, and the bottom of
# the strip above them.
STATE_ROW = f"""(() => {{
    const box = (part) => {{ const got = part.getBoundingClientRect(); return [got.left, got.bottom, got.right]; }};
    return [box({STATE}), {button('stop')}.getBoundingClientRect().toJSON()];
}})()"""


@pytest.mark.parametrize("width, height, touch", [LAYOUTS["phone"], LAYOUTS["desktop"]], ids=["phone", "desktop"])
def test_the_state_line_and_abbrechen_stay_put_when_a_build_starts(page, width, height, touch):
    with screen(page, width, height, touch):
        page.open(clock=HOLDS_A_BUILD)
        page.settled()
        before = page.js(STATE_ROW)
        page.type("43\n")
        page.until(f"{STATE}.textContent.startsWith('Das Programm rechnet') && "
                   f"{part('strip')}.textContent.includes('draw_digit')", what="the build shown")
        page.js(TWO_FRAMES)
        after = page.js(STATE_ROW)
        (state, stop), (state_then, stop_then) = before, after
        assert state_then == pytest.approx(state, abs=1), f"the state line moved from {state} to {state_then}"
        assert {key: stop_then[key] for key in ("x", "y")} == pytest.approx({key: stop[key] for key in ("x", "y")}, abs=1), \
            f"Abbrechen moved from {stop} to {stop_then}"
        page.type("\x03")


@IN_CHROMIUM
def test_the_type_comes_at_the_scale_kept_before_the_page_is_drawn(page):
    # The scale a learner set is kept; when the page is opened again, its
    # console comes at that scale from the moment it is there, not first
    # at the browser's own.
    page.open(clock=STOPPED)
    page.press("larger")
    watch = page.engine.cdp("Page.addScriptToEvaluateOnNewDocument", source="""
        new MutationObserver((changes, watching) => {
            if (document.getElementById('konsole')) {
                window.scaleAtFirst = document.documentElement.style.getPropertyValue('--schrift');
                watching.disconnect();
            }
        }).observe(document, {childList: true, subtree: true});""")["identifier"]
    try:
        page.open(clock=STOPPED)
        assert page.js("window.scaleAtFirst") == "1.25"
    finally:
        page.engine.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=watch)
        page.press("smaller")


# The help line of a device that has keys, and of one that has a touch
# screen alone.
HELP = "document.getElementById('hilfen').innerText"


def test_help_on_a_desktop_names_its_keys(page):
    page.open(clock=STOPPED)
    assert "Strg+D" in page.js(HELP) and "Strg+C" in page.js(HELP)
    assert "Bildschirmtastatur" not in page.js(HELP)


@IN_CHROMIUM
def test_help_on_a_touch_screen_names_no_key_it_lacks(page):
    with screen(page, 820, 1180, touch=True):
        page.open(clock=STOPPED)
        assert "Bildschirmtastatur" in page.js(HELP)
        assert "Strg" not in page.js(HELP)


LOADED_ICON = """new Promise((done) => {
    const icon = new Image();
    icon.onload = () => done(icon.naturalWidth > 0);
    icon.onerror = () => done(false);
    icon.src = document.querySelector('link[rel~="icon"]').href;
})"""


def test_served_over_http_the_page_asks_for_nothing_more(page):
    # Its icon is in it; a browser asks a server for /favicon.ico otherwise.
    with served() as (url, asked):
        page.open(clock=STOPPED, url=url)
        page.type("1\nnein\n")
        assert page.ends() == 0
        page.press("source")
        page.js(TWO_FRAMES)
    assert [path.split("?")[0] for path in asked] == [f"/{Path(url).name}"]
    assert page.js(LOADED_ICON), "the icon does not load"


AXE = Path(target.NODE_MODULES) / "axe-core" / "axe.min.js"
# Each rule axe-core finds broken, with the elements that break it.
VIOLATIONS = """axe.run(document).then((result) => result.violations.map(
    (rule) => rule.id + ": " + rule.nodes.map((node) => node.target.join(" ")).join(", ")))"""


@pytest.mark.parametrize("width, height, touch", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_axe_core_finds_nothing_to_mend(page, width, height, touch):
    # The console alone, then with the source open, then with the guide.
    with screen(page, width, height, touch):
        page.open()
        page.type("5\n")
        page.shows(REPEAT_QUESTION)
        page.js(f"(0, eval)({json.dumps(AXE.read_text())}), true")
        for shown in [None, "source", "guide"]:
            if shown:
                page.press(shown)
            assert page.js(VIOLATIONS) == [], f"with {shown or 'the console'} shown"


# The font size of a part of the page, in CSS px.
FONT_SIZE = "parseFloat(getComputedStyle({}).fontSize)"
HELP_LINE = "[...document.querySelectorAll('.hilfe')].find((line) => line.getClientRects().length > 0)"


# Where the button Abbrechen stands, and the state line beside it, as
# [left, top, right, bottom] in CSS px of the viewport; whether it is
# what a finger there would press.
STOP_BUTTON = f"""(() => {{
    const box = (part) => {{ const got = part.getBoundingClientRect(); return [got.left, got.top, got.right, got.bottom]; }};
    const stop = {button('stop')}.getBoundingClientRect();
    const pressed = document.elementFromPoint(stop.left + stop.width / 2, stop.top + stop.height / 2);
    return {{button: box({button('stop')}), state: box({STATE}), pressed: pressed === {button('stop')}}};
}})()"""
# The buttons and fields shown that a finger would miss.
TOO_SMALL = f"""[...document.querySelectorAll('button, input')]
    .filter((target) => target.getClientRects().length > 0)
    .map((target) => [target.id || target.className, target.getBoundingClientRect()])
    .filter(([, box]) => box.width < {FINGER} - 0.5 || box.height < {FINGER} - 0.5)
    .map(([name, box]) => `${{name}} ${{Math.round(box.width)}} x ${{Math.round(box.height)}}`)"""


@pytest.mark.parametrize("layout", LAYOUTS.keys())
def test_every_layout_fits_its_screen_with_targets_for_a_finger(page, layout):
    # In a long session, while the program runs: Abbrechen, which a touch
    # screen's keyboard without Ctrl needs, in sight by the state line
    # below the console (beside it, or right below it where the line
    # leaves no room), and nothing over it.  With the source open, it
    # stands beside the console or below it as BESIDE says, nothing
    # scrolls sideways, and every button and the field take a finger:
    # FINGER x FINGER CSS px at least.  Abbrechen is gone at the end.
    width, height, touch = LAYOUTS[layout]
    with screen(page, width, height, touch):
        page.open()
        page.type(session_input([43] * 12).removesuffix("n\n\n"))
        page.shows(REPEAT_QUESTION)
        page.settled()
        assert page.js("document.documentElement.scrollHeight > innerHeight"), "the log fits the screen"
        where = page.js(STOP_BUTTON)
        (left, top, right, bottom), (_, state_top, state_right, state_bottom) = where["button"], where["state"]
        assert 0 <= top and bottom <= page.js("innerHeight") and where["pressed"], f"Abbrechen is not in sight: {where}"
        beside = left >= state_right - 1 and top < state_bottom and bottom > state_top
        below = top >= state_bottom - 1 and top < state_bottom + FINGER
        assert beside or below, f"Abbrechen is not by the state line: {where}"
        page.press("source")
        assert page.js(NO_SIDEWAYS_SCROLL), "the page scrolls sideways"
        source, console = (page.js(f"{part(name)}.getBoundingClientRect().left") for name in ("source", "console"))
        beside = page.js(f"{part('source')}.getBoundingClientRect().top < {part('console')}.getBoundingClientRect().bottom")
        assert beside == BESIDE[layout] and (source > console) == beside, "the source is not where it belongs"
        small = page.js(TOO_SMALL)
        assert small == [], f"targets too small for a finger: {small}"
        page.type("n\n\n")
        assert page.ends() == 0
        assert page.js(f"{button('stop')}.getClientRects().length") == 0, "Abbrechen stays after the end"


def test_the_type_grows_with_the_window_for_the_back_row(page):
    # On a full HD projector the console, the state line and the help line
    # are near half as large again as on an XGA one, the console at 24 px
    # at least.
    sizes = {}
    for width, height in [(1024, 768), (1920, 1080)]:
        with screen(page, width, height):
            page.open(clock=STOPPED)
            page.settled()
            sizes[width] = [page.js(FONT_SIZE.format(where)) for where in (part("console"), STATE, HELP_LINE)]
    assert sizes[1920][0] >= 24
    assert all(large >= 1.4 * small for small, large in zip(sizes[1024], sizes[1920])), sizes


# The type of a part of the page, and the contrast of its colour with the
# background it stands on (the first of its own or its parents' that has
# one).
LOOK = """((part) => {
    let behind = part;
    while (behind && getComputedStyle(behind).backgroundColor.match(/rgba\\(.*, 0\\)$/)) {
        behind = behind.parentElement;
    }
    return {size: parseFloat(getComputedStyle(part).fontSize), colour: getComputedStyle(part).color,
            background: behind ? getComputedStyle(behind).backgroundColor : 'rgb(0, 0, 0)'};
})"""


def test_the_strip_reads_from_the_back_row(page):
    # On an XGA projector, during a build: the table's digits as large as
    # the console's type, and every slot's number and digit, the slot being
    # drawn's and the changed one's too, at 4.5:1 at least.
    with screen(page, 1024, 768):
        page.open(clock=HOLDS_A_BUILD)
        page.type("43\n")
        page.until(f"{part('strip')}.querySelector('li.zieht') !== null", what="a slot being drawn")
        console = page.js(FONT_SIZE.format(part("console")))
        looks = page.js(f"[...{part('strip')}.querySelectorAll('li .nummer, li .ziffer')].map({LOOK})")
        digits = page.js(f"[...{part('strip')}.querySelectorAll('li .ziffer')].map({LOOK})")
        assert [look["size"] for look in digits] == pytest.approx([console] * len(digits), abs=0.5)
        faint = [look for look in looks if contrast(look["colour"], look["background"]) < 4.5]
        assert faint == [], faint
        page.type("\x03")


def test_a_minus_and_a_plus_scale_the_type_and_the_browser_keeps_it(page):
    # Served, so that the page has an origin of its own whose storage no
    # other test shares.
    with served() as (url, _):
        page.open(clock=STOPPED, url=url)
        normal = [page.js(FONT_SIZE.format(where)) for where in (part("console"), HELP_LINE)]
        page.press("larger")
        page.press("larger")
        larger = [page.js(FONT_SIZE.format(where)) for where in (part("console"), HELP_LINE)]
        assert [size / base for size, base in zip(larger, normal)] == pytest.approx([1.5, 1.5], abs=0.01)
        # The keys stay with the program.
        assert page.field_has_focus()
        page.open(clock=STOPPED, url=url)
        assert page.js(FONT_SIZE.format(part("console"))) == larger[0], "the browser did not keep the size"
        for _ in range(6):
            page.press("smaller")
        assert page.js(f"{button('smaller')}.disabled"), "A- goes on below the smallest size"
        assert page.js(FONT_SIZE.format(part("console"))) == pytest.approx(0.75 * normal[0], abs=0.05)


def test_a_plus_works_where_the_browser_keeps_nothing(page):
    # A private window, or a page from file:// in some browsers.
    page.open(clock=STOPPED)
    page.js("(Storage.prototype.getItem = Storage.prototype.setItem = () => { throw new Error('kein Speicher'); })"
            " && true")
    normal = page.js(FONT_SIZE.format(part("console")))
    page.press("larger")
    assert page.js(FONT_SIZE.format(part("console"))) == pytest.approx(1.25 * normal, abs=0.05)
    assert page.errors() == ""


# The field's look, and its focus ring's colour and width.
FIELD_LOOK = f"""(() => {{
    const look = getComputedStyle({part('field')});
    return {{border: look.borderTopColor, borderWidth: parseFloat(look.borderTopWidth),
             ring: look.outlineColor, ringWidth: look.outlineStyle === 'none' ? 0 : parseFloat(look.outlineWidth),
             background: getComputedStyle(document.documentElement).backgroundColor}};
}})()"""


def test_the_field_is_a_box_with_a_focus_ring_that_stands_out(page):
    page.open(clock=STOPPED)
    look = page.js(FIELD_LOOK)
    assert page.field_has_focus()
    assert look["borderWidth"] >= 1 and contrast(look["border"], look["background"]) >= 3, look
    if page.engine.window_has_focus:
        assert look["ringWidth"] >= 2 and contrast(look["ring"], look["background"]) >= 3, look


# A key pressed while the button "Quelltext" has the focus (as after a Tab),
# typed, or as a key-down alone where a driver cannot type it; whether the
# field then has the keys, and what it shows.  A key that goes to the
# field presses no button; Enter is the button's own.
KEYS_ON_A_BUTTON = {
    "a digit goes to the field": ("1", True, "1"),
    "a character of AltGr goes to the field": ({"key": "@", "ctrlKey": True, "altKey": True}, True, ""),
    "a shortcut stays": ({"key": "c", "ctrlKey": True}, False, ""),
    "Enter stays": ("\n", False, ""),
}


@pytest.mark.parametrize("key, to_the_field, field", KEYS_ON_A_BUTTON.values(), ids=KEYS_ON_A_BUTTON.keys())
def test_a_key_typed_on_a_button_goes_to_the_field_unless_it_is_the_buttons(page, key, to_the_field, field):
    page.open(clock=STOPPED)
    page.js(f"{button('source')}.focus() || true")
    if isinstance(key, dict):
        page.js(f"{button('source')}.dispatchEvent(new KeyboardEvent('keydown', {{...{json.dumps(key)}, bubbles: true}}))")
    else:
        page.type(key)
    page.js(TWO_FRAMES)
    assert (page.field_has_focus(), page.field()) == (to_the_field, field)
    if to_the_field:
        assert not page.shown("source"), "the key pressed the button too"


@pytest.mark.parametrize("panel", ["guide", "source"])
def test_escape_closes_the_panel_and_gives_the_keys_to_the_field(page, panel):
    page.open(clock=STOPPED)
    page.press(panel)
    # Reading the panel, with the keys there.
    page.js(f"{part(panel)}.focus() || true")
    page.type(ESCAPE)
    assert not page.shown(panel) and not page.expanded(panel)
    assert page.field_has_focus()
    page.type("1\n")
    page.shows(REPEAT_QUESTION)


GUIDE = part("guide")
# The sections of the learners' text about the downloads alone.
DOWNLOADS_ONLY = ["So startest du es", "Die Datei für den Browser öffnen"]


def test_the_guide_shows_the_learners_text_but_how_to_start_the_downloads(page):
    # Its sections, as the learners' text heads them, but those on starting
    # the downloads and opening the page's file, which a learner on the
    # page has no use for: it starts with what to do.
    text = (Path(target.BUILD_DIR) / "LIESMICH").read_text(encoding="utf-8")
    sections = [title for title, rule in re.findall(r"^(.+)\n(-+)$", text, re.M) if len(title) == len(rule)]
    page.open(clock=STOPPED)
    page.press("guide")
    assert page.shown("guide") and page.expanded("guide")
    shown = page.js(f"[...{GUIDE}.querySelectorAll('h3')].map((heading) => heading.textContent)")
    assert len(shown) >= 5 and shown == [title for title in sections if title not in DOWNLOADS_ONLY]
    assert shown[0] == "So geht es"
    assert "tar xzf" not in page.js(f"{GUIDE}.textContent") and "Klicke doppelt" not in page.js(f"{GUIDE}.textContent")
    # The keys stay with the program; a second press hides the guide.
    assert page.field_has_focus()
    page.press("guide")
    assert not page.shown("guide") and not page.expanded("guide")
    page.type("1\n")
    page.shows(REPEAT_QUESTION)


def test_one_panel_at_a_time_and_each_button_says_whether_its_own_is_open(page):
    page.open(clock=STOPPED)
    for pressed, open_now in [("guide", "guide"), ("source", "source"), ("guide", "guide"), ("guide", None)]:
        page.press(pressed)
        for panel in ("guide", "source"):
            assert page.shown(panel) == (panel == open_now), f"after {pressed}: {panel}"
            assert page.expanded(panel) == (panel == open_now), f"after {pressed}: {panel}'s button"


@pytest.mark.parametrize("panel", ["guide", "source"])
def test_on_a_phone_a_panel_opens_in_sight(page, panel):
    # Below the console on a narrow screen, after a session longer than
    # the screen and during a build: the panel's start comes to the top of
    # the window, and the source's mark into sight with it.
    with screen(page, PHONE_WIDTH, 740, touch=True):
        page.open(clock=HOLDS_A_BUILD)
        page.type("x\n" * 12 + "43\n")
        page.until(f"{part('strip')}.textContent.includes('draw_digit')", what="the build under way")
        page.press(panel)
        page.until(f"(() => {{ const box = {part(panel)}.getBoundingClientRect();"
                   f" return box.top >= -1 && box.top <= innerHeight / 4; }})()", timeout=2,
                   what=f"the start of the {panel} at the top")
        if panel == "source":
            page.until(f"{MARK_IN_VIEW} && {IN_SIGHT}({part('source')}.querySelector('.zeile.hier'))", timeout=2,
                       what="the mark in sight")


# Screens the guide is read on, for the projector the type it is read in
# at least, and whether it stands beside the console.
READERS = {"a phone": (PHONE_WIDTH, 740, True, None, False), "a projector": (1920, 1080, False, 24, True)}
BESIDE_THE_CONSOLE = f"""(() => {{
    const guide = {GUIDE}.getBoundingClientRect();
    return guide.left >= {part('console')}.getBoundingClientRect().right - 1
        && guide.top < innerHeight;
}})()"""


@pytest.mark.parametrize("width, height, touch, size, beside", READERS.values(), ids=READERS.keys())
def test_the_guide_reads_well_on_a_phone_and_a_projector(page, width, height, touch, size, beside):
    with screen(page, width, height, touch):
        page.open(clock=STOPPED)
        page.press("guide")
        assert page.js(NO_SIDEWAYS_SCROLL), "the page scrolls sideways"
        paragraph = f"{GUIDE}.querySelector('p')"
        em = page.js(f"parseFloat(getComputedStyle({paragraph}).fontSize)")
        if size:
            assert em >= size
        # Lines of at most some 80 characters, a readable measure.
        assert page.js(f"{paragraph}.getBoundingClientRect().width") <= 42 * em
        if beside:
            assert page.js(BESIDE_THE_CONSOLE), "the guide is not beside the console"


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
SCREENS = {"a tablet": (820, 1180, True), "a phone": (PHONE_WIDTH, 740, True)}


@pytest.mark.parametrize("width, height, touch", SCREENS.values(), ids=SCREENS.keys())
def test_the_source_fits_a_tablet_and_wraps_below_its_indent_on_a_phone(page, width, height, touch):
    with screen(page, width, height, touch):
        page.open(clock=STOPPED)
        page.press("source")
        layout = page.js(SOURCE_LAYOUT)
        assert layout["misplaced"] == [], "lines whose text leaves their place"
        assert not layout["sideways"] and page.js(NO_SIDEWAYS_SCROLL), "the source scrolls sideways"
        if width >= 800:
            assert layout["wrapped"] == 0, "80 columns do not fit a tablet"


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


def luminance(colour):
    red, green, blue = (int(part) / 255 for part in re.findall(r"\d+", colour)[:3])
    linear = [part / 12.92 if part <= 0.03928 else ((part + 0.055) / 1.055) ** 2.4 for part in (red, green, blue)]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(colour, background):
    """The contrast ratio of two CSS colours, as WCAG reckons it."""
    lighter, darker = sorted((luminance(colour), luminance(background)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def contrast_on_white(colour):
    return contrast(colour, "rgb(255, 255, 255)")


@IN_CHROMIUM
@pytest.mark.parametrize("source", [True, False], ids=["with the source", "the console"])
def test_printing_gives_the_source_alone_dark_on_white(page, source):
    page.open(clock=STOPPED)
    page.type("3\n")
    page.shows(REPEAT_QUESTION)
    if source:
        page.press("source")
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
            assert page.js(f"getComputedStyle({part('field')}).display") == "none"
            assert contrast_on_white(page.js(f"getComputedStyle({LOG}).color")) >= 4.5
    finally:
        page.engine.cdp("Emulation.setEmulatedMedia", media="")


# Notes what the page hands the browser to save: the file's name and bytes.
SAVED_BY_THE_PAGE = """(() => {
    window.saved = null;
    window.saves = 0;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
        const name = this.download;
        window.saves++;
        fetch(this.href).then((answer) => answer.arrayBuffer())
            .then((bytes) => { window.saved = {name, bytes: [...new Uint8Array(bytes)]}; });
        return click.call(this);
    };
    return true;
})()"""


def saved_session(page, zone=None):
    """Saves the session; returns what the page handed the browser to save,
    after checking that its file is named with the time of saving in the
    browser's time zone (the machine's unless zone names another), and that
    what the browser saved, where the engine saves at all, is the same."""
    # A file of the same name, saved within the same second, would make the
    # browser name this one otherwise.
    for earlier in Path(page.engine.downloads or "/nonexistent").glob("*"):
        earlier.unlink()
    page.js(SAVED_BY_THE_PAGE)
    before = time.time()
    page.press("save")
    handed = page.until("window.saved", what="the session handed to the browser")
    name, data = handed["name"], bytes(handed["bytes"])
    named = datetime.strptime(name, "palindrom-%Y-%m-%d-%H-%M-%S.txt")
    stamp = named.replace(tzinfo=ZoneInfo(zone)).timestamp() if zone else named.timestamp()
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
    # The keys are still with the program, and Enter does not save again.
    page.type("n\n")
    page.shows(FAREWELL)
    assert page.js("window.saves") == 1


@IN_CHROMIUM
def test_the_saved_file_is_named_with_the_learners_time(page):
    # A zone fourteen hours ahead of UTC, which no test machine runs in:
    # the date differs from UTC's for most of the day, the hour always.
    page.engine.cdp("Emulation.setTimezoneOverride", timezoneId="Pacific/Kiritimati")
    try:
        page.open(clock=STOPPED)
        saved_session(page, zone="Pacific/Kiritimati")
    finally:
        page.engine.cdp("Emulation.setTimezoneOverride", timezoneId="")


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

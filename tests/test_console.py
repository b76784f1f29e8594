"""Typing into the page's console as users do: keys, pastes and clicks on
a desktop, in Chromium, WebKit and Firefox; the history of lines sent;
Ctrl-C and the button Abbrechen, which stop the program as a console's
Ctrl-C does, and a selection, which Ctrl-C copies instead; what the field
takes after the end; and in Chromium, through the DevTools protocol, what
phones and tablets give a page: taps, on-screen keyboards, dictation,
handwriting and every kind of Enter (pages.py says how the page is
driven)."""

import json

import pytest

from browsers import DOWN, LEFT, UP
from harness import (
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    STEPPING,
    STOPPED,
    TITLE,
    P,
    palindromes,
    replay,
    replayed_session,
    session_input,
)
from pages import (  # noqa: F401 (fixtures)
    FIELD,
    IN_CHROMIUM,
    PAGE,
    PARTS,
    STATE,
    TWO_FRAMES,
    button,
    clock_reads,
    engine,
    page,
    part,
    served,
)


def test_page_opens_with_the_field_focused(page):
    page.open(clock=STOPPED)
    assert page.field_has_focus()


def test_a_click_in_the_console_gives_the_field_the_keys(page):
    page.open(clock=STOPPED)
    page.js("document.activeElement.blur() || true")
    assert not page.field_has_focus()
    page.engine.click("#" + PARTS["console"])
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


# Where the keys were before a learner types on: after a palindrome was
# selected to copy (the keys then on the page itself, and the selection
# staying until they type), and after a click on the strip's lines (which
# shows the source).
def select_a_palindrome(page):
    double_click_the_palindrome(page)
    assert not page.field_has_focus()


def click_the_strip(page):
    page.engine.click("#stand .kette")
    page.until(f"!{part('source')}.hidden", what="the source shown")


KEYS_ELSEWHERE = {"after a selection": select_a_palindrome, "after a click on the strip": click_the_strip}


@pytest.mark.parametrize("before", KEYS_ELSEWHERE.values(), ids=KEYS_ELSEWHERE.keys())
def test_keys_typed_anywhere_on_the_page_reach_the_program(page, before):
    page.open()
    page.type("5\n")
    page.shows(REPEAT_QUESTION)
    page.settled()
    before(page)
    page.type("j\n")
    page.shows(LENGTH_PROMPT)
    assert page.log().endswith(REPEAT_QUESTION + "j\n" + LENGTH_PROMPT)
    assert page.field_has_focus()


# The buttons a learner presses with the mouse while a line is typed:
# the keys stay in the field, and the next Enter sends the line instead of
# pressing the button again.
CLICKED = ["guide", "source", "save", "smaller", "larger"]


@pytest.mark.parametrize("clicked", CLICKED)
def test_after_a_click_on_a_button_enter_sends_the_line(page, clicked):
    page.open(clock=STOPPED)
    page.type("1")
    page.press(clicked)
    page.type("\n")
    page.shows(REPEAT_QUESTION)
    assert LENGTH_PROMPT + "1\n" + RESULT_LABEL in page.log()
    assert page.field_has_focus()
    if clicked in ("smaller", "larger"):
        page.press("larger" if clicked == "smaller" else "smaller")


def test_the_field_grows_with_what_is_typed(page):
    page.open(clock=STOPPED)
    word = TITLE.split()[-1]
    left, _, right, _ = page.text_box(word)
    column = (right - left) / len(word)
    page.type("x" * 40)
    assert page.js(f"{FIELD}.getBoundingClientRect().width") >= 40 * column
    # All of it in sight: nothing scrolled out of the field.
    assert page.js(f"{FIELD}.scrollWidth <= {FIELD}.clientWidth && {FIELD}.scrollLeft === 0")


def test_a_key_down_that_names_no_key_is_ignored(page):
    # Autofill and password managers send key-downs of no key at all.
    page.open(clock=STOPPED)
    page.type("3")
    page.js(f"{FIELD}.dispatchEvent(new Event('keydown', {{bubbles: true, cancelable: true}}))")
    page.type("\n")
    page.shows(REPEAT_QUESTION)
    assert page.field() == ""


def test_pasted_lines_are_taken_as_typed(page, clock_reads):
    lengths = [5, 43, 0, 2] * 50
    page.open()
    page.paste(session_input(lengths))
    assert page.ends(timeout=60) == 0
    assert palindromes(page.stdout()) == replay(lengths, clock_reads)


# Typed before a paste of several lines, and pasted: each line goes as if
# typed with Enter, whatever its line end; the last line stays in the field
# to be finished, before what stood behind the caret, which stays behind
# the pasted text: a key typed then (x) lands there.
PASTES = {
    "line feeds": ("", "4\nj\n3", "3x"),
    "CR LF, as copied on Windows": ("", "4\r\nj\r\n3", "3x"),
    "lone CRs, as some programs copy": ("", "4\rj\r3", "3x"),
    "into the middle of a line": (f"43{LEFT}", "\nj\n", "x3"),
}


@pytest.mark.parametrize("typed, pasted, then", PASTES.values(), ids=PASTES.keys())
def test_a_paste_of_several_lines_is_taken_line_by_line(page, clock_reads, typed, pasted, then):
    page.open()
    page.type(typed)
    page.paste(pasted)
    page.shows(REPEAT_QUESTION + LENGTH_PROMPT)
    assert LENGTH_PROMPT + "4\nj\n" in page.log()
    page.type("x")
    assert page.field() == then
    page.type("\b")
    assert page.field() == "3"
    page.type("\nn\n\n")
    assert page.ends() == 0
    assert page.stdout() == replayed_session([P, 4, P, 3], clock_reads)


# An arrow key's key-down while an input method composes a word: it moves
# within the word or picks a suggestion.  Safari names the key and gives
# it code 229; other engines mark it as composing.
ARROWS_IN_A_COMPOSITION = {
    "named, of code 229 (Safari)": "{key: 'ArrowUp', keyCode: 229}",
    "marked as composing": "{key: 'ArrowUp', keyCode: 38, isComposing: true}",
}


@pytest.mark.parametrize("key", ARROWS_IN_A_COMPOSITION.values(), ids=ARROWS_IN_A_COMPOSITION.keys())
def test_an_arrow_key_of_an_input_method_recalls_no_line(page, key):
    page.open(clock=STOPPED)
    page.type("3\n")
    page.shows(REPEAT_QUESTION)
    page.type("45")
    page.js(f"{FIELD}.dispatchEvent(new KeyboardEvent('keydown', {{...{key}, bubbles: true, cancelable: true}}))")
    page.js(TWO_FRAMES)
    assert page.field() == "45"


WAITS_OR_ENDED = f"window.palindrome.status !== null || {STATE}.dataset.zustand === 'wartet'"

# Lines sent, then keys pressed, and what the field then shows.  The
# history keeps each line sent but an empty one and the one sent just
# before; it lasts for the page's life, a new start too; after the end,
# when nothing typed could reach a program, the keys recall nothing.
HISTORY = {
    "Up brings back the last line": ("3\nj\n", UP, "j"),
    "Up goes on to older lines": ("3\nj\n", UP + UP, "3"),
    "Up stops at the oldest": ("3\nj\n", UP + UP + UP, "3"),
    "no empty lines": ("3\n\n", UP, "3"),
    # The second j is a length, refused.
    "no line twice in a row": ("3\nj\nj\n", UP + UP, "3"),
    "a line sent again after another is kept again": ("3\nj\n3\n", UP + UP, "j"),
    "Down returns to the line being typed": ("3\nj\n4", UP + UP + DOWN + DOWN, "4"),
    "Down stops at the line being typed": ("3\nj\n4", UP + DOWN + DOWN, "4"),
    "nothing after the end": ("3\nnein\n", UP, ""),
    # Enter after the end starts the program again.
    "the lines of the last run after a new start": ("3\nnein\n", "\n" + UP + UP, "3"),
}


@pytest.mark.parametrize("sent, keys, shown", HISTORY.values(), ids=HISTORY.keys())
def test_history_recalls_the_lines_sent(page, sent, keys, shown):
    page.open(clock=STOPPED)
    page.type(sent)
    page.until(WAITS_OR_ENDED, what="the program waiting, or its end")
    page.type(keys)
    page.js(TWO_FRAMES)
    assert page.field() == shown


def test_after_the_end_the_field_takes_nothing_but_enter(page):
    page.open(clock=STOPPED)
    page.type("3\nnein\n")
    assert page.ends() == 0
    log = page.log()
    # Letters, Ctrl-Z, Ctrl-D, Ctrl-C, Backspace, the arrows and a paste.
    for keys in ["abc", "\x1a", "\x04", "\x03", "\b", UP, DOWN, LEFT]:
        page.type(keys)
        page.js(TWO_FRAMES)
        assert (page.field(), page.log(), page.status()) == ("", log, 0), f"after {keys!r}"
    page.paste("1\n2")
    page.js(TWO_FRAMES)
    assert (page.field(), page.log(), page.status()) == ("", log, 0), "after a paste"
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)


# What the end notice says when the learner stopped the program, and the
# program's texts of a run begun, and of a build under way.
STOPPED_BY_THE_LEARNER = "Du hast das Programm abgebrochen."
QUESTIONS = (LENGTH_PROMPT, REPEAT_QUESTION)
BUSY = f"{STATE}.dataset.zustand === 'rechnet'"
# Counts from now on the workers of the program that the page ends.
COUNT_ENDED_WORKERS = """(() => {
    window.workersEnded = 0;
    const terminate = Worker.prototype.terminate;
    Worker.prototype.terminate = function () {
        window.workersEnded++;
        return terminate.call(this);
    };
    return true;
})()"""
SHOWN = "{}.getClientRects().length > 0"


def stopped(page, shown, written):
    """Checks that the program was stopped, as a console's Ctrl-C stops it:
    the line cut short ends the log, shown, and the notice says that the
    learner stopped it; the program wrote nothing after what it had
    written, its worker is ended, without an exit status, the state line
    and the button are gone, the source's mark, if any, and the strip stay
    as the last state, and the field is empty, closed and has the keys.
    Then Enter starts a fresh run below the last, whose strip shows its own
    memory, nothing in it changed yet, and which runs to its end."""
    page.until(f"!{part('end')}.hidden", what="the end notice")
    assert page.log().endswith(shown), f"the log ends {page.log()[-40:]!r}"
    assert page.stdout() == written
    assert page.end_notice().startswith(STOPPED_BY_THE_LEARNER)
    assert page.js("window.workersEnded") == 1, "the program's worker was not ended"
    assert (page.status(), page.state()) == (None, None)
    assert page.marked() == [] or page.js(f"{part('source')}.classList.contains('rueckblick')"), \
        "the source marks where the program stood as if it stood there still"
    assert not page.js(SHOWN.format(button("stop"))), "the button Abbrechen stays"
    assert page.where({"shown": True, "label": "Letzter Stand"}), "the strip's last state is gone"
    assert (page.field(), page.js(f"{FIELD}.readOnly"), page.field_has_focus()) == ("", True, True)
    page.type("\n")
    page.shows(TITLE + LENGTH_PROMPT)
    assert page.stdout() == TITLE + LENGTH_PROMPT
    assert page.log().endswith(shown + "\n\n" + TITLE + LENGTH_PROMPT)
    assert page.js(SHOWN.format(button("stop")))
    page.where({"shown": True, "table": ["0"] * 21, "changed": []})
    page.type("2\nn\n\n")
    assert page.ends() == 0


# Ctrl-C with nothing selected, while the program waits at a question or
# builds, and a line begun or not: the clock (None is the real one), what
# is typed before it, then into the field, and what the log then ends
# with.  A build of 43 digits takes twenty seconds on the real clock: it is
# stopped long before, and never gives its palindrome.
CTRL_C = {
    "at the length, a line begun": (STOPPED, "", "12", LENGTH_PROMPT + "12^C"),
    "at the answer, on an empty line": (STOPPED, "1\n", "", REPEAT_QUESTION + "^C"),
    "during a build, a line typed ahead and one begun": (None, "43\n", "j\n4", LENGTH_PROMPT + "43\nj\n4^C"),
    "a line with Ctrl-Z in it": (STOPPED, "", "5\x1aj", LENGTH_PROMPT + "5^Zj^C"),
}


@pytest.mark.parametrize("clock, before, typed, shown", CTRL_C.values(), ids=CTRL_C.keys())
def test_ctrl_c_with_nothing_selected_stops_the_program(page, clock, before, typed, shown):
    page.open(clock=clock)
    page.js(COUNT_ENDED_WORKERS)
    page.type(before)
    if before.endswith("43\n"):
        page.until(BUSY, what="the build under way")
    else:
        page.shows(QUESTIONS[before != ""])
    page.type(typed)
    written = page.stdout()
    page.type("\x03")
    if before.endswith("43\n"):
        assert RESULT_LABEL not in written, "the build ended before Ctrl-C"
    stopped(page, shown, written)


# Key-downs with Ctrl held, as keyboards of other layouts and systems give
# them, where a driver cannot type them, and whether each is Ctrl-C: by the
# key, whatever its case, and by its place only where the layout gives it
# no Latin letter.  AltGr (Ctrl and Alt) types a character, Ctrl-Shift-C is
# the browser's, and a Mac copies with Command-C.
KEYS_OF_CTRL_C = {
    "Caps Lock": ({"key": "C", "code": "KeyC", "ctrlKey": True}, True),
    "a Russian layout": ({"key": "\u0441", "code": "KeyC", "ctrlKey": True}, True),
    "Dvorak's J, where QWERTY has C": ({"key": "j", "code": "KeyC", "ctrlKey": True}, False),
    "AltGr": ({"key": "\u00a9", "code": "KeyC", "ctrlKey": True, "altKey": True}, False),
    "Ctrl-Shift-C": ({"key": "C", "code": "KeyC", "ctrlKey": True, "shiftKey": True}, False),
    "Command-C on a Mac": ({"key": "c", "code": "KeyC", "metaKey": True}, False),
}


@pytest.mark.parametrize("key, stops", KEYS_OF_CTRL_C.values(), ids=KEYS_OF_CTRL_C.keys())
def test_which_keys_are_ctrl_c(page, key, stops):
    page.open(clock=STOPPED)
    page.js(COUNT_ENDED_WORKERS)
    page.settled()
    written = page.stdout()
    page.js(f"{FIELD}.dispatchEvent(new KeyboardEvent('keydown', {{...{json.dumps(key)}, bubbles: true, cancelable: true}}))")
    if stops:
        stopped(page, LENGTH_PROMPT + "^C", written)
    else:
        page.js(TWO_FRAMES)
        assert (page.log().endswith(LENGTH_PROMPT), page.end_notice(), page.js("window.workersEnded")) == (True, None, 0)


# Whatever is selected, Ctrl-C copies it, as it does everywhere, and the
# program goes on: selected by a double click on a palindrome (the field
# loses the keys), in the field, or on the page while the field keeps the
# keys (as Firefox keeps a selection once Escape gives the field the
# keys).  Once the selection is left, the same key stops it: by a click
# in the field (where Firefox keeps a selection round it, of no text), by
# the arrow key that ends it in the field, or by its going.
SELECT_THE_PALINDROME = f"""(() => {{
    const walker = document.createTreeWalker({part("log")}, NodeFilter.SHOW_TEXT);
    const found = document.createRange();
    for (let node; (node = walker.nextNode()); ) {{
        const at = node.data.search(/[0-8]{{5}}/);
        if (at >= 0) {{
            found.setStart(node, at);
            found.setEnd(node, at + 5);
        }}
    }}
    getSelection().removeAllRanges();
    getSelection().addRange(found);
    return getSelection().toString();
}})()"""
SELECT_NOTHING = """(() => {
    getSelection().removeAllRanges();
    return getSelection().toString() === '';
})()"""


def double_click_the_palindrome(page):
    left, top, right, bottom = page.text_box(page.js(SELECT_THE_PALINDROME))
    page.js("getSelection().removeAllRanges() || true")
    page.engine.double_click((left + right) / 2, (top + bottom) / 2)
    page.until("getSelection().toString().length === 5", what="a selection")


def select_the_fields_text(page):
    page.type("12")
    page.engine.ctrl("a")
    page.until(f"{FIELD}.selectionEnd - {FIELD}.selectionStart === 2", what="the field's text selected")


def select_the_palindrome_keeping_the_keys(page):
    assert len(page.js(SELECT_THE_PALINDROME)) == 5
    assert page.field_has_focus()


def click_the_field(page):
    page.engine.click("#" + PARTS["field"])


def left_arrow(page):
    page.type(LEFT)


def select_nothing(page):
    assert page.js(SELECT_NOTHING)


SELECTIONS = {"a palindrome, by a double click": (double_click_the_palindrome, "", click_the_field),
              "the field's text": (select_the_fields_text, "12", left_arrow),
              "a palindrome, the field keeping the keys": (select_the_palindrome_keeping_the_keys, "", select_nothing)}


@pytest.mark.parametrize("select, typed, leave", SELECTIONS.values(), ids=SELECTIONS.keys())
def test_ctrl_c_copies_a_selection_and_the_program_goes_on(page, select, typed, leave):
    page.open()
    page.js(COUNT_ENDED_WORKERS)
    page.type("5\n")
    page.shows(REPEAT_QUESTION)
    page.settled()
    select(page)
    page.type("\x03")
    page.js(TWO_FRAMES)
    assert "^C" not in page.log()
    assert (page.end_notice(), page.js("window.workersEnded")) == (None, 0), "the program was stopped"
    assert (page.js(f"{STATE}.dataset.zustand"), page.field()) == ("wartet", typed)
    leave(page)
    assert page.field_has_focus()
    page.type("\x03")
    stopped(page, REPEAT_QUESTION + typed + "^C", page.stdout())


# The ways a learner presses the button Abbrechen: with the mouse, or
# with the keyboard once Tab has taken the keys there from the field.
PRESSES = {"a click": "click", "Enter after Tab": "\n", "Space after Tab": " "}
# Counts from now on the times the field loses the keys, which on a tablet
# closes its on-screen keyboard.
COUNT_BLURS = f"""(() => {{
    window.blurs = 0;
    {FIELD}.addEventListener('blur', () => window.blurs++);
    return true;
}})()"""


def tab_to(page, target):
    """Presses Tab until target has the keys."""
    for _ in range(10):
        page.type("\t")
        if page.js(f"document.activeElement === {target}"):
            return
    pytest.fail(f"Tab does not reach {target}")


@pytest.mark.parametrize("press", PRESSES.values(), ids=PRESSES.keys())
def test_the_button_abbrechen_stops_a_build(page, press):
    # Shown at once while the program runs, and pressed during a build of
    # 43 digits on the real clock; gone once it has stopped it, the keys
    # in the field all the while a click presses it, or back there after
    # a Tab, where Enter starts a fresh run.
    if press != "click" and not page.engine.keys_press_buttons:
        pytest.skip(f"{page.engine.name}'s driver types no key that presses a button")
    page.open(clock=None)
    page.js(COUNT_ENDED_WORKERS)
    assert page.js(SHOWN.format(button("stop")))
    page.type("43\n")
    page.until(BUSY, what="the build under way")
    page.type("j")
    written = page.stdout()
    if press == "click":
        page.js(COUNT_BLURS)
        page.press("stop")
        assert page.js("window.blurs") == 0, "the press took the keys from the field"
    else:
        tab_to(page, button("stop"))
        page.type(press)
    assert RESULT_LABEL not in written, "the build ended before the press"
    stopped(page, LENGTH_PROMPT + "43\nj^C", written)


# A page that shows palindrome.html in a frame that may run scripts but not
# submit forms, as a learning platform may embed a file.
FRAMED = """<!DOCTYPE html>
<html lang="de"><title>Eingebettet</title>
<iframe sandbox="allow-scripts allow-same-origin" src="{page}?clock={clock}"
        style="width: 100%; height: 90vh; border: 0"></iframe>
</html>"""


def test_enter_works_in_a_frame_that_may_submit_no_form(page, clock_reads):
    framed = FRAMED.format(page=PAGE.name, clock=",".join(map(str, STEPPING)))
    with served(more={"eingebettet.html": framed}) as (url, _):
        page.engine.open(url.replace(PAGE.name, "eingebettet.html"))
        page.engine.enter_frame()
        try:
            page.shows(TITLE + LENGTH_PROMPT)
            page.engine.click("#" + PARTS["console"])
            page.type("5\nn\n\n")
            assert page.ends() == 0
            assert page.stdout() == replayed_session([P, 5], clock_reads)
            assert page.errors() == ""
        finally:
            page.engine.leave_frame()
            # What the fixture checks after the test is on the page, not around it.
            page.open(clock=STOPPED)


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
ENTER_OF_AN_INPUT_METHOD = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 229}


def keyboard_enter(page):
    """The keyboard's Enter, a key of its own even on Android."""
    page.engine.cdp("Input.dispatchKeyEvent", type="keyDown", text="\r", **ENTER)
    page.engine.cdp("Input.dispatchKeyEvent", type="keyUp", **ENTER)


def keys_of_code_229(page, word):
    """Android's keyboards: for each character a key of code 229, which
    says only that an input method is at work, and the text it inserts."""
    key = {"key": "Unidentified", "windowsVirtualKeyCode": 229, "nativeVirtualKeyCode": 229}
    for char in word:
        page.engine.cdp("Input.dispatchKeyEvent", type="rawKeyDown", **key)
        page.engine.cdp("Input.insertText", text=char)
        page.engine.cdp("Input.dispatchKeyEvent", type="keyUp", **key)
    keyboard_enter(page)


def compose(page, text):
    for end in range(1, len(text) + 1):
        page.engine.cdp("Input.imeSetComposition", text=text[:end], selectionStart=end, selectionEnd=end)


def composed_word(page, word):
    """A keyboard with suggestions: the word composed letter by letter,
    then committed."""
    compose(page, word)
    page.engine.cdp("Input.insertText", text=word)
    keyboard_enter(page)


def suggestion(page, word):
    """A slip composed (the last two letters swapped, or the letter twice),
    then replaced by the keyboard's suggestion, the word."""
    compose(page, word[:-2] + word[-1] + word[-2] if len(word) > 1 else word * 2)
    page.engine.cdp("Input.insertText", text=word)
    keyboard_enter(page)


def keyless(page, word):
    """Dictation, handwriting (Scribble on an iPad), a character picker:
    text with no key event at all, then the keyboard's Enter."""
    page.engine.cdp("Input.insertText", text=word)
    keyboard_enter(page)


def line_break_as_text(page, word):
    """Dictation's "new line", or a keyboard that gives Enter as text: the
    line break comes inside the text inserted."""
    page.engine.cdp("Input.insertText", text=word + "\n")


def dropped(page, word):
    """The line, with its line break, dragged and dropped onto the field,
    where the field stands once the program's last answer has moved it."""
    page.settled()
    x, y = page.js(f"(() => {{ const box = {FIELD}.getBoundingClientRect();"
                   f" return [box.left + 2, box.top + box.height / 2]; }})()")
    data = {"items": [{"mimeType": "text/plain", "data": word + "\n"}], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        page.engine.cdp("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)


KEYBOARDS = {"keys of code 229": keys_of_code_229, "composed words": composed_word,
             "suggestions": suggestion, "text without keys": keyless,
             "line breaks as text": line_break_as_text, "dropped lines": dropped}

# Lets a test see what the page posts to the program's worker: the bytes
# that reach the program.
RECORD_INPUT = """
window.posted = [];
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, ...rest) {
  if (message && message.type === 'input') window.posted.push(...message.bytes);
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
        keyboard(page, word)
    assert page.ends() == 0
    assert bytes(page.js("window.posted")) == b"3\nj\n12\nnein\n"
    assert page.stdout() == replayed_session([P, 3, P, 12], clock_reads)


def key_of_code_229(page):
    """Enter as some on-screen keyboards send it: a key-down of code 229,
    though nothing is being composed, with the line break as its text."""
    page.engine.cdp("Input.dispatchKeyEvent", type="rawKeyDown", **ENTER_OF_AN_INPUT_METHOD)
    page.engine.cdp("Input.dispatchKeyEvent", type="char", text="\r", unmodifiedText="\r",
                    **ENTER_OF_AN_INPUT_METHOD)
    page.engine.cdp("Input.dispatchKeyEvent", type="keyUp", **ENTER_OF_AN_INPUT_METHOD)


def key_of_code_229_then_13(page):
    """One press sent twice, as some keyboards do: a key of code 229, and
    then the key of code 13."""
    page.engine.cdp("Input.dispatchKeyEvent", type="rawKeyDown", **ENTER_OF_AN_INPUT_METHOD)
    page.engine.cdp("Input.dispatchKeyEvent", type="keyUp", **ENTER_OF_AN_INPUT_METHOD)
    keyboard_enter(page)


def action_key(page):
    """The Go or Send key of an on-screen keyboard, which reaches the page
    as a key press alone, with no key-down."""
    page.engine.cdp("Input.dispatchKeyEvent", type="char", text="\r", unmodifiedText="\r")


def inserted_line_break(page):
    page.engine.cdp("Input.insertText", text="\n")


def form_submission(page):
    """The Go or Send key of an on-screen keyboard that gives the page no
    key at all, only the submission of the field's form."""
    page.js(f"{FIELD}.form.requestSubmit() || true")


ENTERS = {"a key of code 13": keyboard_enter, "a key of code 229": key_of_code_229,
          "the form's submission alone": form_submission,
          "a key of code 229, then 13": key_of_code_229_then_13, "an action key": action_key,
          "a line break inserted as text": inserted_line_break}


@IN_CHROMIUM
@pytest.mark.parametrize("enter", ENTERS.values(), ids=ENTERS.keys())
def test_every_kind_of_enter_sends_the_line_once(page, clock_reads, touch_screen, recorded, enter):
    page.open()
    for word in ["3", "j", "12", "nein"]:
        page.engine.cdp("Input.insertText", text=word)
        enter(page)
    assert page.ends() == 0
    assert bytes(page.js("window.posted")) == b"3\nj\n12\nnein\n"
    assert page.stdout() == replayed_session([P, 3, P, 12], clock_reads)


@IN_CHROMIUM
def test_an_enter_that_commits_a_word_sends_nothing(page, touch_screen, recorded):
    # An input method commits what it composes with Enter, as a key of code
    # 229: the line is sent by the next Enter only.
    page.open(clock=STOPPED)
    compose(page, "12")
    page.engine.cdp("Input.dispatchKeyEvent", type="rawKeyDown", **ENTER_OF_AN_INPUT_METHOD)
    page.engine.cdp("Input.insertText", text="12")
    page.engine.cdp("Input.dispatchKeyEvent", type="keyUp", **ENTER_OF_AN_INPUT_METHOD)
    page.js(TWO_FRAMES)
    assert page.field() == "12"
    assert page.js("window.posted") == []
    keyboard_enter(page)
    assert page.field() == ""
    assert bytes(page.js("window.posted")) == b"12\n"


@IN_CHROMIUM
def test_a_tap_on_abbrechen_stops_the_program_and_leaves_the_keys_in_the_field(page, touch_screen):
    # Where the on-screen keyboard has no Ctrl, the button stops the
    # program, and the field keeps the keys, and with them the keyboard.
    page.open(clock=STOPPED)
    page.js(COUNT_ENDED_WORKERS)
    page.settled()
    page.type("12")
    x, y = page.js(f"(() => {{ const box = {button('stop')}.getBoundingClientRect();"
                   f" return [box.left + box.width / 2, box.top + box.height / 2]; }})()")
    written = page.stdout()
    page.engine.tap(x, y)
    stopped(page, LENGTH_PROMPT + "12^C", written)


@IN_CHROMIUM
def test_a_tap_in_the_console_gives_the_field_the_keys(page, touch_screen):
    page.open(clock=STOPPED)
    page.js("document.activeElement.blur() || true")
    assert not page.field_has_focus()
    left, top, right, bottom = page.text_box(TITLE.split()[-1])
    page.engine.tap(right + 20, bottom + 40)
    assert page.field_has_focus()


# How a screen changes: on a phone, an on-screen keyboard opens over the
# lower half, or closes again, or the phone is turned; a tablet is turned,
# and turned back, which takes the guide from below the console to beside
# it and back.
RESIZES = {"a keyboard opens": [(360, 740), (360, 380)],
           "a keyboard opens and closes": [(360, 740), (360, 380), (360, 740)],
           "a phone is turned": [(360, 740), (740, 360)],
           "a tablet is turned and turned back": [(820, 1180), (1180, 820), (820, 1180)]}


@IN_CHROMIUM
@pytest.mark.parametrize("sizes", RESIZES.values(), ids=RESIZES.keys())
def test_a_resize_leaves_a_reader_of_the_guide_where_they_were(page, sizes):
    # The guide is read, its second section at the top of the screen,
    # while the field keeps the keys.
    engine = page.engine
    (width, height), *sizes = sizes
    try:
        engine.emulate(width, height, touch=True)
        page.open()
        page.js(f"{button('guide')}.click() || true")
        section = f"{part('guide')}.querySelectorAll('h3')[1]"
        page.js(f"{section}.scrollIntoView() || true")
        page.js(TWO_FRAMES)
        assert page.field_has_focus()
        for width, height in sizes:
            engine.emulate(width, height, touch=True)
            page.until(f"innerHeight === {height}", what="the new size")
            page.js(TWO_FRAMES)
            top = page.js(f"{section}.getBoundingClientRect().top")
            assert -1 <= top < height / 2, f"the section the reader read moved to {top} px"
    finally:
        engine.emulate(None, None, touch=False)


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

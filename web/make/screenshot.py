"""Makes the docs' pictures of the page, one a screen a class meets it
on: palindrome.html in headless Chromium, driven as the tests drive it
(tests/pages.py), on a projector's full HD with the source beside the
console, on a tablet's and a phone's touch screens, and on a laptop with
a build held and looked back at.  What is typed goes on the tests'
stepping clock, so that the pictures show the same digits every time.
The tablet's stops where the program asks whether to go on; the
projector's and the phone's show a build of 43 digits with its table
half full, held there by a clock that stops; the laptop's holds that
build (Anhalten) and moves the slider (Verlauf) a few steps back.

  PYTHONPATH=tests /usr/bin/python3 web/make/screenshot.py PAGE FOLDER

The web build's target screenshot runs it so, into doc/: page-projector.png,
page-tablet.png, page-phone.png and page-held.png.
"""

import base64
import sys
from pathlib import Path

import browsers
from browsers import LEFT
from harness import STEPPING
from pages import BUTTONS, PARTS, STATE, TWO_FRAMES, Page

# Each picture's name, the screen in CSS px, whether it is a touch screen
# (with twice as many device pixels), the panel shown, and what it shows
# of a build: none, one that builds, or one held and looked back at.
SCREENS = {
    "page-projector.png": (1920, 1080, False, "source", "builds"),
    "page-tablet.png": (820, 1180, True, None, None),
    "page-phone.png": (360, 740, True, None, "builds"),
    "page-held.png": (1280, 800, False, "source", "held"),
}
# A session, and a build that the clock stops after so many reads: the
# seed and about ten of the 21 digits; held, the slider this many steps
# back.
SESSION = ["5\n", "j\n12\n"]
BUILD = "43\n"
HALF_FULL = 11
BACK = 4


def main():
    page_file, folder = sys.argv[1:]
    engine = browsers.Chromium()
    try:
        for name, (width, height, touch, panel, build) in SCREENS.items():
            engine.emulate(width, height, touch)
            page = Page(engine)
            page.open(clock=STEPPING + (HALF_FULL,) if build else STEPPING,
                      url=Path(page_file).resolve().as_uri())
            if panel:
                engine.click("#" + BUTTONS[panel])
            if build:
                page.type(BUILD)
                page.where({"second": str(STEPPING[0] + STEPPING[1] * HALF_FULL)})
                page.until(f"{STATE}.textContent.startsWith('Das Programm rechnet seit')", what="the build's time")
            else:
                for lines in SESSION:
                    page.type(lines)
                    page.settled()
            if build == "held":
                engine.click("#" + BUTTONS["hold"])
                page.until(f"{STATE}.dataset.zustand === 'angehalten'", what="the build held")
                page.js(f"document.getElementById({PARTS['slider']!r}).focus() || true")
                page.type(LEFT * BACK)
                page.until("!document.querySelector('#stand .rueckblick').hidden", what="a step looked back at")
            page.js(TWO_FRAMES)
            shot = engine.cdp("Page.captureScreenshot", format="png")["data"]
            (Path(folder) / name).write_bytes(base64.b64decode(shot))
    finally:
        engine.close()


if __name__ == "__main__":
    main()

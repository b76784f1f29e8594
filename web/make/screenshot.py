"""Makes the README's pictures of the page, one a screen a class meets it
on: palindrome.html in headless Chromium, driven as the tests drive it
(tests/pages.py), on a projector's full HD with the source beside the
console, and on a tablet's and a phone's touch screens.  A session is
typed on the tests' stepping clock, so that the pictures show the same
digits every time; each stops where the program asks whether to go on.

  PYTHONPATH=tests /usr/bin/python3 web/make/screenshot.py PAGE FOLDER

The web build's target screenshot runs it so, into doc/: page-projector.png,
page-tablet.png and page-phone.png.
"""

import base64
import sys
from pathlib import Path

import browsers
from pages import BUTTONS, TWO_FRAMES, Page

# Each picture's name, the screen in CSS px, whether it is a touch screen
# (with twice as many device pixels), and the panel shown.
SCREENS = {
    "page-projector.png": (1920, 1080, False, "source"),
    "page-tablet.png": (820, 1180, True, None),
    "page-phone.png": (360, 740, True, None),
}


def main():
    page_file, folder = sys.argv[1:]
    engine = browsers.Chromium()
    try:
        for name, (width, height, touch, panel) in SCREENS.items():
            engine.emulate(width, height, touch)
            page = Page(engine)
            page.open(url=Path(page_file).resolve().as_uri())
            for lines in ["5\n", "j\n12\n"]:
                page.type(lines)
                page.settled()
            if panel:
                engine.click("#" + BUTTONS[panel])
                page.until("document.querySelector('.zeile.hier')", what="the mark")
            page.js(TWO_FRAMES)
            shot = engine.cdp("Page.captureScreenshot", format="png")["data"]
            (Path(folder) / name).write_bytes(base64.b64decode(shot))
    finally:
        engine.close()


if __name__ == "__main__":
    main()

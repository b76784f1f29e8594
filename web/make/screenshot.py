"""Makes the README's picture of the page, doc/page.png: palindrome.html in
headless Chromium, driven as the tests drive it (tests/pages.py), at
1920 x 1080 CSS pixels, a classroom projector's full HD, with the source
shown beside the console.  A session is typed on the tests' stepping
clock, so that the picture shows the same digits every time; it stops
where the program asks whether to go on, which the source marks.

  PYTHONPATH=tests /usr/bin/python3 web/make/screenshot.py PAGE PICTURE

The web build's target screenshot runs it so, into doc/page.png.
"""

import base64
import sys
from pathlib import Path

import browsers
from pages import TWO_FRAMES, Page

WIDTH, HEIGHT = 1920, 1080


def main():
    page_file, picture = sys.argv[1:]
    engine = browsers.Chromium()
    try:
        engine.cdp("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                   mobile=False)
        page = Page(engine)
        page.open(url=Path(page_file).resolve().as_uri())
        for lines in ["5\n", "j\n12\n"]:
            page.type(lines)
            page.settled()
        engine.click("#quelltext-knopf")
        page.until("document.querySelector('#quelltext .zeile.hier')", what="the mark")
        page.js(TWO_FRAMES)
        shot = engine.cdp("Page.captureScreenshot", format="png")["data"]
        Path(picture).write_bytes(base64.b64decode(shot))
    finally:
        engine.close()


if __name__ == "__main__":
    main()

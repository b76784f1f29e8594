"""Makes the README's picture of the page, doc/page.png: palindrome.html in
headless Chromium, driven as the tests drive it (tests/browsers.py), at
1920 x 1080 CSS pixels, a classroom projector's full HD, with the source
shown beside the console.  A session is typed on the tests' stepping
clock, so that the picture shows the same digits every time; it stops
where the program asks whether to go on, which the source marks.

  /usr/bin/python3 web/screenshot.py PAGE PICTURE

The web build's target screenshot runs it so, into doc/page.png.
"""

import base64
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))

import browsers  # noqa: E402
from harness import LENGTH_PROMPT, REPEAT_QUESTION, STEPPING  # noqa: E402

WIDTH, HEIGHT = 1920, 1080


def asks(engine, question):
    """Waits until the program has asked question and waits for input."""
    deadline = time.monotonic() + 10
    while not engine.js(f"window.palindrome.stdout.endsWith({question!r})"
                        " && document.getElementById('zustand').dataset.zustand === 'wartet'"):
        if time.monotonic() > deadline:
            sys.exit(f"screenshot: the program did not ask {question!r}")
        time.sleep(0.05)


def main():
    page, picture = sys.argv[1:]
    engine = browsers.Chromium()
    try:
        engine.cdp("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                   mobile=False)
        engine.open(f"{Path(page).resolve().as_uri()}?clock={STEPPING[0]},{STEPPING[1]}")
        for line in ["", "5\n", "j\n12\n"]:
            engine.type(line)
            asks(engine, REPEAT_QUESTION if line else LENGTH_PROMPT)
        engine.click("#quelltext-knopf")
        # The state's text and the mark are drawn within a frame or two.
        engine.js("new Promise((done) => setTimeout(() => requestAnimationFrame(() => done(true)), 300))")
        shot = engine.cdp("Page.captureScreenshot", format="png")["data"]
        Path(picture).write_bytes(base64.b64decode(shot))
    finally:
        engine.close()


if __name__ == "__main__":
    main()

"""What a learner waits for in the browser: palindrome.html in headless
Chromium, from file://.

  /usr/bin/python3 -m bench.browser PAGE     (from the top of the sources,
                                             as bench/run does)

measure(page) returns rows (name, figure, goal, met):
  1. the file's size, against 500 KB;
  2. the time from opening the file to the program's title on the screen
     (median of several loads), against 1 s;
  3. while a palindrome of 43 digits builds on the real clock, how soon a
     typed key shows in the text field (the median of 20 keys), against
     one frame, 16 ms.
The times are taken inside the page, from the browser's own clock: the
driver's round trips are not in them.
"""

import statistics
import sys
import time
from pathlib import Path

from tests import browsers

# Goals, in bytes and milliseconds.
SIZE_GOAL = 500_000
TITLE_GOAL = 1000
ECHO_GOAL = 16
TITLE = "Ein Programm zur Entwicklung vom Palindromen"

# Runs in the page before its own scripts: notes when the title first
# stands in the console's log, counted from the start of the navigation.
WATCH_TITLE = """
new MutationObserver((changes, observer) => {
  const log = document.getElementById("ausgabe");
  if (log && log.textContent.includes(%r)) {
    window.titleShown = performance.now();
    observer.disconnect();
  }
}).observe(document, {childList: true, subtree: true, characterData: true});
""" % TITLE

# Notes, for each key typed, the time from its key-down to the end of the
# frame that shows it in the field: the frame's callbacks run just before
# it is drawn, and a message posted from there is taken just after.
WATCH_ECHO = """(() => {
window.echoes = [];
const field = document.getElementById("eingabe");
let pressed = null;
field.addEventListener("keydown", (event) => { pressed = event.timeStamp; });
field.addEventListener("input", () => {
  const since = pressed;
  const drawn = new MessageChannel();
  drawn.port1.onmessage = () => window.echoes.push(performance.now() - since);
  requestAnimationFrame(() => drawn.port2.postMessage(null));
});
return true;
})()"""


def wait_for(engine, expression, timeout=30):
    deadline = time.monotonic() + timeout
    while not engine.js(expression):
        if time.monotonic() > deadline:
            raise TimeoutError(expression)
        time.sleep(0.01)
    return engine.js(expression)


def time_to_title(engine, url, loads):
    engine.cdp("Page.addScriptToEvaluateOnNewDocument", source=WATCH_TITLE)
    times = []
    for _ in range(loads):
        engine.open("about:blank")
        engine.open(url)
        times.append(wait_for(engine, "window.titleShown") / 1000)
    return statistics.median(times)


def echo_delays(engine, url, keys):
    engine.open(url)
    wait_for(engine, "window.palindrome.stdout.endsWith('bestehen?\\n')")
    engine.type("43\n")
    time.sleep(0.5)
    engine.js(WATCH_ECHO)
    for count, key in enumerate(keys, 1):
        engine.type(key)
        wait_for(engine, f"window.echoes.length >= {count}", timeout=5)
        time.sleep(0.1)
    if engine.js("document.getElementById('eingabe').value") != keys:
        raise RuntimeError("the field does not show the keys typed")
    if "Palindrom:" in engine.js("window.palindrome.stdout"):
        raise RuntimeError("the build ended before the keys were typed")
    return [delay / 1000 for delay in engine.js("window.echoes")]


def measure(page, loads=5, keys="abcdefghijklmnopqrst"):
    """Rows (name, figure, goal, met) for the page at path page: met when
    the figure is at most the goal."""
    page = Path(page).resolve()
    size = page.stat().st_size
    engine = browsers.Chromium()
    try:
        title = time_to_title(engine, page.as_uri(), loads)
        echoes = echo_delays(engine, page.as_uri(), keys)
    finally:
        engine.close()
    title_ms = round(title * 1e3, 1)
    echo_ms = round(statistics.median(echoes) * 1e3, 1)
    return [
        ("page: size of palindrome.html (bytes)", size, SIZE_GOAL, size <= SIZE_GOAL),
        ("page: opened to title shown (ms)", title_ms, TITLE_GOAL, title_ms <= TITLE_GOAL),
        ("page: key echoed during a build, median (ms)", echo_ms, ECHO_GOAL, echo_ms <= ECHO_GOAL),
    ]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: /usr/bin/python3 -m bench.browser PAGE")
    rows = measure(sys.argv[1])
    line = "{:46} {:>10}  {:10} {}"
    print(line.format("in headless Chromium", "figure", "goal", "met"))
    for name, figure, goal, met in rows:
        print(line.format(name, figure, f"<= {goal}", "yes" if met else "NO"))
    return 0 if all(met for *_, met in rows) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""What a learner waits for in the browser: palindrome.html in headless
Chromium, from file://.

  bench/browser.py [PAGE]      (default build/web/palindrome.html)

measure(page) returns rows (name, figure, goal, met):
  1. the file's size, against 1 MB;
  2. the time from opening the file to the program's title in the terminal
     (median of several loads), against 1 s;
  3. while a palindrome of 43 digits builds on the real clock, how soon a
     typed key shows in the terminal (the median of 20 keys), against 50 ms.
The times are taken inside the page, from the browser's own clock: the
driver's round trips are not in them.
"""

import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))

import browsers  # noqa: E402

# Goals, in bytes and milliseconds.
SIZE_GOAL = 1_000_000
TITLE_GOAL = 1000
ECHO_GOAL = 50
TITLE = "Ein Programm zur Entwicklung vom Palindromen"

# Runs in the page before its own scripts: notes when the title first
# stands in the terminal's rows, counted from the start of the navigation.
WATCH_TITLE = """
new MutationObserver((changes, observer) => {
  const rows = document.querySelector(".xterm-rows");
  if (rows && rows.textContent.includes(%r)) {
    window.titleShown = performance.now();
    observer.disconnect();
  }
}).observe(document, {childList: true, subtree: true, characterData: true});
""" % TITLE

# Notes, for each key typed, the time from its keydown to its echo in the
# rows: the line typed so far stands alone in a row.
WATCH_ECHO = """(() => {
window.echoes = [];
window.typedLine = "";
let pressed = null;
document.addEventListener("keydown", (event) => {
  if (event.key.length === 1) {
    pressed = performance.now();
    window.typedLine += event.key;
  }
}, true);
new MutationObserver(() => {
  if (pressed === null) return;
  for (const row of document.querySelectorAll(".xterm-rows > div")) {
    if (row.textContent.replace(/\\s+$/, "") === window.typedLine) {
      window.echoes.push(performance.now() - pressed);
      pressed = null;
      return;
    }
  }
}).observe(document.querySelector(".xterm-rows"), {childList: true, subtree: true, characterData: true});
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
    driver = engine.driver
    # Selenium's remote client knows Chromium's own command only by name.
    driver.command_executor._commands["executeCdpCommand"] = ("POST", "/session/$sessionId/goog/cdp/execute")
    driver.execute("executeCdpCommand", {"cmd": "Page.addScriptToEvaluateOnNewDocument",
                                         "params": {"source": WATCH_TITLE}})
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
    if "Palindrom:" in engine.js("window.palindrome.stdout"):
        raise RuntimeError("the build ended before the keys were typed")
    return [delay / 1000 for delay in engine.js("window.echoes")]


def measure(page, loads=5, keys="abcdefghijklmnopqrst"):
    """Rows (name, figure, goal, met) for the page at path page: met when
    the figure is at most the goal."""
    page = Path(page).resolve()
    size = page.stat().st_size
    engine = browsers.chromium()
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
    page = sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "web" / "palindrome.html"
    rows = measure(page)
    line = "{:46} {:>10}  {:10} {}"
    print(line.format("in headless Chromium", "figure", "goal", "met"))
    for name, figure, goal, met in rows:
        print(line.format(name, figure, f"<= {goal}", "yes" if met else "NO"))
    return 0 if all(met for *_, met in rows) else 1


if __name__ == "__main__":
    sys.exit(main())

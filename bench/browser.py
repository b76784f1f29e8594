"""What a learner waits for in the browser, and what it costs the device:
palindrome.html in headless Chromium, from file://, and the same program
under node.

  PYTHONPATH=tests /usr/bin/python3 -m bench.browser --page PAGE --node "NODE... PROGRAM" \
      --lighthouse node_modules/.bin/lighthouse

(from the top of the sources; the web build's target bench runs it so).
Each figure is held against its goal (figures.py):
  - the file's size;
  - Lighthouse's mobile performance score, first paint and blocking time
    for the page served from 127.0.0.1, gzip-compressed and plain
    (medians of five runs);
  - the time from opening the file to the program's title on the screen
    (median of several loads);
  - how soon a typed key shows in the field (median of 20 keys) while a
    palindrome of 43 digits builds on the real clock;
  - the CPU time the browser's processes spend in such a build, against
    its length, beside what they spend as long waiting at a question: the
    worker rests from a redraw until the next second; and in such a build
    held (Anhalten), when the worker answers no clock read;
  - how late the result comes after the start of the second its last digit
    waited for: what that rest costs the build;
  - on a slow device (Chromium's CPU throttling at 4x, as Lighthouse's
    mid-range phone) how soon a key shows during a build, against how soon
    it shows while the program waits for input, in the same run; beside
    it, for reference, both, and a bare <input> on an empty page;
  - under node, where the program does not rest, the same lateness.
The times in the page are taken inside it, from the browser's own clock:
the driver's round trips are not in them.
"""

import argparse
import json
import os
import select
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from bench.figures import Figure, report
import browsers
from pages import served
from texts import LENGTH_PROMPT, REPEAT_QUESTION, RESULT_LABEL, TITLE

LONGEST = "43\n"

# Runs in the page before its own scripts: notes when the title first
# stands in the console's log, counted from the start of the navigation.
WATCH_TITLE = f"""
new MutationObserver((changes, observer) => {{
  const log = document.getElementById("ausgabe");
  if (log && log.textContent.includes({TITLE.strip()!r})) {{
    window.titleShown = performance.now();
    observer.disconnect();
  }}
}}).observe(document, {{childList: true, subtree: true, characterData: true}});
"""

# Notes, for each key typed into the focused field, the time from its
# key-down to the end of the frame that shows it: the frame's callbacks run
# just before it is drawn, and a message posted from there is taken just
# after.
WATCH_ECHO = """(() => {
window.echoes = [];
const field = document.activeElement;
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

# Resolves, without any polling from outside, once the program's result
# has come, with the wall-clock time at which it came.
RESULT_CAME = f"""new Promise((done) => {{
  const log = document.getElementById("ausgabe");
  const came = () => log.textContent.includes({RESULT_LABEL!r});
  if (came()) return done(null);
  new MutationObserver((changes, observer) => {{
    if (came()) {{
      observer.disconnect();
      done(Date.now());
    }}
  }}).observe(log, {{childList: true, subtree: true, characterData: true}});
}})"""

STDOUT = "window.palindrome.stdout"
KEYS = "abcdefghijklmnopqrst"


def wait_for(engine, expression, timeout=30):
    deadline = time.monotonic() + timeout
    while not engine.js(expression):
        if time.monotonic() > deadline:
            raise TimeoutError(expression)
        time.sleep(0.01)
    return engine.js(expression)


def opened(engine, url):
    engine.open(url)
    wait_for(engine, f"{STDOUT}.endsWith({LENGTH_PROMPT!r})")


def time_to_title(engine, url, loads):
    watching = engine.cdp("Page.addScriptToEvaluateOnNewDocument", source=WATCH_TITLE)["identifier"]
    times = []
    for _ in range(loads):
        engine.open("about:blank")
        engine.open(url)
        times.append(wait_for(engine, "window.titleShown"))
    engine.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=watching)
    return statistics.median(times)


def echoes(engine, keys=KEYS):
    """How long each key took to show in the focused field, in ms."""
    engine.js(WATCH_ECHO)
    for count, key in enumerate(keys, 1):
        engine.type(key)
        wait_for(engine, f"window.echoes.length >= {count}", timeout=5)
        time.sleep(0.1)
    if not engine.js(f"document.activeElement.value.endsWith({keys!r})"):
        raise RuntimeError("the field does not show the keys typed")
    return engine.js("window.echoes")


def building(engine, url):
    """Opens the page and starts a build of 43 digits on the real clock."""
    opened(engine, url)
    engine.type(LONGEST)
    time.sleep(0.5)


def still_building(engine):
    if RESULT_LABEL in engine.js(STDOUT):
        raise RuntimeError("the build ended before the keys were typed")


def processes_of(group):
    """The processes in a process group."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.getpgid(int(entry)) == group:
                    found.append(int(entry))
            except ProcessLookupError:
                pass
    return found


def cpu_seconds(group):
    """User and system time the processes of a group have spent so far."""
    ticks = 0
    for pid in processes_of(group):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except FileNotFoundError:
            pass
    return ticks / os.sysconf("SC_CLK_TCK")


def quiet_build(engine, url):
    """A build of 43 digits that nobody types into, and then as long a wait
    at the program's next question: the share of a core the browser spends
    on each, and how late after its last second the result came (ms)."""
    opened(engine, url)
    group = engine.server.pid  # the driver's group holds the browser's processes
    started, spent = time.monotonic(), cpu_seconds(group)
    engine.type(LONGEST)
    came = engine.js(RESULT_CAME)
    building = time.monotonic() - started
    share = (cpu_seconds(group) - spent) / building
    wait_for(engine, f"{STDOUT}.endsWith({REPEAT_QUESTION!r})")
    time.sleep(1)
    started, spent = time.monotonic(), cpu_seconds(group)
    time.sleep(building)
    waiting = (cpu_seconds(group) - spent) / (time.monotonic() - started)
    return 100 * share, 100 * waiting, came % 1000


def held_build(engine, url, seconds=10):
    """A build of 43 digits held (Anhalten) for so many seconds: the share
    of a core the browser spends on it meanwhile."""
    building(engine, url)
    engine.click("#anhalten")
    wait_for(engine, "document.getElementById('zustand').dataset.zustand === 'angehalten'")
    time.sleep(1)
    group = engine.server.pid
    started, spent = time.monotonic(), cpu_seconds(group)
    time.sleep(seconds)
    return 100 * (cpu_seconds(group) - spent) / (time.monotonic() - started)


def echo_at_4x(engine, url, runs=3):
    """Key echoes on a slow device: on a bare field, then in each of runs
    runs while the program waits for input and during a build.  The ratio
    is the median of the runs' ratios: a run's echoes rise and fall with
    what else a shared machine does, and a run's two halves are close in
    time."""
    engine.cdp("Emulation.setCPUThrottlingRate", rate=4)
    try:
        engine.open("data:text/html,<input autofocus>")
        wait_for(engine, "document.activeElement.tagName === 'INPUT'")
        bare = echoes(engine)
        waiting, busy, ratios = [], [], []
        for _ in range(runs):
            opened(engine, url)
            waited = echoes(engine)
            engine.type("\b" * len(KEYS) + LONGEST)
            time.sleep(0.5)
            built = echoes(engine)
            still_building(engine)
            waiting += waited
            busy += built
            ratios.append(statistics.median(built) / statistics.median(waited))
    finally:
        engine.cdp("Emulation.setCPUThrottlingRate", rate=1)
    return statistics.median(bare), statistics.median(waiting), statistics.median(busy), statistics.median(ratios)


def node_lateness(command):
    """Runs a length of 43 under node on the real clock; how late after the
    start of a second the result came (ms).  node's clock sees the second
    at once, and the program spins as a native one does."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    proc.stdin.write((LONGEST + "n\n\n").encode())
    proc.stdin.flush()
    seen = b""
    while RESULT_LABEL.encode() not in seen:
        select.select([proc.stdout], [], [])
        came = time.time()
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            raise RuntimeError("the program ended before its result")
        seen += chunk
    while REPEAT_QUESTION.encode() not in seen:
        seen += os.read(proc.stdout.fileno(), 4096)
    proc.stdin.close()
    proc.wait()
    return (came % 1) * 1000


def lighthouse(command, page, compressed, runs):
    """Lighthouse's mobile performance score (0 to 100), first contentful
    paint and total blocking time (ms) for the page served from 127.0.0.1,
    each the median of runs: the figures of one run vary much on a shared
    machine."""
    scores, paints, blocking = [], [], []
    flags = ("--headless=new --no-sandbox --disable-gpu --disable-background-networking "
             "--disable-component-update --disable-sync --no-first-run")
    with served(page=page, compressed=compressed) as (url, _), tempfile.TemporaryDirectory() as folder:
        report = Path(folder) / "report.json"
        for _ in range(runs):
            subprocess.run([command, url, "--only-categories=performance", "--output=json",
                            f"--output-path={report}", "--quiet", f"--chrome-flags={flags}"],
                           check=True, env={**os.environ, "CHROME_PATH": browsers.CHROMIUM})
            result = json.loads(report.read_text())
            if result.get("runtimeError"):
                raise RuntimeError(f"lighthouse: {result['runtimeError']}")
            scores.append(100 * result["categories"]["performance"]["score"])
            paints.append(result["audits"]["first-contentful-paint"]["numericValue"])
            blocking.append(result["audits"]["total-blocking-time"]["numericValue"])
    return statistics.median(scores), statistics.median(paints), statistics.median(blocking)


def measure(page, node, lighthouse_command, loads=5, lighthouse_runs=5):
    """The figures for the page at path page and the program under the node
    command node."""
    page = Path(page).resolve()
    url = page.as_uri()
    engine = browsers.Chromium()
    try:
        title = time_to_title(engine, url, loads)
        building(engine, url)
        echo = statistics.median(echoes(engine))
        still_building(engine)
        share, waiting_share, late = quiet_build(engine, url)
        held_share = held_build(engine, url)
        bare, waiting, busy, ratio = echo_at_4x(engine, url)
    finally:
        engine.close()
    phone = {how: lighthouse(lighthouse_command, page, how == "gzip", lighthouse_runs) for how in ("gzip", "plain")}
    return [
        Figure("page: size of palindrome.html (bytes)", page.stat().st_size, 350_000, "{:,.0f}"),
        *[figure for how, (score, paint, blocking) in phone.items() for figure in (
            Figure(f"Lighthouse, a phone, served {how}: performance", score, 98 if how == "gzip" else 90, "{:.0f}",
                   at_least=True),
            Figure(f"Lighthouse, a phone, served {how}: first paint (ms)", paint, None, "{:.0f}"),
            Figure(f"Lighthouse, a phone, served {how}: blocking time (ms)", blocking, 50, "{:.0f}"))],
        Figure("page: opened to title shown (ms)", title, 1000),
        Figure("page: key shown during a build, median (ms)", echo, 16),
        Figure("page: CPU during a build of 43 digits (% of a core)", share),
        Figure("page: CPU while it waits at a question (% of a core)", waiting_share),
        Figure("page: CPU a build costs beyond waiting (% of a core)", share - waiting_share, 1),
        Figure("page: CPU while a build is held (% of a core)", held_share),
        Figure("page: CPU a held build costs beyond waiting (% of a core)", held_share - waiting_share, 1),
        Figure("page: result after its last second began (ms)", late, 10),
        Figure("page at 4x slower: key shown while it waits (ms)", waiting),
        Figure("page at 4x slower: key shown during a build (ms)", busy),
        Figure("page at 4x slower: during a build / while it waits", ratio, 1.2, "{:.2f}"),
        Figure("bare <input> at 4x slower: key shown (ms)", bare),
        Figure("node: result after its last second began (ms)", node_lateness(node), 2, "{:.2f}"),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the page, palindrome.html")
    parser.add_argument("--node", required=True, help="how node runs the program, as one string")
    parser.add_argument("--lighthouse", required=True, help="the lighthouse command")
    args = parser.parse_args()
    return report("in headless Chromium, Lighthouse, and under node",
                  measure(args.page, shlex.split(args.node), args.lighthouse))


if __name__ == "__main__":
    sys.exit(main())

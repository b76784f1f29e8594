"""What a user of the native program waits for, and what it costs, against
a bare program that makes the same reads and writes (bench/baseline.cpp,
built alike):

  python3 -m bench.native --program PROGRAM --baseline BASELINE
                          [--runs N] [--rss-runs N] [--long-runs N]

(from the top of the sources; the release build's target bench runs it
so).  Each figure is held against its goal (figures.py):
  1. the wall time of a session that never waits on the clock (input 0, n,
     Enter), against the baseline's: ratio of medians;
  2. the peak resident memory of the same two sessions: ratio of medians;
  3. for a length of 43 under the real clock, how late the result comes
     after time() could first see the change of second that its last digit
     waited for.  A probe beside the run sees that change on the clock
     time() reads, at the same kernel tick as the program, so the tick's
     phase cancels and the figure is the program's own share; beside it,
     how late after the true change of second that tick came.
"""

import argparse
import json
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

from bench.figures import Figure, report
import target
from texts import REPEAT_QUESTION, RESULT_LABEL, SHORT_SESSION, session_input

SESSION = SHORT_SESSION.encode()
LONG_SESSION = session_input([43]).encode()
BATCH = 20


def progress(text):
    """Tells on standard error what is going on: the long runs take minutes."""
    print(f"bench: {text}", file=sys.stderr, flush=True)


def wall_medians(programs, runs, session_file):
    """Median seconds of one session.  Each timed command runs a batch of
    sessions: a single one lasts about a millisecond, too short for hyperfine
    to take the shell's own start-up out of it reliably."""
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        commands = [f"for i in {' '.join(['x'] * BATCH)}; do {program} < {session_file}; done >/dev/null"
                    for program in programs]
        subprocess.run(["hyperfine", "--style", "none", "--warmup", "3", "--runs", str(runs),
                        "--export-json", export.name, *commands], check=True, stdout=subprocess.DEVNULL)
        with open(export.name) as results:
            return [result["median"] / BATCH for result in json.load(results)["results"]]


def peak_rss_median(program, runs, session_file):
    """Median peak resident set in KiB, as GNU time reports it.  It starts the
    program from a small fork of its own: measured from Python, the child's
    figure would be Python's own size before the exec."""
    peaks = []
    for _ in range(runs):
        with open(session_file, "rb") as session:
            measured = subprocess.run(["/usr/bin/time", "-f", "%M", program], stdin=session,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
        peaks.append(int(measured.stderr.split()[-1]))
    return statistics.median(peaks)


def result_delay(program):
    """Runs a length of 43 on the real clock and returns (delay, tick lags):
    the seconds from the moment the probe saw the change of second the last
    digit waited for to the result's arrival, and for each change of second
    the probe saw, how late after the true change it came.

    time() reads a clock that may move on once a tick (target.py): the
    program's redraw loop cannot see a new second before that tick, and on
    an HZ=100 kernel the tick alone may come 10 ms late.  So one loop here
    polls that same clock, noting the precise time at which it sees each
    new second, and polls the program's output with a zero-timeout select
    in between, while the program busy-waits on the other core.  Both see
    the new second at the same tick; what the result then takes is the
    program's own share."""
    proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    proc.stdin.write(LONG_SESSION)
    proc.stdin.flush()
    output = proc.stdout.fileno()
    second = int(time.clock_gettime(target.CLOCK_OF_TIME))
    seen_at = None
    lags = []
    seen = b""
    while True:
        ready = select.select([output], [], [], 0)[0]
        # Read after the select, the clock cannot miss a second that the
        # program saw before its output came.
        now = int(time.clock_gettime(target.CLOCK_OF_TIME))
        if now != second:
            seen_at = time.perf_counter()
            lags.append(time.time() - now)
            second = now
        if ready:
            arrived = time.perf_counter()
            chunk = os.read(output, 4096)
            if not chunk:
                raise RuntimeError("the program ended before its result")
            seen += chunk
            if RESULT_LABEL.encode() in seen:
                break
    if seen_at is None:
        raise RuntimeError("the result came before any change of second")
    while REPEAT_QUESTION.encode() not in seen:
        chunk = os.read(output, 4096)
        if not chunk:
            raise RuntimeError("the program ended before its question")
        seen += chunk
    proc.stdin.close()
    proc.stdout.close()
    proc.wait()
    return arrived - seen_at, lags


def measure(args):
    programs = [args.program, args.baseline]
    with tempfile.NamedTemporaryFile(suffix=".txt") as session_file:
        session_file.write(SESSION)
        session_file.flush()
        progress(f"timing {args.runs} batches of {BATCH} short sessions, of each program")
        wall = wall_medians(programs, args.runs, session_file.name)
        progress(f"reading the peak memory of {args.rss_runs} sessions of each program")
        rss = [peak_rss_median(program, args.rss_runs, session_file.name) for program in programs]
    delays, lags = [], []
    for run in range(1, args.long_runs + 1):
        progress(f"long run {run} of {args.long_runs}: length 43 on the real clock, about 21 s")
        delay, run_lags = result_delay(args.program)
        delays.append(delay * 1e3)
        lags += run_lags
    return [
        Figure("wall time of a session, the program (ms)", wall[0] * 1e3, shown_as="{:.3f}"),
        Figure("wall time of a session, the baseline (ms)", wall[1] * 1e3, shown_as="{:.3f}"),
        Figure("wall time, the program / the baseline", wall[0] / wall[1], 1.15, "{:.3f}"),
        Figure("peak resident memory, the program (KiB)", rss[0], shown_as="{:.0f}"),
        Figure("peak resident memory, the baseline (KiB)", rss[1], shown_as="{:.0f}"),
        Figure("peak resident memory, the program / the baseline", rss[0] / rss[1], 1.10, "{:.3f}"),
        *(Figure(f"length 43, run {run}: result after time()'s new second (ms)", delay, shown_as="{:.3f}")
          for run, delay in enumerate(delays, 1)),
        Figure("length 43: result after time()'s new second, median (ms)", statistics.median(delays), 0.5,
               "{:.3f}"),
        # Left out of the figure above: the kernel's tick.
        Figure("time() itself sees a new second after it begins, median (ms)", statistics.median(lags) * 1e3,
               shown_as="{:.3f}"),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--runs", type=int, default=50, help=f"timed batches of {BATCH} short sessions (default 50)")
    parser.add_argument("--rss-runs", type=int, default=30, help="memory readings of each (default 30)")
    parser.add_argument("--long-runs", type=int, default=3, help="runs of length 43, about 21 s each (default 3)")
    return report("the native program", measure(parser.parse_args()))


if __name__ == "__main__":
    sys.exit(main())

"""The clocks the program meets: on the real clock each digit waits for a
later second, with the digits its seconds give, and a short build does
not wait at all; and the tests' fake clock is not fooled by what earlier
processes left behind.  The real clock's tests run the program and the
one the download holds, a Linux download's linked statically, which no
fake clock reaches.  These time the program or plant files for the
process ids to come, so CTest runs this suite with nothing beside it
(RUN_SERIAL, for the suites labelled "alone")."""

import os
import time

import pytest

import target
from harness import (
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    palindromes,
    replay,
    replay_on_the_real_clock,
    run,
    skip_if,
)

PROGRAMS = [pytest.param(target.PROGRAM, id="program")] + (
    [pytest.param(target.DOWNLOAD_PROGRAM, id="download's")] if target.DOWNLOAD_PROGRAM != target.PROGRAM else [])


def coarse_now():
    return time.clock_gettime(target.CLOCK_OF_TIME)


@pytest.mark.parametrize("program", PROGRAMS)
def test_each_digit_waits_for_a_later_second_of_the_real_clock(program):
    # A half of three digits needs at least two changes of the second.  The
    # start is read no later than the program's first clock read can be,
    # the end no earlier than its last; the half began in one of them.
    started = coarse_now()
    (digits,) = palindromes(run("7\nn\n\n", clock=None, timeout=30, program=program))
    ended = time.time()
    assert int(ended) - int(started) >= 2
    assert digits in [replay_on_the_real_clock(7, second) for second in range(int(started), int(ended) + 1)]


@pytest.mark.parametrize("program", PROGRAMS)
def test_short_build_does_not_wait_on_the_real_clock(console, program):
    # Typed just after the clock's second has changed: a build that waited
    # for the next one would take most of a second.
    program = console(clock=None, terminal=False, program=program)
    program.shows(LENGTH_PROMPT)
    second = int(coarse_now())
    while int(coarse_now()) == second:
        pass
    program.type("3\n")
    program.shows(RESULT_LABEL, timeout=0.5)
    program.shows(REPEAT_QUESTION, timeout=0.1)


@skip_if(target.NO_FAKE_CLOCK_FILES)
def test_leftovers_of_earlier_processes_do_not_stop_the_fake_clock(clock_reads):
    # Leftovers for the ids the next processes will get: with them, a run
    # that did not clean up first would build on the real clock, 20 seconds.
    with open("/proc/sys/kernel/pid_max") as pid_max:
        ids = int(pid_max.read())
    with open("/proc/sys/kernel/ns_last_pid") as last_pid:
        last = int(last_pid.read())
    planted = []
    try:
        for pid in range(last + 1, last + 400):
            for path in target.FAKE_CLOCK_FILES(pid % ids):
                if not os.path.exists(path):
                    open(path, "x").close()
                    planted.append(path)
        assert palindromes(run("43\nn\n\n", timeout=5)) == replay([43], clock_reads)
    finally:
        for path in planted:
            try:
                os.unlink(path)
            except FileNotFoundError:  # a run took that id and cleaned up
                pass

"""The suites' fixtures: the program to test, how the stepping clock meets
it, and consoles that are closed after each test."""

import os

import pytest

import target
from harness import CALIBRATION, STEPPING, Console, find_clock_reads, palindromes, run, session_input


def pytest_configure(config):
    if not os.path.isfile(target.PROGRAM):
        raise pytest.UsageError("set PALINDROME to the built program")


@pytest.fixture(scope="session")
def clock_reads():
    """How the stepping clock meets the program (see harness.ClockReads).
    Natively the first read returns the clock's start and each read moves it
    on a second; a sanitizer runtime, wine or node read the clock too, so
    it is found, once, rather than fixed."""
    return find_clock_reads(palindromes(run(session_input(CALIBRATION))))


@pytest.fixture
def console():
    """Starts the program under pexpect, on a terminal or through pipes, and
    kills whatever is still running at the end of the test."""
    consoles = []

    def start(clock=STEPPING, terminal=True):
        consoles.append(Console(clock, terminal))
        return consoles[-1]

    yield start
    for started in consoles:
        started.close()

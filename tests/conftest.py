"""The suites' fixtures: the program to test, how the stepping clock meets
it, consoles that are closed after each test, and the build's install and
download."""

import os
import subprocess
import time
from pathlib import Path
from typing import NamedTuple

import pytest

import target
from harness import CALIBRATION, STEPPING, Console, find_clock_reads, pack, palindromes, run, session_input, unpack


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


@pytest.fixture(scope="session")
def prefix(tmp_path_factory):
    """The build installed into a folder of its own."""
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run([target.CMAKE, "--install", target.BUILD_DIR, "--prefix", prefix], check=True,
                   capture_output=True)
    return prefix


class Pack(NamedTuple):
    download: Path
    finished: float


@pytest.fixture(scope="session")
def packed(tmp_path_factory):
    """The download cpack makes, and when it was done."""
    download = pack(tmp_path_factory.mktemp("packages"))
    return Pack(download, time.time())


@pytest.fixture(scope="session")
def unpacked(packed, tmp_path_factory):
    """The download, unpacked as its user does."""
    folder = tmp_path_factory.mktemp("unpacked")
    unpack(packed.download, folder)
    return folder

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
from harness import (
    CALIBRATION,
    STEPPING,
    ClockReads,
    Console,
    find_clock_reads,
    pack,
    palindromes,
    replay,
    run,
    session_input,
    unpack,
)


def pytest_configure(config):
    if not os.path.isfile(target.PROGRAM):
        raise pytest.UsageError(
            "the suites run through CTest, which tells them of the build: ctest --test-dir build/PRESET -R SUITE, "
            "and for some of a suite's tests PYTEST_ADDOPTS='-k WORDS' before it")


@pytest.fixture(scope="session")
def clock_reads():
    """How the stepping clock meets the program (see harness.ClockReads):
    natively as target.py says, which the calibration session must bear
    out; else found, once, from it."""
    shown = palindromes(run(session_input(CALIBRATION)))
    if target.CLOCK_READS is None:
        return find_clock_reads(shown)
    reads = ClockReads(*target.CLOCK_READS)
    assert replay(CALIBRATION, reads) == shown, "the program reads the clock elsewhere than where it seeds"
    return reads


@pytest.fixture
def console():
    """Starts the program under pexpect, on a terminal or through pipes, and
    kills whatever is still running at the end of the test."""
    consoles = []

    def start(clock=STEPPING, terminal=True, program=target.PROGRAM):
        consoles.append(Console(clock, terminal, program))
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
    folder: Path
    finished: float

    @property
    def download(self):
        return self.folder / target.DOWNLOAD


@pytest.fixture(scope="session")
def packed(tmp_path_factory):
    """The packages cpack makes, and when it was done."""
    return Pack(pack(tmp_path_factory.mktemp("packages")), time.time())


@pytest.fixture(scope="session")
def unpacked(packed, tmp_path_factory):
    """The download, unpacked as its user does."""
    folder = tmp_path_factory.mktemp("unpacked")
    unpack(packed.download, folder)
    return folder

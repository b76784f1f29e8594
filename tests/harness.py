"""What more than one suite uses to drive the built palindrome program end
to end: its texts (from texts.py), a whole run, a session split into what it showed and
made again from that, the shape of a palindrome, the digits a known clock
gives, and the archives the downloads are.

What CTest tells of the build, how the program is started and what differs
between systems is in target.py.  The clock is faked: a stepping clock
makes every clock read return a later second, so even the longest
palindrome builds at once and the same way every run; a stopped clock
never moves, so any build that needs a second digit waits for ever.
"""

import calendar
import io
import math
import os
import re
import shutil
import subprocess
import tarfile
import types
import zipfile
from pathlib import Path
from typing import NamedTuple

import pexpect
import pexpect.popen_spawn
import pytest

import target

# The texts and the input of a session, for the suites from here.
from texts import FAREWELL, LENGTH_PROMPT, REPEAT_QUESTION, RESULT_LABEL, SHORT_SESSION, TITLE, session_input  # noqa: F401

SOURCE_DIR = Path(__file__).resolve().parent.parent


def maker(name):
    """One of the web build's makers (web/make/NAME.py), as a module (its
    name has a dash, which import cannot take)."""
    path = SOURCE_DIR / "web" / "make" / f"{name}.py"
    module = types.ModuleType(name.replace("-", "_"))
    module.__file__ = str(path)
    exec(compile(path.read_text(), path, "exec"), module.__dict__)
    return module


CLOCK_START = calendar.timegm((2026, 1, 1, 0, 0, 0))

# Long enough for a slow sanitized start, short enough that a hang fails soon.
TIMEOUT = 10


def skip_if(reason):
    """A mark that skips a test where target.py gives a reason it cannot
    apply on this system (None where it can)."""
    return pytest.mark.skipif(reason is not None, reason=str(reason))


# The ways a test may attach to the program's console.
TERMINAL_OR_PIPE = [
    pytest.param(True, id="terminal", marks=skip_if(target.NO_TERMINAL)),
    pytest.param(False, id="pipe"),
]


def stepping(start=CLOCK_START):
    """A clock that starts at start and moves on a second at every read."""
    return (start, 1)


STEPPING = stepping()
STOPPED = (CLOCK_START, 0)


def program_env(clock=None):
    """The environment for one run; clock is STEPPING, STOPPED or None (real)."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", **target.PASSED_ON}
    if target.SANITIZED:
        # libfaketime is preloaded ahead of the sanitizer runtime.
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1"
        env["UBSAN_OPTIONS"] = "print_stacktrace=1"
    return {**env, **target.clock_env(clock)}


def needs(clock):
    """Skips the test where the clock it needs cannot reach the program."""
    if clock is not None and target.NO_FAKE_CLOCK:
        pytest.skip(target.NO_FAKE_CLOCK)


def run(data, clock=STEPPING, timeout=TIMEOUT, program=target.PROGRAM, alone_in=None):
    """Runs the program with data typed as its whole input, then end of
    input, and checks that it ended as a normal run does: status 0, nothing
    on stderr.  Returns the text it wrote.  alone_in: a folder that holds
    nothing but the program, as its root (see target.command)."""
    needs(clock)
    if isinstance(data, str):
        data = data.encode("latin-1")
    proc = subprocess.Popen(
        target.command(program, clock, alone_in),
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        env=program_env(clock),
    )
    try:
        out, err = proc.communicate(target.typed(data), timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        pytest.fail(f"no end within {timeout} s for input {data!r}")
    finally:
        target.clean_up(proc.pid)
    err = err.decode("latin-1")
    assert proc.returncode == 0 and err == "", f"status {proc.returncode} for input {data!r}:\n{err}"
    return target.from_screen(out.decode("latin-1"))


TURN = re.escape(RESULT_LABEL) + r"([0-9]*)" + re.escape(REPEAT_QUESTION)
SESSION = re.compile(
    re.escape(TITLE) + r"((?:" + re.escape(LENGTH_PROMPT) + r"|" + TURN + r")*)" + re.escape(FAREWELL)
)
EVENT = re.compile(r"(" + re.escape(LENGTH_PROMPT) + r")|" + TURN)


# What events() gives for a length prompt; a palindrome is given as its
# digits.  P is short, for tables of sessions.
PROMPTED = "length prompt"
P = PROMPTED


def events(output, note=""):
    """Splits a whole session into its length prompts (PROMPTED) and
    palindromes.

    Fails unless the output is the title, any sequence of length prompts and
    of (result label, digits, repeat question), then the farewell.
    """
    whole = SESSION.fullmatch(output)
    assert whole, f"output is not a well formed session: {output!r} {note}"
    return [PROMPTED if m.group(1) else m.group(2) for m in EVENT.finditer(whole.group(1))]


def palindromes(output):
    return [e for e in events(output) if e != PROMPTED]


def shape(output):
    """A session's events with each palindrome given as its length."""
    return [e if e == PROMPTED else len(e) for e in events(output)]


def session(shown, digits=()):
    """The whole text of a session that showed these events: PROMPTED for
    a length prompt, a length for a palindrome, whose digits are taken in
    turn from digits."""
    digits = iter(digits)
    middle = "".join(LENGTH_PROMPT if event == PROMPTED else RESULT_LABEL + next(digits) + REPEAT_QUESTION
                     for event in shown)
    return TITLE + middle + FAREWELL


def check_palindrome(digits, length):
    """The shape every palindrome of the given (accepted) length must have."""
    half = half_length(length)
    expected = max(half, 0) * 2 + (length % 2 != 0)
    assert len(digits) == expected, f"{length}: {digits!r}"
    assert digits == digits[::-1], digits
    assert "9" not in digits, digits
    first_half = digits[: max(half, 0)]
    for left, right in zip(first_half, first_half[1:]):
        assert left != right, f"equal neighbours in the half of {digits!r}"


def half_length(length):
    # C's division truncates toward zero; Python's // does not.
    return int((length - 1) / 2) if length % 2 else int(length / 2)


class ClockReads(NamedTuple):
    """How a stepping clock meets the program's reads of it.

    first: the second its first read returns, counted from the clock's
    start; step: the seconds each read moves the clock on (a runtime may
    read the clock for itself in between); seeds_before_half: whether a turn
    whose half draws digits reads the clock for the seed before its half
    too.  That seed is replaced by the first draw's before any rand(), so
    it decides no digit, and on a real clock whether it is read cannot be
    seen; on a stepping clock each read moves every later second, so it is
    found like first and step rather than assumed.  Every seed that decides
    a digit is replayed as the program must make it."""

    first: int
    step: int
    seeds_before_half: bool


def replay(lengths, reads, start=CLOCK_START):
    """The digits a session of these lengths shows under a stepping clock
    that starts at start and meets the program as reads says: the seeding
    and drawing replayed with the system's own generator.  A clock whose
    step is a fraction of a second gives the same second to several reads,
    time() its whole seconds."""
    generator = target.GENERATOR
    clock = start + reads.first

    def seed():
        nonlocal clock
        generator.srand(math.floor(clock))
        clock += reads.step

    shown = []
    for length in lengths:
        half_digits = half_length(length)
        if half_digits < 1 or reads.seeds_before_half:
            seed()
        half = [None]
        for i in range(1, half_digits + 1):
            seed()
            half.append(generator.rand() % 9)
            while i >= 2 and half[i] == half[i - 1]:
                seed()
                half[i] = generator.rand() % 9
        middle = [generator.rand() % 9] if length % 2 else []
        shown.append("".join(map(str, half[1:] + middle + half[:0:-1])))
    return shown


def replay_the_seconds(length, seconds):
    """The digits of a palindrome whose build read these seconds from the
    clock, in their order: its seed before the half, then each draw's, as
    the program seeds and draws; all of them."""
    generator = target.GENERATOR
    reads = iter(seconds)

    def draw():
        generator.srand(next(reads))
        return generator.rand() % 9

    generator.srand(next(reads))
    half = [None]
    for i in range(1, half_length(length) + 1):
        half.append(draw())
        while i >= 2 and half[i] == half[i - 1]:
            half[i] = draw()
    assert next(reads, None) is None, "the build read the clock more often than it drew"
    middle = [generator.rand() % 9] if length % 2 else []
    return "".join(map(str, half[1:] + middle + half[:0:-1]))


def replay_on_the_real_clock(length, second):
    """The digits of a palindrome whose half began to be drawn in second of
    the real clock.  The program redraws without rest, so it sees every
    second: each digit after the first is the first one drawn in a later
    second that differs from the one before it."""
    generator = target.GENERATOR

    def draw(at):
        generator.srand(at)
        return generator.rand() % 9

    assert half_length(length) >= 1, "an empty half begins in no second"
    half = [draw(second)]
    for _ in range(half_length(length) - 1):
        while (digit := draw(second)) == half[-1]:
            second += 1
        half.append(digit)
    middle = [generator.rand() % 9] if length % 2 else []
    return "".join(map(str, half + middle + half[::-1]))


def replayed_session(shown, reads, start=CLOCK_START):
    """The whole text of a session that showed these events, with the
    digits a stepping clock from start gives."""
    return session(shown, replay([event for event in shown if event != PROMPTED], reads, start))


# A session whose digits follow from one way alone in which the stepping
# clock can meet the program's reads: its even and odd, long and empty
# halves seed and draw in every order the program has.
CALIBRATION = [1, 43, 6, -3, 5, 0, 42, 2, 3, -1, 4]


def find_clock_reads(shown):
    """The one way of reading the stepping clock that gives the digits shown
    by the calibration session."""
    ways = (ClockReads(first, step, before) for step in (1, 2, 3, 4) for first in range(40) for before in (True, False))
    found = [reads for reads in ways if replay(CALIBRATION, reads) == shown]
    assert len(found) == 1, f"{shown} follows from {len(found)} ways to read the clock: {found}"
    return found[0]


class Console:
    """The program under pexpect, on a terminal or through pipes, in the
    tests' own terms: the texts as the program writes them, input as typed."""

    def __init__(self, clock, terminal, program=target.PROGRAM):
        needs(clock)
        env = program_env(clock)
        command = target.command(program, clock)
        if terminal:
            self.child = pexpect.spawn(command[0], command[1:], env=env, echo=False, timeout=TIMEOUT,
                                       encoding="latin-1")
        else:
            self.child = pexpect.popen_spawn.PopenSpawn(command, env=env, timeout=TIMEOUT, encoding="latin-1")
        self.terminal = terminal

    def shows(self, text, timeout=TIMEOUT):
        self.child.expect_exact(target.on_screen(text, self.terminal), timeout=timeout)

    def shows_match(self, pattern, timeout=TIMEOUT):
        self.child.expect(pattern, timeout=timeout)

    def type(self, text):
        self.child.send(target.typed(text))

    def shows_nothing_for(self, seconds):
        with pytest.raises(pexpect.TIMEOUT):
            self.child.expect(r"(?s).", timeout=seconds)

    def still_waiting(self, seconds=1):
        with pytest.raises(pexpect.TIMEOUT):
            self.child.expect(pexpect.EOF, timeout=seconds)

    def running(self):
        return self.child.isalive() if self.terminal else self.child.proc.poll() is None

    def ends(self, timeout=TIMEOUT):
        self.child.expect(pexpect.EOF, timeout=timeout)
        return self.child.wait()

    def close(self):
        """Kills the program if it still runs."""
        if self.terminal:
            self.child.close(force=True)
        elif self.child.proc.poll() is None:
            self.child.proc.kill()
            self.child.proc.wait()
        target.clean_up(self.child.pid)


# The downloads: a zip or a tar.gz, or the page as it is.

# The packer's own time stamp must not decide the download's.
PACK_ENV = {name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"}


def pack(into, env=PACK_ENV, umask="022"):
    """Runs cpack on the build, under the given umask; returns the folder
    that holds the download and, where the build makes one, the Debian
    package."""
    command = ["sh", "-c", f'umask {umask} && exec "$@"', "sh",
               target.CPACK, "--config", Path(target.BUILD_DIR) / "CPackConfig.cmake", "-B", into]
    subprocess.run(command, check=True, capture_output=True, cwd=into, env=env)
    return Path(into)


def unpack(download, into):
    """Unpacks a download into a folder, as its user does."""
    if download.suffix == ".zip":
        with zipfile.ZipFile(download) as whole:
            whole.extractall(into)
    elif download.name.endswith(".tar.gz"):
        with tarfile.open(download) as whole:
            whole.extractall(into)
    else:
        shutil.copy(download, into)


class Entry(NamedTuple):
    """What an archive holds of one entry beside its bytes: its name, its
    time in seconds since 1970 (a zip's read as UTC, in even seconds) and
    whatever else the format keeps (modes, owners, extra fields)."""

    name: str
    time: int
    details: tuple


def ar_members(archive):
    """The members of an ar archive, as a Debian package is: name, time,
    details (owner, group, mode) and bytes each."""
    data = Path(archive).read_bytes()
    assert data.startswith(b"!<arch>\n"), f"{archive} is no ar archive"
    at, members = 8, []
    while at < len(data):
        header = data[at:at + 60].decode("ascii")
        size = int(header[48:58])
        members.append((header[:16].strip().rstrip("/"), int(header[16:28]), tuple(header[28:48].split()),
                        data[at + 60:at + 60 + size]))
        at += 60 + size + size % 2
    return members


def entries(archive):
    """An archive's entries, in its order: a Debian package's members, then
    those of its control and data tar archives."""
    if archive.suffix == ".deb":
        found = []
        for name, stamp, details, data in ar_members(archive):
            found.append(Entry(name, stamp, details))
            if ".tar" in name:
                found += entries_of_tar(io.BytesIO(data), f"{name}:")
        return found
    if archive.suffix == ".zip":
        with zipfile.ZipFile(archive) as whole:
            return [Entry(info.filename, calendar.timegm(info.date_time),
                          (oct(info.external_attr >> 16), info.extra.hex(), info.compress_type, info.CRC))
                    for info in whole.infolist()]
    with open(archive, "rb") as whole:
        return entries_of_tar(whole)


def entries_of_tar(file, prefix=""):
    with tarfile.open(fileobj=file) as whole:
        return [Entry(prefix + member.name, member.mtime,
                      (oct(member.mode), member.uid, member.gid, member.uname, member.gname, member.size,
                       member.pax_headers))
                for member in whole.getmembers()]


def as_stored(archive, stamp):
    """The time an entry of archive holds for the time stamp: a zip keeps
    even seconds."""
    return stamp - stamp % 2 if archive.suffix == ".zip" else stamp

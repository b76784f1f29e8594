"""What differs between the systems the program is built for, in one place:
how it is started, what its text mode does to line ends and to the input,
which generator its C library has, and what its install looks like.

CTest tells the build's system in $PALINDROME_SYSTEM ("Linux", "Windows",
"Emscripten") and the cross build's emulator in $PALINDROME_EMULATOR (wine,
or node for the WebAssembly build).
"""

import ctypes
import os
import shlex
import time

PROGRAM = os.environ.get("PALINDROME", "")
WINDOWS = os.environ.get("PALINDROME_SYSTEM") == "Windows"
WEB = os.environ.get("PALINDROME_SYSTEM") == "Emscripten"
EMULATOR = shlex.split(os.environ.get("PALINDROME_EMULATOR", ""))

# What the program's runs need of the test's environment: wine's prefix of
# the build's own, and its quiet.
PASSED_ON = {name: os.environ[name] for name in ("WINEPREFIX", "WINEDEBUG") if name in os.environ}

# What a user types to end the input early, and whether it does so only on
# a terminal: Ctrl-D is the terminal's own; Ctrl-Z then Enter is the C
# runtime's, so it ends piped input too.
END_OF_INPUT = "\x1a\n" if WINDOWS else "\x04"
END_OF_INPUT_NEEDS_TERMINAL = not WINDOWS

# Under wine a pseudo-terminal is wine's console emulation, with escape
# sequences and an echo of its own: not byte-exact.
NO_TERMINAL = "wine's console emulation on a terminal is not byte-exact" if WINDOWS else None

# Why a write to a pipe whose reader has gone fails, as the C runtime says
# it: Microsoft's (as wine has it) maps the closed pipe's error to EINVAL.
BROKEN_PIPE = "Invalid argument" if WINDOWS else "Broken pipe"

# A standard stream closed before the program starts.
NO_CLOSED_STREAM = "node opens /dev/null in place of a closed standard stream" if WEB else None


# How a test's clock reaches the program.  A clock is None for the real
# one, or (start, step): it starts at the Unix second start and moves on
# step seconds at every read (0: it stands still).
#
# Under node a preloaded script replaces the JavaScript clock that the
# WebAssembly build's time() reads.
NODE_CLOCK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node-clock.cjs")

# Natively and under wine the clock is libfaketime's, preloaded into the
# program's process.  It keeps a step counter in files named after the
# process id; if they exist when the process starts, left by an earlier one
# of the same id, it silently uses the real clock.  So the process removes
# its own before it execs the program (with the same id), and only that
# exec preloads it.
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def faketime_files(pid):
    """Where libfaketime keeps the step counter of process pid."""
    return (f"/dev/shm/faketime_shm_{pid}", f"/dev/shm/sem.faketime_sem_{pid}")


_FAKETIME_START = f'rm -f {" ".join(faketime_files("$$"))}; LD_PRELOAD=$FAKETIME_LIB exec "$@"'


# Files a fake clock keeps per process id, where it has such files.
FAKE_CLOCK_FILES = None if WEB else faketime_files
NO_FAKE_CLOCK_FILES = "node's clock is faked inside the process, with no files" if WEB else None


def command(program=PROGRAM, clock=None):
    """How the program (or a copy of it) is started under clock."""
    if clock is None:
        return [*EMULATOR, str(program)]
    if WEB:
        return [*EMULATOR, "--require", NODE_CLOCK, str(program)]
    return ["sh", "-c", _FAKETIME_START, "sh", *EMULATOR, str(program)]


def clock_env(clock):
    """What the environment of a run under clock holds for it."""
    if clock is None:
        return {}
    start, step = clock
    if WEB:
        return {"PALINDROME_CLOCK": f"{start},{step}"}
    moment = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(start))
    # Faked file times would make wine rebuild its prefix, and its waits are
    # kept on the real monotonic clock.
    return {"TZ": "UTC", "FAKETIME_LIB": FAKETIME_LIB, "FAKETIME": f"@{moment} i{step}" if step else moment,
            "NO_FAKE_STAT": "1", "FAKETIME_DONT_FAKE_MONOTONIC": "1"}


def clean_up(pid):
    """Removes what a finished run under a fake clock left behind."""
    for path in FAKE_CLOCK_FILES(pid) if FAKE_CLOCK_FILES else ():
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass


def typed(text):
    """What the keyboard sends for text (str or bytes): Enter is CR LF on
    Windows."""
    if not WINDOWS:
        return text
    if isinstance(text, bytes):
        return text.replace(b"\n", b"\r\n")
    return text.replace("\n", "\r\n")


def on_screen(text, terminal=False):
    """What arrives for text written by the program: Windows' text mode, like
    a terminal, turns every line feed into CR LF."""
    return text.replace("\n", "\r\n") if WINDOWS or terminal else text


def from_screen(raw):
    """The text the program wrote, from what arrived through a pipe; fails
    unless every line feed arrived as the system writes it."""
    text = raw.replace("\r\n", "\n") if WINDOWS else raw
    assert on_screen(text) == raw, f"line ends are not {'CR LF' if WINDOWS else 'LF'}: {raw!r}"
    return text


def as_read(data):
    """The characters the program reads of the bytes given as its input:
    Windows' text mode reads CR LF as LF and a Ctrl-Z as the end."""
    if WINDOWS:
        return data.split(b"\x1a", 1)[0].replace(b"\r\n", b"\n")
    return data


class _MicrosoftRand:
    """The Windows C runtime's generator (wine's is the same)."""

    def __init__(self):
        self.state = 1

    def srand(self, seed):
        self.state = seed & 0xFFFFFFFF

    def rand(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


class _LibcRand:
    """The C library's own srand and rand, called through ctypes."""

    def __init__(self):
        self._libc = ctypes.CDLL("libc.so.6")
        self._libc.srand.argtypes = [ctypes.c_uint]

    def srand(self, seed):
        self._libc.srand(seed & 0xFFFFFFFF)

    def rand(self):
        return self._libc.rand()


class _MuslRand:
    """The generator of emscripten's C library, musl."""

    def __init__(self):
        self.state = 0

    def srand(self, seed):
        self.state = (seed - 1) & 0xFFFFFFFF

    def rand(self):
        self.state = (self.state * 6364136223846793005 + 1) & 0xFFFFFFFFFFFFFFFF
        return self.state >> 33


GENERATOR = _MicrosoftRand() if WINDOWS else _MuslRand() if WEB else _LibcRand()

# What an install holds, and so the download: a Windows folder holds the
# program and a text to open beside it, a Unix tree its usual places; the
# web build's is its page alone, which holds the program and its notices.
if WINDOWS:
    INSTALLED_PROGRAM = "palindrome.exe"
    # The static program holds code of others, whose notices travel with it.
    INSTALLED_FILES = {INSTALLED_PROGRAM, "LIESMICH.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"}
    DOWNLOAD_SYSTEM, DOWNLOAD_TYPE = "win64", ".zip"
elif WEB:
    INSTALLED_PROGRAM = f"palindrome-{os.environ.get('PALINDROME_VERSION')}.html"
    INSTALLED_FILES = {INSTALLED_PROGRAM}
    DOWNLOAD_SYSTEM, DOWNLOAD_TYPE = None, ".html"
else:
    INSTALLED_PROGRAM = "bin/palindrome"
    INSTALLED_FILES = {INSTALLED_PROGRAM, "share/man/man6/palindrome.6", "share/doc/palindrome/LIESMICH",
                       "share/doc/palindrome/LICENSE"}
    DOWNLOAD_SYSTEM, DOWNLOAD_TYPE = "Linux", ".tar.gz"

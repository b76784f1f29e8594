"""What CTest tells the suites of the build under test, and what differs
between the systems it is built for, in one place: how the program is
started and its clock faked, what its text mode does to line ends and to
the input, which generator its C library has, how its standard streams
fail, and what its install and its download hold.

A test that cannot apply on this system is ruled out by a reason: a string
named NO_... that says why, or None where the test applies;
harness.skip_if() makes it a mark.
"""

import ctypes
import glob
import os
import re
import shlex
import struct
import subprocess
import time

# What CTest tells (tests/CMakeLists.txt): the program, the one its
# download holds as the build made it (on Linux the same objects linked
# statically), how they are started (a cross build's emulator: wine, qemu,
# or node for the web build), the build's system ("Linux", "Windows",
# "Emscripten") and processor, how it was built (sanitizers,
# coverage counters, LLVM's libc++), its version and tree, its downloads
# and the notices its program carries, the tools it was configured with,
# and the web build's page and what drives Firefox to it.
PROGRAM = os.environ.get("PALINDROME", "")
DOWNLOAD_PROGRAM = os.environ.get("PALINDROME_DOWNLOAD_PROGRAM", PROGRAM)
EMULATOR = shlex.split(os.environ.get("PALINDROME_EMULATOR", ""))
SYSTEM = os.environ.get("PALINDROME_SYSTEM", "")
PROCESSOR = os.environ.get("PALINDROME_PROCESSOR", "")
WINDOWS = SYSTEM == "Windows"
WEB = SYSTEM == "Emscripten"
SANITIZED = os.environ.get("PALINDROME_SANITIZED", "0") == "1"
COVERAGE = os.environ.get("PALINDROME_COVERAGE", "0") == "1"
LIBCXX = os.environ.get("PALINDROME_LIBCXX", "0") == "1"
VERSION = os.environ.get("PALINDROME_VERSION", "")
BUILD_DIR = os.environ.get("PALINDROME_BUILD_DIR", "")
DOWNLOAD = os.environ.get("PALINDROME_DOWNLOAD", "")
DEBIAN_PACKAGE = os.environ.get("PALINDROME_DEBIAN_PACKAGE", "")
NOTICES = os.environ.get("PALINDROME_NOTICES", "")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
OBJDUMP = os.environ.get("OBJDUMP", "objdump")
MINGW_CXX = os.environ.get("PALINDROME_MINGW_CXX", "")
BASELINE = os.environ.get("PALINDROME_BASELINE", "")
PAGE = os.environ.get("PALINDROME_PAGE", "")
NODE_MODULES = os.environ.get("PALINDROME_NODE_MODULES", "")

NO_BASELINE = "only a native build has the benchmark's yardstick" if not BASELINE else None

# A build made as the downloads are: with the platform's own runtimes, no
# sanitizer and no coverage counters.
NO_RELEASE_BUILD = ("a build with other runtimes than the downloads'"
                    if SANITIZED or COVERAGE or LIBCXX else None)

# What the program's runs need of the test's environment: wine's prefix of
# the build's own, and its quiet.
PASSED_ON = {name: os.environ[name] for name in ("WINEPREFIX", "WINEDEBUG") if name in os.environ}

# A Linux program for another processor, run under qemu's user mode, with
# the cross compiler's libraries as the root it takes them from.
QEMU = bool(EMULATOR) and os.path.basename(EMULATOR[0]).startswith("qemu-")


# How a test's clock reaches the program.  A clock is None for the real
# one, or (start, step): it starts at the Unix second start and moves on
# step seconds at every read (0: it stands still).
#
# Under node the emulator preloads a script that replaces the JavaScript
# clock which the WebAssembly build's time() reads, when told to.
#
# Natively and under wine the clock is libfaketime's, preloaded into the
# program's process.  It keeps a step counter in files named after the
# process id; if they exist when the process starts, left by an earlier one
# of the same id, it silently uses the real clock.  So the process removes
# its own before it execs the program (with the same id), and only that
# exec preloads it.
FAKETIME_LIB = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), "")


def faketime_files(pid):
    """Where libfaketime keeps the step counter of process pid."""
    return (f"/dev/shm/faketime_shm_{pid}", f"/dev/shm/sem.faketime_sem_{pid}")


_FAKETIME_START = f'rm -f {" ".join(faketime_files("$$"))}; LD_PRELOAD=$FAKETIME_LIB exec "$@"'

# How a stepping clock meets the program's reads, where that is known: a
# native program alone reads the clock, where it seeds; the first read
# returns the clock's start, each moves it on a second, and a turn seeds
# before its half too (harness.ClockReads).  A sanitizer's runtime, wine
# and node read the clock as well, so there it is found.
CLOCK_READS = None if EMULATOR or SANITIZED else (0, 1, True)

# Files a fake clock keeps per process id, where it has such files.
FAKE_CLOCK_FILES = None if WEB else faketime_files
NO_FAKE_CLOCK_FILES = "node's clock is faked inside the process, with no files" if WEB else None

# libfaketime is a library for this machine's processor, which a program
# that qemu emulates cannot load: there the real clock alone runs.
NO_FAKE_CLOCK = "libfaketime cannot be loaded into a program that qemu emulates" if QEMU else None


def command(program=PROGRAM, clock=None, alone_in=None):
    """How the program (or a copy of it) is started under clock; alone_in
    is a folder that holds nothing but the program, as the root it runs in:
    natively by chroot (as root), under qemu as the root it takes libraries
    from."""
    if alone_in is not None:
        if QEMU:
            return [EMULATOR[0], "-L", str(alone_in), str(program)]
        return ["chroot", str(alone_in), "/" + os.path.relpath(program, alone_in)]
    if clock is None or WEB:
        return [*EMULATOR, str(program)]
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


# The clock time() reads, in whole seconds: natively Linux's coarse clock,
# which moves on once a kernel tick, so that it may still show the last
# second when the precise clock has reached the next.  (Python may not
# name Linux's 5.)  Read so, a start is never later than the program's.
CLOCK_OF_TIME = getattr(time, "CLOCK_REALTIME_COARSE", 5)


def clean_up(pid):
    """Removes what a finished run under a fake clock left behind."""
    for path in FAKE_CLOCK_FILES(pid) if FAKE_CLOCK_FILES else ():
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass


# The console: line ends, the end of input, and a terminal.

# What a user types to end the input early, and whether it does so only on
# a terminal: Ctrl-D is the terminal's own; Ctrl-Z then Enter is the C
# runtime's, so it ends piped input too.
END_OF_INPUT = "\x1a\n" if WINDOWS else "\x04"
END_OF_INPUT_NEEDS_TERMINAL = not WINDOWS

# Under wine a pseudo-terminal is wine's console emulation, with escape
# sequences and an echo of its own: not byte-exact.
NO_TERMINAL = "wine's console emulation on a terminal is not byte-exact" if WINDOWS else None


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


# The standard streams' faults.

# Why a write to standard output fails, as the C runtime says it, for
# output closed before the program starts, a pipe whose reader has gone,
# and a full disk:
# Microsoft's runtime (as wine has it) maps the closed pipe's error to
# EINVAL.
WRITE_FAILURES = {
    "closed": "Bad file descriptor",
    "broken pipe": "Invalid argument" if WINDOWS else "Broken pipe",
    "a full disk": "No space left on device",
}

# Whether SIGPIPE, left at its default, ends the program when the reader of
# its output has gone: a Unix program's fate; Windows has no such signal,
# and node ignores it.
ENDED_BY_SIGPIPE = not (WINDOWS or WEB)

# A standard stream closed before the program starts.
NO_CLOSED_STREAM = "node opens /dev/null in place of a closed standard stream" if WEB else None

# Why a read of standard input fails, as the C runtime says it, for input
# closed before the program starts, a directory, and a file open for
# writing only.  Microsoft's runtime (as wine has it) maps a directory's
# error to EINVAL, and wine opens its working directory in place of a
# closed standard input.
READ_FAILURES = {
    "closed": "Invalid argument" if WINDOWS else "Bad file descriptor",
    "a directory": "Invalid argument" if WINDOWS else "Is a directory",
    "write-only": "Bad file descriptor",
}


# The generator.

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
# program and its texts beside it, with the names Notepad expects; a Unix
# tree its usual places; the web build's is its page alone, which holds the
# program, its licence and its notices.  The download is the install packed:
# a zip without a folder inside, since Windows' "Extract all" makes one; a
# tar.gz with its own; the page as it is.
if WINDOWS:
    INSTALLED_PROGRAM = "palindrome.exe"
    INSTALLED_LICENCE = "LICENSE.txt"
    INSTALLED_LEARNERS_TEXT = "LIESMICH.txt"
    INSTALLED_MANUAL_PAGE = None
    # The static program holds code of others, whose notices travel with it.
    INSTALLED_NOTICES = "THIRD-PARTY-NOTICES.txt"
elif WEB:
    INSTALLED_PROGRAM = INSTALLED_LICENCE = INSTALLED_NOTICES = DOWNLOAD
    INSTALLED_LEARNERS_TEXT = INSTALLED_MANUAL_PAGE = None
else:
    INSTALLED_PROGRAM = "bin/palindrome"
    INSTALLED_LICENCE = "share/doc/palindrome/LICENSE"
    INSTALLED_LEARNERS_TEXT = "share/doc/palindrome/LIESMICH"
    INSTALLED_MANUAL_PAGE = "share/man/man6/palindrome.6"
    # A statically linked program holds code of others, whose notices
    # travel with it.
    INSTALLED_NOTICES = "share/doc/palindrome/THIRD-PARTY-NOTICES" if NOTICES else None
INSTALLED_FILES = {INSTALLED_PROGRAM, INSTALLED_LICENCE, INSTALLED_LEARNERS_TEXT, INSTALLED_MANUAL_PAGE,
                   INSTALLED_NOTICES} - {None}
# A tar.gz unpacks into a folder of its name.
DOWNLOAD_TOP = DOWNLOAD.removesuffix(".tar.gz") + "/" if DOWNLOAD.endswith(".tar.gz") else ""

# The Debian package, for a school's lab: the program where Debian keeps
# small console games, the manual page compressed, and the licence as
# Debian's copyright file.
DEBIAN_FILES = {"usr/games/palindrome", "usr/share/man/man6/palindrome.6.gz",
                "usr/share/doc/palindrome/LIESMICH", "usr/share/doc/palindrome/copyright",
                "usr/share/doc/palindrome/changelog.gz"}
NO_DEBIAN_PACKAGE = "only a Linux build with Debian's tools makes a Debian package" if not DEBIAN_PACKAGE else None

NO_MANUAL_PAGE = "only a Unix install has a manual page" if WINDOWS or WEB else None
NO_LEARNERS_TEXT = "the page is all a learner gets" if WEB else None
NO_ARCHIVE = "the web build's download is its page as built, no archive" if WEB else None
NO_SYMBOL_TABLE = "a page holds JavaScript, no symbol table" if WEB else None
NO_RUN_HERE = "the page runs in the browsers' suite" if WEB else None
NO_PAGE = "only the web build installs a page" if not WEB else None

# A program as the build's objdump tells of it, GNU's or LLVM's: whether
# it is stripped, the libraries it asks for when it starts (an ELF
# program's NEEDED, a Windows program's DLLs, in lower case), whether it
# asks for a program interpreter (the dynamic loader), the oldest kernel
# it says it runs on, and the names in its symbol table.
def _objdump(*args):
    return subprocess.run([OBJDUMP, *map(str, args)], check=True, capture_output=True, text=True).stdout


def stripped(program):
    # GNU's objdump says "no symbols"; LLVM's lists nothing.
    return _objdump("--syms", program).split("SYMBOL TABLE:", 1)[1].strip() in ("", "no symbols")


def libraries_asked_for(program):
    headers = _objdump("-p", program).splitlines()
    return ({line.split()[1] for line in headers if line.split()[:1] == ["NEEDED"]}
            | {line.split(":", 1)[1].strip().lower() for line in headers if "DLL Name:" in line})


def asks_for_interpreter(program):
    return any(line.split()[:1] == ["INTERP"] for line in _objdump("-p", program).splitlines())


def oldest_kernel(program):
    """The oldest Linux kernel an ELF program says it runs on, from its GNU
    ABI note (a little-endian one), as a tuple of numbers."""
    dump = _objdump("-s", "-j", ".note.ABI-tag", program).split("Contents of section", 1)[1]
    note = bytes.fromhex("".join("".join(line.split()[1:5]) for line in dump.splitlines()[1:]))
    name_size, _, _ = struct.unpack_from("<3I", note)
    return struct.unpack_from("<3I", note, 12 + name_size + 4)


def symbols(program):
    """The names in a program's symbol table: a Windows program's, or an
    ELF program's (each line an address first)."""
    return {line.split()[-1] for line in _objdump("--syms", program).splitlines()
            if line.startswith("[") or re.match(r"[0-9a-f]{8,} ", line)}


# What a Linux download asks of the system it runs on: linked statically,
# no program interpreter and no library, so it runs even in a root that
# holds nothing else; and a Linux kernel as old as its glibc allows for its
# processor, as the docs name it: 3.2 on a PC, older than that of every
# Linux of the last ten years, 3.7 on 64-bit ARM.  A newer need would leave
# learners with an error at the start.
OLDEST_KERNEL = {"x86_64": (3, 2, 0), "aarch64": (3, 7, 0)}
NO_STATIC_PROGRAM = ("only a Linux download's program is linked statically" if SYSTEM != "Linux"
                     else "AddressSanitizer's runtime cannot be linked statically" if SANITIZED else None)
# qemu is given a root for the program; natively only root may change it.
NO_EMPTY_ROOT = "only root may run a program in a root of its own" if not QEMU and os.geteuid() != 0 else None

# What a Windows program may ask for beside it: only what every Windows has.
DLLS_NEEDED = {"kernel32.dll", "msvcrt.dll"}
NO_DLLS = "only a Windows program names the DLLs it needs" if not WINDOWS else None

# Code of others that a static program may hold and whose licence asks for
# its notice beside the program: what it is, a symbol that only it
# defines, and the section of the notices that must then be there.  GCC's
# libstdc++ and libgcc ask for none.  glibc's licence, the LGPL, asks too
# that a user may link the program anew with another glibc.
if WINDOWS:
    NOTICED_CODE = [
        ("MinGW-w64's runtime", "mainCRTStartup", "MinGW-w64 runtime"),
        ("gdtoa's number conversions", "__gdtoa", "gdtoa"),
        ("MinGW-w64's winpthreads", "pthread_mutex_lock", "winpthreads"),
    ]
else:
    NOTICED_CODE = [
        ("glibc", "__libc_start_main", "GNU C Library"),
        ("glibc, which a user may replace", "__libc_start_main", "Relinking"),
        ("glibc's rand() from 4.4 BSD", "random_r", "4.4 BSD"),
    ]
NO_NOTICED_CODE = "only a static program holds code of others" if not WINDOWS and NO_STATIC_PROGRAM else None

# The checks that configure the sources for compilers not at hand are the
# native builds' to run: the cross builds' suites take longest already.
# The MinGW compiler they configure with is at hand where it is installed.
NO_CONFIGURE_CHECKS = "the native builds run these" if EMULATOR else None
NO_MINGW = "MinGW-w64 is not installed" if not MINGW_CXX else None

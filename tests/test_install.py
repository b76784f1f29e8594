"""Installing puts the program, its manual page and the learners' text
where their users look, and the download cpack makes runs once unpacked."""

import calendar
import os
import subprocess
import tarfile
import time
import zipfile
from pathlib import Path
from typing import NamedTuple

import pytest

import target
from harness import FAREWELL, LENGTH_PROMPT, REPEAT_QUESTION, RESULT_LABEL, TITLE, run

BUILD_DIR = os.environ.get("PALINDROME_BUILD_DIR")
VERSION = os.environ.get("PALINDROME_VERSION")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
OBJDUMP = os.environ.get("OBJDUMP", "objdump")
SOURCE_DIR = Path(__file__).resolve().parent.parent

# Every install carries the licence, under the name its system expects; a
# Windows folder also the notices of the code of others in the static program.
if target.WINDOWS:
    LICENCE, NOTICES = "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"
    INSTALLED_FILES = target.INSTALLED_FILES | {LICENCE, NOTICES}
else:
    LICENCE = "share/doc/palindrome/LICENSE"
    INSTALLED_FILES = target.INSTALLED_FILES | {LICENCE}

# Code of others that a static MinGW program may hold and whose licence
# asks for its notice beside the program: what it is, a symbol that only it
# defines, and the section of the notices that must then be there.  GCC's
# libstdc++ and libgcc ask for none.
NOTICED_CODE = [
    ("MinGW-w64's runtime", "mainCRTStartup", "MinGW-w64 runtime"),
    ("gdtoa's number conversions", "__gdtoa", "gdtoa"),
    ("MinGW-w64's winpthreads", "pthread_mutex_lock", "winpthreads"),
]


pytestmark = pytest.mark.skipif(not BUILD_DIR or not VERSION,
                                reason="set PALINDROME_BUILD_DIR to the build tree and PALINDROME_VERSION")


def files_below(top):
    return {path.relative_to(top).as_posix() for path in Path(top).rglob("*") if path.is_file()}


def check_runs(program):
    output = run("0\nn\n\n", clock=None, program=program)
    assert output == TITLE + LENGTH_PROMPT + RESULT_LABEL + REPEAT_QUESTION + FAREWELL


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], check=True, capture_output=True)
    return prefix


def test_install_puts_each_file_in_its_place(prefix):
    assert files_below(prefix) == INSTALLED_FILES
    check_runs(prefix / target.INSTALLED_PROGRAM)


@pytest.mark.skipif(target.WINDOWS, reason="Windows has no manual pages")
def test_manual_page_renders_without_a_warning(prefix):
    page = prefix / "share" / "man" / "man6" / "palindrome.6"
    result = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
    assert result.returncode == 0 and result.stderr == ""
    text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", page], capture_output=True, text=True).stdout
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"):
        assert f"\n{section}\n" in text
    assert "Moechtest du eine weitere Aufgabe versuchen?" in text


# The packer's own time stamp must not decide the download's.
PACK_ENV = {name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"}


def pack(into, env=PACK_ENV, umask="022"):
    """Runs cpack on the build, under the given umask; returns the archive."""
    command = ["sh", "-c", f'umask {umask} && exec "$@"', "sh",
               CPACK, "--config", Path(BUILD_DIR) / "CPackConfig.cmake", "-B", into]
    subprocess.run(command, check=True, capture_output=True, cwd=into, env=env)
    (archive,) = (path for path in Path(into).iterdir() if path.is_file())
    return archive


class Pack(NamedTuple):
    archive: Path
    finished: float


@pytest.fixture(scope="module")
def packed(tmp_path_factory):
    """The archive cpack makes, and when it was done."""
    archive = pack(tmp_path_factory.mktemp("packages"))
    return Pack(archive, time.time())


@pytest.fixture(scope="module")
def download(packed, tmp_path_factory):
    """The archive cpack makes, unpacked: (its name, the folder it went into)."""
    unpacked = tmp_path_factory.mktemp("unpacked")
    if packed.archive.suffix == ".zip":
        with zipfile.ZipFile(packed.archive) as whole:
            whole.extractall(unpacked)
    else:
        with tarfile.open(packed.archive) as whole:
            whole.extractall(unpacked)
    return packed.archive.name, unpacked


def test_download_unpacks_to_a_folder_that_runs(download):
    name, unpacked = download
    folder = f"palindrome-{VERSION}-{target.DOWNLOAD_SYSTEM}"
    assert name == folder + target.DOWNLOAD_TYPE
    # A zip's folder is the one Windows' "Extract all" makes, named after it;
    # a tar.gz holds its own.
    inner = "" if name.endswith(".zip") else f"{folder}/"
    assert files_below(unpacked) == {inner + path for path in INSTALLED_FILES}
    (text,) = unpacked.rglob("LIESMICH*")
    assert f"palindrome-{VERSION}-Linux.tar.gz" in text.read_text(), "the learners' text names another version"
    program = unpacked / inner / target.INSTALLED_PROGRAM
    check_runs(program)
    symbols = subprocess.run([OBJDUMP, "--syms", program], check=True, capture_output=True, text=True).stdout
    # GNU objdump says so; LLVM's lists nothing.
    listed = symbols.split("SYMBOL TABLE:", 1)[1].strip()
    assert listed in ("", "no symbols"), "the program in the download is not stripped"


@pytest.mark.skipif(not target.WINDOWS, reason="a Windows download only")
def test_windows_download_needs_nothing_beside_it(download):
    name, unpacked = download
    (program,) = unpacked.rglob("palindrome.exe")
    headers = subprocess.run([OBJDUMP, "-p", program], check=True, capture_output=True, text=True).stdout
    dlls = {line.split(":", 1)[1].strip().lower() for line in headers.splitlines() if "DLL Name:" in line}
    assert dlls <= {"kernel32.dll", "msvcrt.dll"}, f"needs {dlls}"
    for name in ("LIESMICH.txt", LICENCE, NOTICES):
        (text,) = unpacked.rglob(name)
        data = text.read_bytes()
        assert data.count(b"\n") == data.count(b"\r\n") > 0, f"{name} does not have CR LF line ends"


def test_download_carries_the_licence(download):
    name, unpacked = download
    (licence,) = (path for path in unpacked.rglob("*") if path.as_posix().endswith(LICENCE))
    text = licence.read_bytes().decode("ascii").replace("\r\n", "\n")
    assert text == (SOURCE_DIR / "LICENSE").read_text(encoding="ascii")
    assert "Copyright (c) 2026 The palindrome authors" in text


def defined_symbols(program):
    table = subprocess.run([OBJDUMP, "--syms", program], check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in table.splitlines() if line.startswith("[")}


def section_titles(text):
    """The titles of a plain text: each line underlined with dashes."""
    lines = text.splitlines()
    return {title for title, rule in zip(lines, lines[1:]) if rule and rule == "-" * len(title)}


@pytest.mark.skipif(not target.WINDOWS, reason="a Windows download only")
def test_windows_download_carries_the_notices_of_the_code_it_holds(download):
    name, unpacked = download
    # The download's program is stripped; the build's own still names what it holds.
    symbols = defined_symbols(target.PROGRAM)
    assert "main" in symbols, "the built program has no symbols to tell what it holds"
    (notices,) = unpacked.rglob(NOTICES)
    sections = section_titles(notices.read_text(encoding="ascii"))
    for what, symbol, section in NOTICED_CODE:
        if symbol in symbols:
            assert section in sections, f"palindrome.exe holds {what} ({symbol}), but {NOTICES} lacks its notice"


def entries(archive):
    """What an archive says of each entry, in its order, beside the bytes."""
    if archive.suffix == ".zip":
        with zipfile.ZipFile(archive) as whole:
            return [(info.filename, info.date_time, oct(info.external_attr >> 16), info.extra.hex(),
                     info.compress_type, info.CRC) for info in whole.infolist()]
    with tarfile.open(archive) as whole:
        return [(member.name, member.mtime, oct(member.mode), member.uid, member.gid, member.uname,
                 member.gname, member.size, member.pax_headers) for member in whole.getmembers()]


def test_two_packs_of_one_build_are_the_same_bytes(packed, tmp_path):
    """A second pack, in a later second, elsewhere, in a time zone fourteen
    hours east and under a stingy umask, gives the bytes of the first."""
    while int(time.time()) == int(packed.finished):
        time.sleep(0.05)
    again = pack(tmp_path, env=dict(PACK_ENV, TZ="Pacific/Kiritimati"), umask="077")
    assert again.name == packed.archive.name
    assert entries(again) == entries(packed.archive)
    assert again.read_bytes() == packed.archive.read_bytes(), "the archives differ beside their entries"


def commit_times():
    """The commit times of the checkout the sources are, or None if they
    are none."""
    def git(*args):
        return subprocess.run(["git", "-C", SOURCE_DIR, *args], capture_output=True, text=True)
    try:
        top = git("rev-parse", "--show-toplevel")
    except FileNotFoundError:
        return None
    if top.returncode != 0 or Path(top.stdout.strip()).resolve() != SOURCE_DIR:
        return None
    return {int(stamp) for stamp in git("log", "--format=%ct").stdout.split()}


@pytest.mark.skipif("SOURCE_DATE_EPOCH" in os.environ, reason="the build may carry the time given instead")
def test_download_carries_the_time_of_a_commit(packed):
    """Every entry carries the time of the last commit when the build was
    configured: one time, and that of a commit (one may have come since)."""
    times = commit_times()
    if times is None:
        pytest.skip("the sources are no git checkout")
    if packed.archive.suffix == ".zip":
        # Packed in UTC; a zip keeps even seconds.
        with zipfile.ZipFile(packed.archive) as whole:
            stamps = {calendar.timegm(info.date_time) for info in whole.infolist()}
        times = {stamp - stamp % 2 for stamp in times}
    else:
        with tarfile.open(packed.archive) as whole:
            stamps = {member.mtime for member in whole.getmembers()}
    assert len(stamps) == 1, f"the entries carry {len(stamps)} times"
    assert stamps <= times, f"{time.ctime(min(stamps))} is the time of no commit"

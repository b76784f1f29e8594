"""Installing puts the program, its manual page, the learners' text and the
licence where their users look, and the download cpack makes runs once
unpacked: the same bytes at every pack, with the notices the program's code
of others asks for, on the systems its docs name.  Configured for compilers
not at hand here, the build asks of them what its docs say."""

import calendar
import os
import re
import shlex
import shutil
import subprocess
import tarfile
import time
import zipfile
from pathlib import Path
from typing import NamedTuple

import pytest

import target
from harness import FAREWELL, LENGTH_PROMPT, REPEAT_QUESTION, RESULT_LABEL, SANITIZED, TITLE, run

BUILD_DIR = os.environ.get("PALINDROME_BUILD_DIR")
VERSION = os.environ.get("PALINDROME_VERSION")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
OBJDUMP = os.environ.get("OBJDUMP", "objdump")
SOURCE_DIR = Path(__file__).resolve().parent.parent

# Every install carries the licence, under the name its system expects (the
# page holds it); a Windows folder also the notices of the code of others in
# the static program.
if target.WINDOWS:
    LICENCE, NOTICES = "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"
elif target.WEB:
    LICENCE = target.INSTALLED_PROGRAM
else:
    LICENCE = "share/doc/palindrome/LICENSE"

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
    if target.WEB:
        # The browser suite runs the page the build made.
        assert program.read_bytes() == Path(os.environ["PALINDROME_PAGE"]).read_bytes(), "not the page tested"
        return
    output = run("0\nn\n\n", clock=None, program=program)
    assert output == TITLE + LENGTH_PROMPT + RESULT_LABEL + REPEAT_QUESTION + FAREWELL


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], check=True, capture_output=True)
    return prefix


def test_install_puts_each_file_in_its_place(prefix):
    assert files_below(prefix) == target.INSTALLED_FILES
    check_runs(prefix / target.INSTALLED_PROGRAM)


NO_MANUAL = pytest.mark.skipif(target.WINDOWS or target.WEB, reason="only a Unix install has a manual page")


@NO_MANUAL
def test_manual_page_renders_without_a_warning(prefix):
    page = prefix / "share" / "man" / "man6" / "palindrome.6"
    result = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
    assert result.returncode == 0 and result.stderr == ""
    text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", page], capture_output=True, text=True).stdout
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"):
        assert f"\n{section}\n" in text
    assert "Moechtest du eine weitere Aufgabe versuchen?" in text


@NO_MANUAL
def test_manual_page_names_this_version_and_the_day_of_its_sources(prefix, packed):
    """Its title line, from the project: this version, and the day the
    downloads carry, that of the last commit."""
    title = (prefix / "share" / "man" / "man6" / "palindrome.6").read_text().splitlines()[0]
    (stamp,) = entry_times(packed.archive)
    day = time.strftime("%Y-%m-%d", time.gmtime(stamp))
    assert shlex.split(title) == [".TH", "PALINDROME", "6", day, f"palindrome {VERSION}", "Games Manual"]


# The packer's own time stamp must not decide the download's.
PACK_ENV = {name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"}


def pack(into, env=PACK_ENV, umask="022"):
    """Runs cpack on the build, under the given umask; returns the archive."""
    command = ["sh", "-c", f'umask {umask} && exec "$@"', "sh",
               CPACK, "--config", Path(BUILD_DIR) / "CPackConfig.cmake", "-B", into]
    subprocess.run(command, check=True, capture_output=True, cwd=into, env=env)
    (archive,) = (path for path in Path(into).iterdir() if path.name.endswith(target.DOWNLOAD_TYPE))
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
    if target.WEB:
        shutil.copy(packed.archive, unpacked)
    elif packed.archive.suffix == ".zip":
        with zipfile.ZipFile(packed.archive) as whole:
            whole.extractall(unpacked)
    else:
        with tarfile.open(packed.archive) as whole:
            whole.extractall(unpacked)
    return packed.archive.name, unpacked


# The web build's download is its page, no archive.
ARCHIVE = pytest.mark.skipif(target.WEB, reason="the web build's download is its page as built")


@pytest.mark.skipif(not target.WEB, reason="a web download only")
def test_page_download_is_the_page_the_browsers_test(download):
    name, unpacked = download
    assert files_below(unpacked) == {f"palindrome-{VERSION}.html"}
    check_runs(unpacked / name)


@ARCHIVE
def test_download_unpacks_to_a_folder_that_runs(download):
    name, unpacked = download
    folder = f"palindrome-{VERSION}-{target.DOWNLOAD_SYSTEM}"
    assert name == folder + target.DOWNLOAD_TYPE
    # A zip's folder is the one Windows' "Extract all" makes, named after it;
    # a tar.gz holds its own.
    inner = "" if name.endswith(".zip") else f"{folder}/"
    assert files_below(unpacked) == {inner + path for path in target.INSTALLED_FILES}
    (text,) = unpacked.rglob("LIESMICH*")
    assert f"palindrome-{VERSION}-Linux.tar.gz" in text.read_text(), "the learners' text names another version"
    assert folder in text.read_text(), "the learners' text names another folder"
    program = unpacked / inner / target.INSTALLED_PROGRAM
    check_runs(program)
    symbols = subprocess.run([OBJDUMP, "--syms", program], check=True, capture_output=True, text=True).stdout
    # GNU objdump says so; LLVM's lists nothing.
    listed = symbols.split("SYMBOL TABLE:", 1)[1].strip()
    assert listed in ("", "no symbols"), "the program in the download is not stripped"


# What the docs say the Linux download needs: glibc 2.34 (Debian 12, Ubuntu
# 22.04, Fedora 35), and GCC 4.2's libstdc++ (GLIBCXX_3.4.9), which each of
# them has.  A newer need would leave learners with an error at the start.
GLIBC_NEEDED = (2, 34)
GLIBCXX_NEEDED = (3, 4, 9)
LIBRARIES_NEEDED = {"libc.so.6", "libstdc++.so.6", "libm.so.6", "libgcc_s.so.1"}


def newest(prefix, symbols):
    """The newest of the versions with the given prefix that the symbols ask
    for, as a tuple of numbers."""
    versions = re.findall(r"\(" + prefix + r"_([0-9.]+)\)", symbols)
    return max(tuple(int(part) for part in version.split(".")) for version in versions)


@pytest.mark.skipif(target.WINDOWS or target.WEB, reason="a Linux download only")
def test_linux_download_runs_where_the_docs_say(download):
    name, unpacked = download
    (program,) = unpacked.rglob("bin/palindrome")
    headers = subprocess.run([OBJDUMP, "-p", program], check=True, capture_output=True, text=True).stdout
    needed = {line.split()[1] for line in headers.splitlines() if line.split()[:1] == ["NEEDED"]}
    gcov = "__gcov_" in subprocess.run([OBJDUMP, "--syms", target.PROGRAM], capture_output=True, text=True).stdout
    if SANITIZED or gcov or not needed <= LIBRARIES_NEEDED:
        pytest.skip("a build with other runtimes than the release build's")
    symbols = subprocess.run([OBJDUMP, "-T", program], check=True, capture_output=True, text=True).stdout
    assert newest("GLIBC", symbols) <= GLIBC_NEEDED
    assert newest("GLIBCXX", symbols) <= GLIBCXX_NEEDED
    claim = "glibc " + ".".join(map(str, GLIBC_NEEDED))
    (text,) = unpacked.rglob("LIESMICH")
    assert claim in text.read_text(), "the learners' text says another glibc"
    assert claim in (SOURCE_DIR / "README.md").read_text(), "the README says another glibc"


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
    text = licence.read_bytes().decode("utf-8").replace("\r\n", "\n")
    ours = (SOURCE_DIR / "LICENSE").read_text(encoding="ascii")
    if target.WEB:
        assert ours in text, "the page lacks the licence among its notices"
    else:
        assert text == ours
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


@ARCHIVE
def test_two_packs_of_one_build_are_the_same_bytes(packed, tmp_path):
    """A second pack, in a later second, elsewhere, in a time zone fourteen
    hours east and under a stingy umask, gives the bytes of the first."""
    while int(time.time()) == int(packed.finished):
        time.sleep(0.05)
    again = pack(tmp_path, env=dict(PACK_ENV, TZ="Pacific/Kiritimati"), umask="077")
    assert again.name == packed.archive.name
    assert entries(again) == entries(packed.archive)
    assert again.read_bytes() == packed.archive.read_bytes(), "the archives differ beside their entries"


def entry_times(archive):
    """The times an archive's entries carry, in seconds since 1970."""
    if archive.suffix == ".zip":
        # Packed in UTC.
        with zipfile.ZipFile(archive) as whole:
            return {calendar.timegm(info.date_time) for info in whole.infolist()}
    with tarfile.open(archive) as whole:
        return {member.mtime for member in whole.getmembers()}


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


@ARCHIVE
@pytest.mark.skipif("SOURCE_DATE_EPOCH" in os.environ, reason="the build may carry the time given instead")
def test_download_carries_the_time_of_a_commit(packed):
    """Every entry carries the time of the last commit when the build was
    configured: one time, and that of a commit (one may have come since)."""
    times = commit_times()
    if times is None:
        pytest.skip("the sources are no git checkout")
    stamps = entry_times(packed.archive)
    if packed.archive.suffix == ".zip":
        # A zip keeps even seconds.
        times = {stamp - stamp % 2 for stamp in times}
    assert len(stamps) == 1, f"the entries carry {len(stamps)} times"
    assert stamps <= times, f"{time.ctime(min(stamps))} is the time of no commit"


def pretend(system, compiler_id, version=""):
    """A toolchain file that has CMake take a compiler not at hand here for
    granted: enough to configure, and so to see what the build asks of it."""
    return "\n".join([f"set(CMAKE_SYSTEM_NAME {system})", "set(CMAKE_CXX_COMPILER /bin/true)",
                      "set(CMAKE_CXX_COMPILER_ID_RUN TRUE)", f"set(CMAKE_CXX_COMPILER_ID {compiler_id})",
                      f"set(CMAKE_CXX_COMPILER_VERSION {version})" if version else "",
                      "set(CMAKE_SIZEOF_VOID_P 8)", "set(CMAKE_CXX_COMPILER_FORCED TRUE)", ""])


VISUAL_STUDIO = pretend("Windows", "MSVC", "19.38")
MINGW_GCC = (SOURCE_DIR / "cmake" / "mingw-w64.cmake").read_text()


def configure(folder, toolchain, *options):
    """Configures the sources in a folder of their own, with Ninja."""
    folder.mkdir(exist_ok=True)
    (folder / "toolchain.cmake").write_text(toolchain)
    return subprocess.run([CMAKE, "-S", SOURCE_DIR, "-B", folder / "build", "-G", "Ninja", "-Wno-dev",
                           f"-DCMAKE_TOOLCHAIN_FILE={folder / 'toolchain.cmake'}", "-DBUILD_TESTING=OFF",
                           *options], capture_output=True, text=True)


# These configure the sources and need no build of the program: the Windows
# build, whose suites take longest, leaves them to the native builds.
configure_only = pytest.mark.skipif(target.WINDOWS or target.WEB, reason="the native builds configure these")

# An option on a compiler it does not fit stops at configure time, saying
# so, instead of handing that compiler GCC's flags.
REFUSALS = [
    pytest.param(pretend("Linux", "NVHPC"), "PALINDROME_SANITIZE", id="sanitizers-nvhpc"),
    pytest.param(pretend("Linux", "NVHPC"), "PALINDROME_COVERAGE", id="coverage-nvhpc"),
    pytest.param(VISUAL_STUDIO, "PALINDROME_SANITIZE", id="sanitizers-visual-studio"),
    pytest.param(VISUAL_STUDIO, "PALINDROME_COVERAGE", id="coverage-visual-studio"),
    # MinGW's GCC is GCC, but without a sanitizer runtime.
    pytest.param(MINGW_GCC, "PALINDROME_SANITIZE", id="sanitizers-mingw-gcc",
                 marks=pytest.mark.skipif(not shutil.which("x86_64-w64-mingw32-g++-win32"),
                                          reason="MinGW-w64 is not installed")),
]


@configure_only
@pytest.mark.parametrize("toolchain, option", REFUSALS)
def test_option_stops_on_a_compiler_it_does_not_fit(tmp_path, toolchain, option):
    assert configure(tmp_path / "without", toolchain).returncode == 0, "the compiler alone does not configure"
    result = configure(tmp_path / "with", toolchain, f"-D{option}=ON")
    assert result.returncode != 0, f"{option} was taken"
    assert f"{option} needs GCC or Clang" in result.stderr


def compile_flags(build):
    """The flags Ninja compiles the program's source with."""
    rules = (build / "build.ninja").read_text().split("\nbuild ")
    (rule,) = (rule for rule in rules if rule.startswith("CMakeFiles/palindrome.dir/src/palindrome.cpp"))
    (flags,) = (line.split("=", 1)[1].split() for line in rule.splitlines() if line.strip().startswith("FLAGS ="))
    return flags


@configure_only
@pytest.mark.parametrize("config, runtime", [("Release", "-MT"), ("Debug", "-MTd")])
def test_visual_studio_links_its_runtime_into_the_program(tmp_path, config, runtime):
    """The static runtime (-MT) lets the .exe run with nothing beside it;
    the DLL one (-MD, CMake's default) would need Microsoft's runtime DLLs."""
    result = configure(tmp_path, VISUAL_STUDIO, f"-DCMAKE_BUILD_TYPE={config}")
    assert result.returncode == 0, result.stderr
    flags = compile_flags(tmp_path / "build")
    assert runtime in flags and not {"-MD", "-MDd", "/MD", "/MDd"} & set(flags), flags


@configure_only
def test_mac_download_has_the_name_the_docs_give(tmp_path):
    result = configure(tmp_path, pretend("Darwin", "AppleClang", "15.0"))
    assert result.returncode == 0, result.stderr
    build = tmp_path / "build"
    (name,) = re.findall(r'set\(CPACK_PACKAGE_FILE_NAME "([^"]*)"\)', (build / "CPackConfig.cmake").read_text())
    assert name == f"palindrome-{VERSION}-macOS"
    assert f"{name}.tar.gz" in (build / "LIESMICH").read_text(), "the learners' text names another"
    assert f"{name}.tar.gz" in (SOURCE_DIR / "README.md").read_text(), "the README names another"

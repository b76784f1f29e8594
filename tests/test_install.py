"""Installing puts the program and its texts where their users look, and
the downloads cpack makes hold the same, run once unpacked, run on the
systems their docs name and carry the licence and the notices that the
code of others in them asks for; the Debian package is clean by lintian's
measure and runs from where it installs."""

import re
import shutil
import subprocess
from pathlib import Path

import pytest

import target
from harness import P, SOURCE_DIR, run, session, skip_if


def files_below(top):
    return {path.relative_to(top).as_posix() for path in Path(top).rglob("*") if path.is_file()}


@pytest.fixture(params=["install", "download"])
def installed(request):
    """Where the program and its texts are: in a folder installed into, or
    in the download unpacked, below its top folder if it has one."""
    if request.param == "install":
        return request.getfixturevalue("prefix")
    return request.getfixturevalue("unpacked") / target.DOWNLOAD_TOP


def test_install_puts_each_file_in_its_place(prefix):
    assert files_below(prefix) == target.INSTALLED_FILES


def test_download_holds_the_install_below_its_top(unpacked):
    assert files_below(unpacked) == {target.DOWNLOAD_TOP + path for path in target.INSTALLED_FILES}


@skip_if(target.NO_RUN_HERE)
def test_program_runs(installed):
    assert run("0\nn\n\n", clock=None, program=installed / target.INSTALLED_PROGRAM) == session([P, 0], [""])


@skip_if(target.NO_PAGE)
def test_page_is_the_page_the_browsers_test(installed):
    assert (installed / target.INSTALLED_PROGRAM).read_bytes() == Path(target.PAGE).read_bytes()


@skip_if(target.NO_SYMBOL_TABLE)
def test_download_program_is_stripped(unpacked):
    assert target.stripped(unpacked / target.DOWNLOAD_TOP / target.INSTALLED_PROGRAM), "not stripped"


def test_download_carries_the_licence_and_the_notices(unpacked):
    # Word for word, in files of their own or in the page.
    def text(name):
        return (unpacked / target.DOWNLOAD_TOP / name).read_bytes().decode("utf-8").replace("\r\n", "\n")
    assert (SOURCE_DIR / "LICENSE").read_text(encoding="ascii") in text(target.INSTALLED_LICENCE)
    assert "Copyright (c) 2026 The palindrome authors" in text(target.INSTALLED_LICENCE)
    if target.NOTICES:
        assert Path(target.NOTICES).read_text(encoding="ascii").strip() in text(target.INSTALLED_NOTICES)
    else:
        assert target.INSTALLED_NOTICES is None


@skip_if(target.NO_STATIC_PROGRAM)
def test_linux_download_asks_for_nothing_but_a_kernel_the_docs_name(unpacked):
    program = unpacked / target.DOWNLOAD_TOP / target.INSTALLED_PROGRAM
    assert not target.asks_for_interpreter(program), "the program asks for a program interpreter"
    assert target.libraries_asked_for(program) == set()
    assert target.oldest_kernel(program) <= target.OLDEST_KERNEL[target.PROCESSOR]


@skip_if(target.NO_STATIC_PROGRAM or target.NO_EMPTY_ROOT)
def test_linux_download_runs_alone_in_an_empty_root(unpacked, tmp_path):
    # Nothing but the program: no loader, no library, no /dev or /proc.
    program = Path(shutil.copy(unpacked / target.DOWNLOAD_TOP / target.INSTALLED_PROGRAM, tmp_path))
    assert run("0\nn\n\n", clock=None, program=program, alone_in=tmp_path) == session([P, 0], [""])


@skip_if(target.NO_DLLS)
def test_windows_download_needs_nothing_beside_it(unpacked):
    dlls = target.libraries_asked_for(unpacked / target.DOWNLOAD_TOP / target.INSTALLED_PROGRAM)
    assert dlls <= target.DLLS_NEEDED, f"needs {dlls}"
    # Its texts open in Notepad as written: CR LF, and a text that is not
    # ASCII, the German one, marked as UTF-8.
    for name in target.INSTALLED_FILES - {target.INSTALLED_PROGRAM}:
        data = (unpacked / target.DOWNLOAD_TOP / name).read_bytes()
        assert data.count(b"\n") == data.count(b"\r\n") > 0, f"{name} does not have CR LF line ends"
        if not data.isascii():
            assert data.startswith(b"\xef\xbb\xbf"), f"{name} does not say it is UTF-8"
            data[3:].decode("utf-8")


def section_titles(text):
    """The titles of a plain text: each line underlined with dashes."""
    lines = text.splitlines()
    return {title for title, rule in zip(lines, lines[1:]) if rule and rule == "-" * len(title)}


@skip_if(target.NO_NOTICED_CODE)
def test_static_download_carries_the_notices_of_the_code_it_holds(unpacked):
    # The download's program is stripped; the build's own still names what it holds.
    symbols = target.symbols(target.DOWNLOAD_PROGRAM)
    assert "main" in symbols, "the built program has no symbols to tell what it holds"
    sections = section_titles((unpacked / target.DOWNLOAD_TOP / target.INSTALLED_NOTICES).read_text(encoding="ascii"))
    for what, symbol, section in target.NOTICED_CODE:
        if symbol in symbols:
            assert section in sections, f"the program holds {what} ({symbol}), but its notices lack it"


@pytest.fixture(scope="module")
def debian_package(packed):
    return packed.folder / target.DEBIAN_PACKAGE


@skip_if(target.NO_DEBIAN_PACKAGE or target.NO_RELEASE_BUILD)
def test_debian_package_is_clean_by_lintian(debian_package):
    verdict = subprocess.run(["lintian", "--fail-on", "error,warning", debian_package],
                             capture_output=True, text=True)
    assert verdict.returncode == 0 and not re.search(r"^[EW]: ", verdict.stdout, re.M), verdict.stdout


@skip_if(target.NO_DEBIAN_PACKAGE)
def test_debian_package_installs_its_files_and_the_program_runs_from_there(debian_package, tmp_path):
    subprocess.run(["dpkg-deb", "--extract", debian_package, tmp_path], check=True)
    assert files_below(tmp_path) == target.DEBIAN_FILES
    assert run("0\nn\n\n", clock=None, program=tmp_path / "usr/games/palindrome") == session([P, 0], [""])
    # What it needs, as Debian's tools found it, and the licence word for
    # word in the copyright file, a line indented, a blank line a dot.
    depends = subprocess.run(["dpkg-deb", "--field", debian_package, "Depends"], check=True,
                             capture_output=True, text=True).stdout
    # A cross build's names the machine's own libc6 with its architecture.
    assert re.search(r"\blibc6(:[a-z0-9]+)? \(>= [0-9.]+\)", depends), depends
    licence = (SOURCE_DIR / "LICENSE").read_text(encoding="ascii").split("\n\n", 2)[2].strip()
    copyright_file = (tmp_path / "usr/share/doc/palindrome/copyright").read_text(encoding="utf-8")
    assert "\n ".join(line or "." for line in licence.split("\n")) in copyright_file

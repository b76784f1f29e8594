"""Installing puts the program and its texts where their users look, and
the download cpack makes holds the same, runs once unpacked, runs on the
systems its docs name and carries the licence and the notices that the
code of others in it asks for."""

import re
import subprocess
from pathlib import Path

import pytest

import target
from harness import P, SOURCE_DIR, run, session, skip_if


def files_below(top):
    return {path.relative_to(top).as_posix() for path in Path(top).rglob("*") if path.is_file()}


def objdump(*args):
    return subprocess.run([target.OBJDUMP, *args], check=True, capture_output=True, text=True).stdout


@pytest.fixture(params=["install", "download"])
def installed(request):
    """Where the program and its texts are: in a folder installed into, or
    in the download unpacked, below its top folder if it has one."""
    if request.param == "install":
        return request.getfixturevalue("prefix")
    return request.getfixturevalue("unpacked") / target.DOWNLOAD_TOP


def test_install_puts_each_file_in_its_place(prefix):
    assert files_below(prefix) == target.INSTALLED_FILES


def test_download_holds_the_install_below_its_top_and_has_its_systems_name(packed, unpacked):
    assert packed.download.name == target.DOWNLOAD
    assert files_below(unpacked) == {target.DOWNLOAD_TOP + path for path in target.INSTALLED_FILES}


@skip_if(target.NO_RUN_HERE)
def test_program_runs(installed):
    assert run("0\nn\n\n", clock=None, program=installed / target.INSTALLED_PROGRAM) == session([P, 0], [""])


@skip_if(target.NO_PAGE)
def test_page_is_the_page_the_browsers_test(installed):
    assert (installed / target.INSTALLED_PROGRAM).read_bytes() == Path(target.PAGE).read_bytes()


@skip_if(target.NO_SYMBOL_TABLE)
def test_download_program_is_stripped(unpacked):
    # GNU objdump says so; LLVM's lists nothing.
    listed = objdump("--syms", unpacked / target.DOWNLOAD_TOP / target.INSTALLED_PROGRAM)
    assert listed.split("SYMBOL TABLE:", 1)[1].strip() in ("", "no symbols"), "not stripped"


def test_download_carries_the_licence(unpacked):
    # Word for word, in a file of its own or among the page's notices.
    text = (unpacked / target.DOWNLOAD_TOP / target.INSTALLED_LICENCE).read_bytes().decode("utf-8")
    assert (SOURCE_DIR / "LICENSE").read_text(encoding="ascii") in text.replace("\r\n", "\n")
    assert "Copyright (c) 2026 The palindrome authors" in text


def newest(prefix, symbols):
    """The newest of the versions with the given prefix that the symbols ask
    for, as a tuple of numbers."""
    versions = re.findall(r"\(" + prefix + r"_([0-9.]+)\)", symbols)
    return max(tuple(int(part) for part in version.split(".")) for version in versions)


@skip_if(target.NO_GLIBC)
def test_linux_download_runs_where_the_docs_say(unpacked):
    program = unpacked / target.DOWNLOAD_TOP / target.INSTALLED_PROGRAM
    needed = {line.split()[1] for line in objdump("-p", program).splitlines() if line.split()[:1] == ["NEEDED"]}
    if target.SANITIZED or "__gcov_" in objdump("--syms", target.PROGRAM) or not needed <= target.LIBRARIES_NEEDED:
        pytest.skip("a build with other runtimes than the release build's")
    symbols = objdump("-T", program)
    assert newest("GLIBC", symbols) <= target.GLIBC_NEEDED
    assert newest("GLIBCXX", symbols) <= target.GLIBCXX_NEEDED


@skip_if(target.NO_DLLS)
def test_windows_download_needs_nothing_beside_it(unpacked):
    headers = objdump("-p", unpacked / target.DOWNLOAD_TOP / target.INSTALLED_PROGRAM)
    dlls = {line.split(":", 1)[1].strip().lower() for line in headers.splitlines() if "DLL Name:" in line}
    assert dlls <= target.DLLS_NEEDED, f"needs {dlls}"
    # Its texts open in Notepad as written.
    for name in target.INSTALLED_FILES - {target.INSTALLED_PROGRAM}:
        data = (unpacked / target.DOWNLOAD_TOP / name).read_bytes()
        assert data.count(b"\n") == data.count(b"\r\n") > 0, f"{name} does not have CR LF line ends"


def section_titles(text):
    """The titles of a plain text: each line underlined with dashes."""
    lines = text.splitlines()
    return {title for title, rule in zip(lines, lines[1:]) if rule and rule == "-" * len(title)}


@skip_if(target.NO_NOTICED_CODE)
def test_windows_download_carries_the_notices_of_the_code_it_holds(unpacked):
    # The download's program is stripped; the build's own still names what it holds.
    table = objdump("--syms", target.PROGRAM)
    symbols = {line.split()[-1] for line in table.splitlines() if line.startswith("[")}
    assert "main" in symbols, "the built program has no symbols to tell what it holds"
    sections = section_titles((unpacked / target.DOWNLOAD_TOP / target.INSTALLED_NOTICES).read_text(encoding="ascii"))
    for what, symbol, section in target.NOTICED_CODE:
        if symbol in symbols:
            assert section in sections, f"the program holds {what} ({symbol}), but its notices lack it"

"""What the docs say of the build holds for it: the manual page renders and
names this version and the day of its sources, and the learners' text and
the README name this version's downloads and what they need."""

import shlex
import subprocess
import time

import target
from harness import SOURCE_DIR, entries, skip_if

README = (SOURCE_DIR / "README.md").read_text()

# The downloads of this version: Linux's archive, the zip (and the folder
# Windows unpacks it to), the Mac's archive and the page.
DOWNLOADS = [f"palindrome-{target.VERSION}-{name}" for name in ("Linux.tar.gz", "win64", "macOS.tar.gz")] + [
    f"palindrome-{target.VERSION}.html"]
GLIBC = "glibc " + ".".join(map(str, target.GLIBC_NEEDED))


@skip_if(target.NO_MANUAL_PAGE)
def test_manual_page_renders_without_a_warning(prefix):
    page = prefix / target.INSTALLED_MANUAL_PAGE
    result = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
    assert result.returncode == 0 and result.stderr == ""
    text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", page], capture_output=True, text=True).stdout
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"):
        assert f"\n{section}\n" in text
    assert "Moechtest du eine weitere Aufgabe versuchen?" in text


@skip_if(target.NO_MANUAL_PAGE)
def test_manual_page_names_this_version_and_the_day_of_its_sources(prefix, packed):
    """Its title line, from the project: this version, and the day the
    downloads carry, that of the last commit."""
    title = (prefix / target.INSTALLED_MANUAL_PAGE).read_text().splitlines()[0]
    (stamp,) = {entry.time for entry in entries(packed.download)}
    day = time.strftime("%Y-%m-%d", time.gmtime(stamp))
    assert shlex.split(title) == [".TH", "PALINDROME", "6", day, f"palindrome {target.VERSION}", "Games Manual"]


@skip_if(target.NO_LEARNERS_TEXT)
def test_learners_text_names_the_downloads_of_this_version(prefix):
    text = (prefix / target.INSTALLED_LEARNERS_TEXT).read_text()
    # And how to start the program in Linux's archive.
    for name in DOWNLOADS + [f"palindrome-{target.VERSION}-Linux/bin/palindrome"]:
        assert name in text, f"the learners' text does not name {name}"
    assert GLIBC in text, "the learners' text says another glibc"


def test_readme_names_the_downloads_of_this_version():
    for name in DOWNLOADS:
        assert name in README, f"the README does not name {name}"
    assert GLIBC in README, "the README says another glibc"

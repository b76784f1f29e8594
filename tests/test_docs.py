"""What the docs say holds: the README, the manual page and the learners'
text quote the program's texts and sessions as the program writes them,
name this version and its downloads, and the README names every suite and
every workflow there is; the manual page renders and names the day of its
sources."""

import json
import re
import shlex
import subprocess
import time
from pathlib import Path

import pytest

import target
from harness import (
    FAREWELL,
    LENGTH_PROMPT,
    REPEAT_QUESTION,
    RESULT_LABEL,
    TITLE,
    SOURCE_DIR,
    check_palindrome,
    entries,
    run,
    skip_if,
)

README = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
# The learners' text and the manual page as the build configured them.
LIESMICH = Path(target.BUILD_DIR) / "LIESMICH"
MANUAL_PAGE = Path(target.BUILD_DIR) / "palindrome.6"

# The session the docs show: the lengths 5 and 4, answered j and then n.
SAMPLE_INPUT = ["5\n", "j\n", "4\n", "n\n", "\n"]


@pytest.fixture(scope="module")
def screen():
    """What a terminal shows of the sample session as the program runs it:
    its output, each line typed echoed where the program asked for it."""
    output = run("".join(SAMPLE_INPUT))
    typed = iter(SAMPLE_INPUT)
    parts = re.split("(" + re.escape(LENGTH_PROMPT) + "|" + re.escape(REPEAT_QUESTION) + ")", output)
    return "".join(part + next(typed) if part in (LENGTH_PROMPT, REPEAT_QUESTION) else part for part in parts)


def masked(text):
    """A session with each palindrome's digits made #, which differ every
    run; checks that each is a palindrome."""
    def mask(found):
        digits = found.group(1)
        check_palindrome(digits, len(digits))
        return RESULT_LABEL.lstrip("\n") + "#" * len(digits)
    return re.sub(re.escape(RESULT_LABEL.lstrip("\n")) + "([0-9]*)", mask, text)


def squeezed(text):
    return " ".join(text.split())


def shown_blocks():
    """The docs' blocks that show the program's bytes: the README's text
    blocks, and the manual page's examples, tabs and all."""
    readme = re.findall(r"^```text\n(.*?)^```$", README, re.S | re.M)
    manual = re.findall(r"^\.EX\n(.*?)^\.EE$", MANUAL_PAGE.read_text(encoding="utf-8"), re.S | re.M) \
        if MANUAL_PAGE.is_file() else []
    return [("README", block) for block in readme] + [("the manual page", block) for block in manual]


def test_blocks_of_the_docs_show_what_the_program_writes(screen):
    blocks = shown_blocks()
    assert len(blocks) >= (1 if target.NO_MANUAL_PAGE else 5)
    for doc, block in blocks:
        assert masked(block.rstrip("\n")) in masked(screen), f"{doc} shows what the program does not write:\n{block}"


def quotes_of_the_program(text, screen):
    """The quotes in text that begin as a line of the program does: each
    double-quoted, and each first cell of a table row."""
    quotes = re.findall(r'"([^"\n]+)"', text) + re.findall(r"^\| ([^|]+?) \|", text, re.M)
    words = squeezed(screen).split()
    starts = {" ".join(words[at:at + 2]) for at in range(len(words))}
    return [quote for quote in quotes if " ".join(quote.split()[:2]) in starts]


@pytest.mark.parametrize("doc", ["README", "LIESMICH"])
def test_the_docs_quote_the_program_word_for_word(screen, doc):
    text = README if doc == "README" else LIESMICH.read_text(encoding="utf-8")
    quotes = quotes_of_the_program(text, screen)
    assert len(quotes) >= 3, f"{doc} quotes the program less than it did"
    for quote in quotes:
        assert squeezed(quote) in squeezed(screen), f"{doc} quotes {quote!r}, which the program does not write"


def page_buttons():
    """The labels of the page's buttons, as its markup has them."""
    html = (SOURCE_DIR / "web" / "page.html").read_text(encoding="utf-8")
    return re.findall(r"<button[^>]*>([^<]+)</button>", html)


@pytest.mark.parametrize("doc", ["README", "LIESMICH"])
def test_the_docs_name_the_pages_buttons(doc):
    # What the page says besides is held to the docs where the browser
    # suites make it say so.
    text = README if doc == "README" else LIESMICH.read_text(encoding="utf-8")
    buttons = page_buttons()
    assert len(buttons) >= 4
    for label in buttons:
        assert label in text, f"{doc} does not name the button {label!r}"


# Words of the learners' text in which ae, oe and ue are meant as written,
# and the letters it names so: every other word writes its umlauts.
AE_OE_UE_AS_WRITTEN = {"ae", "oe", "ue", "aktuellen", "bauen", "dauert", "neuer", "Quellen", "Quelltext"}


def test_the_learners_text_writes_german_with_its_umlauts():
    # The program's own texts keep their ae and oe, as the program writes
    # them; what the learners' text says itself has ä, ö, ü and ß.
    text = LIESMICH.read_text(encoding="utf-8")
    program = {word for line in (TITLE, LENGTH_PROMPT, RESULT_LABEL, REPEAT_QUESTION, FAREWELL)
               for word in re.findall(r"\w+", line)}
    written = {word for word in re.findall(r"\w+", text) if re.search(r"ae|oe|ue", word, re.I)}
    assert written - program - AE_OE_UE_AS_WRITTEN == set()
    assert all(letter in text for letter in "äöüÜß")


# The docs that name versions, and where each is.
DOCS = {"README": SOURCE_DIR / "README.md", "LIESMICH": LIESMICH, "the manual page": MANUAL_PAGE}


@pytest.mark.parametrize("doc", DOCS.keys())
def test_the_docs_name_this_version(doc):
    if not DOCS[doc].is_file():
        pytest.skip(f"this build has no {doc}")
    named = set(re.findall(r"palindrome[-_ ]v?([0-9]+\.[0-9]+\.[0-9]+)", DOCS[doc].read_text(encoding="utf-8")))
    assert named == {target.VERSION}, f"{doc} names the versions {named}"


def test_readme_names_this_builds_downloads():
    for name in [target.DOWNLOAD, target.DEBIAN_PACKAGE]:
        if name:
            assert name in README, f"the README does not name {name}"
    if not target.NO_STATIC_PROGRAM:
        oldest = "Linux {}.{}".format(*target.OLDEST_KERNEL[target.PROCESSOR])
        assert oldest in README, f"the README does not say the download runs from {oldest} on"


def test_learners_text_names_this_builds_download():
    text = LIESMICH.read_text(encoding="utf-8")
    # A zip or tar.gz by the folder it unpacks to, at least.
    assert re.sub(r"\.(tar\.gz|zip)$", "", target.DOWNLOAD) in text, "the learners' text does not name the download"


def test_readme_names_every_suite_and_every_workflow():
    suites = {path.name for path in (SOURCE_DIR / "tests").glob("test_*.py")}
    assert set(re.findall(r"`(test_\w+\.py)`", README)) == suites
    presets = json.loads((SOURCE_DIR / "CMakePresets.json").read_text())
    workflows = {preset["name"] for preset in presets["workflowPresets"]}
    listed = re.search(r"^## Run the tests\n(.*?)^## ", README, re.S | re.M).group(1)
    assert set(re.findall(r"^- `(\w+)`: ", listed, re.M)) == workflows


@skip_if(target.NO_MANUAL_PAGE)
def test_manual_page_renders_without_a_warning():
    result = subprocess.run(["groff", "-man", "-ww", "-z", MANUAL_PAGE], capture_output=True, text=True)
    assert result.returncode == 0 and result.stderr == ""
    text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", MANUAL_PAGE], capture_output=True, text=True).stdout
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"):
        assert f"\n{section}\n" in text


@skip_if(target.NO_MANUAL_PAGE)
def test_manual_page_names_the_day_of_its_sources(packed):
    """Its title line: this version, and the day the downloads carry, that
    of the last commit."""
    title = MANUAL_PAGE.read_text().splitlines()[0]
    (stamp,) = {entry.time for entry in entries(packed.download)}
    day = time.strftime("%Y-%m-%d", time.gmtime(stamp))
    assert shlex.split(title) == [".TH", "PALINDROME", "6", day, f"palindrome {target.VERSION}", "Games Manual"]

"""What the docs say holds: the README and the guides under doc/, the
manual page and the learners' text quote the program's texts and
sessions as the program writes them, name this version and its
downloads, and the developers' guide names every suite and every
workflow there is; the README shows both commands on its first screen,
every link of the Markdown docs leads to a file that is there; the manual
page renders and names the day of its sources."""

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

# The Markdown docs: the README, and a guide under doc/ for each of its
# readers, by their paths.
MARKDOWN = {path.relative_to(SOURCE_DIR).as_posix(): path.read_text(encoding="utf-8")
            for path in [SOURCE_DIR / "README.md", *sorted((SOURCE_DIR / "doc").glob("*.md"))]}
README = MARKDOWN["README.md"]
TEACHERS = MARKDOWN["doc/teachers.md"]
ADMINS = MARKDOWN["doc/admins.md"]
DEVELOPERS = MARKDOWN["doc/developers.md"]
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
    """The docs' blocks that show the program's bytes: the Markdown docs'
    text blocks, and the manual page's examples, tabs and all."""
    markdown = [(doc, block) for doc, text in MARKDOWN.items()
                for block in re.findall(r"^```text\n(.*?)^```$", text, re.S | re.M)]
    manual = re.findall(r"^\.EX\n(.*?)^\.EE$", MANUAL_PAGE.read_text(encoding="utf-8"), re.S | re.M) \
        if MANUAL_PAGE.is_file() else []
    return markdown + [("the manual page", block) for block in manual]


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


@pytest.mark.parametrize("doc", ["the Markdown docs", "LIESMICH"])
def test_the_docs_quote_the_program_word_for_word(screen, doc):
    text = "\n".join(MARKDOWN.values()) if doc == "the Markdown docs" else LIESMICH.read_text(encoding="utf-8")
    quotes = quotes_of_the_program(text, screen)
    assert len(quotes) >= 3, f"{doc} quotes the program less than it did"
    for quote in quotes:
        assert squeezed(quote) in squeezed(screen), f"{doc} quotes {quote!r}, which the program does not write"


def page_buttons():
    """The labels of the page's buttons, as its markup has them."""
    html = (SOURCE_DIR / "web" / "page.html").read_text(encoding="utf-8")
    return re.findall(r"<button[^>]*>([^<]+)</button>", html)


@pytest.mark.parametrize("doc", ["doc/teachers.md", "LIESMICH"])
def test_the_docs_name_the_pages_buttons(doc):
    # What the page says besides is held to the docs where the browser
    # suites make it say so.
    text = TEACHERS if doc == "doc/teachers.md" else LIESMICH.read_text(encoding="utf-8")
    buttons = page_buttons()
    assert len(buttons) >= 4
    for label in buttons:
        assert label in text, f"{doc} does not name the button {label!r}"


def test_the_teachers_guide_names_the_pages_breakpoint():
    # The one width from which the page shows a panel beside the console,
    # as its style has it.
    widths = set(re.findall(r"min-width: (\d+)px", (SOURCE_DIR / "web" / "page.css").read_text()))
    assert len(widths) == 1
    assert f"{widths.pop()} CSS pixels wide" in squeezed(TEACHERS)


# Words of the learners' text in which ae, oe and ue are meant as written,
# and the letters it names so: every other word writes its umlauts.
AE_OE_UE_AS_WRITTEN = {"ae", "oe", "ue", "aktuellen", "bauen", "dauert", "neue", "neuen", "neuer", "Quellen", "Quelltext"}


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
DOCS = {**{doc: SOURCE_DIR / doc for doc in MARKDOWN}, "LIESMICH": LIESMICH, "the manual page": MANUAL_PAGE}


@pytest.mark.parametrize("doc", DOCS.keys())
def test_the_docs_name_this_version(doc):
    if not DOCS[doc].is_file():
        pytest.skip(f"this build has no {doc}")
    named = set(re.findall(r"palindrome[-_ ]v?([0-9]+\.[0-9]+\.[0-9]+)", DOCS[doc].read_text(encoding="utf-8")))
    assert named == {target.VERSION}, f"{doc} names the versions {named}"


def test_readme_names_this_builds_downloads_and_the_admins_guide_what_they_need():
    for name in [target.DOWNLOAD, target.DEBIAN_PACKAGE]:
        if name:
            assert name in README, f"the README does not name {name}"
    if not target.NO_STATIC_PROGRAM:
        oldest = "Linux {}.{}".format(*target.OLDEST_KERNEL[target.PROCESSOR])
        assert oldest in ADMINS, f"the admins' guide does not say the download runs from {oldest} on"


def test_learners_text_names_this_builds_download():
    text = LIESMICH.read_text(encoding="utf-8")
    # A zip or tar.gz by the folder it unpacks to, at least.
    assert re.sub(r"\.(tar\.gz|zip)$", "", target.DOWNLOAD) in text, "the learners' text does not name the download"


def test_developers_guide_names_every_suite_and_every_workflow():
    suites = {path.name for path in (SOURCE_DIR / "tests").glob("test_*.py")}
    assert set(re.findall(r"`(test_\w+\.py)`", DEVELOPERS)) == suites
    presets = json.loads((SOURCE_DIR / "CMakePresets.json").read_text())
    workflows = {preset["name"] for preset in presets["workflowPresets"]}
    listed = re.search(r"^## The workflows\n(.*?)^## ", DEVELOPERS, re.S | re.M).group(1)
    assert set(re.findall(r"^- `(\w+)`: ", listed, re.M)) == workflows


def test_readme_shows_both_commands_on_its_first_screen():
    # Building and starting the program, and the command CI runs, which
    # runs every test.
    first_screen = "\n".join(README.splitlines()[:80])
    ci = (SOURCE_DIR / ".ci" / "run").read_text(encoding="utf-8").strip().splitlines()[-1]
    assert re.search(r"^cmake --preset release .*&& \./build/release/palindrome$", first_screen, re.M)
    assert f"```sh\n{ci}\n```" in first_screen, f"the README's first screen does not show {ci}"


def headings(markdown):
    """The anchors of a Markdown text's headings, as the forges make them."""
    return {re.sub(r"[^\w\- ]", "", title.strip().lower()).replace(" ", "-")
            for title in re.findall(r"^#+ (.*)$", markdown, re.M)}


@pytest.mark.parametrize("doc", MARKDOWN)
def test_every_link_leads_to_a_file_that_is_there(doc):
    # Links and pictures alike, and a heading there if one is named;
    # addresses of the web are left alone.
    for link in re.findall(r"\]\(([^)\s]+)\)", MARKDOWN[doc]):
        if re.match(r"[a-z]+:", link):
            continue
        path, _, anchor = link.partition("#")
        linked = (SOURCE_DIR / doc).parent / path if path else SOURCE_DIR / doc
        assert linked.is_file(), f"{doc} links to {link}, which is no file"
        if anchor:
            assert anchor in headings(linked.read_text(encoding="utf-8")), f"{doc} links to {link}, no heading"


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

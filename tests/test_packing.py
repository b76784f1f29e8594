"""Two packs of one commit are the same bytes, whoever packs them when and
where, and every entry of a download, and of the Debian package, carries
the time of the last commit."""

import os
import subprocess
import time

import pytest

import target
from harness import PACK_ENV, SOURCE_DIR, as_stored, entries, pack, skip_if

pytestmark = skip_if(target.NO_ARCHIVE)

# What a pack makes: the download and, where the build makes one, the
# Debian package.
PACKAGES = [target.DOWNLOAD] + ([target.DEBIAN_PACKAGE] if target.DEBIAN_PACKAGE else [])


@pytest.mark.parametrize("package", PACKAGES)
def test_two_packs_of_one_build_are_the_same_bytes(packed, tmp_path, package):
    """A second pack, in a later second, elsewhere, in a time zone fourteen
    hours east and under a stingy umask, gives the bytes of the first."""
    while int(time.time()) == int(packed.finished):
        time.sleep(0.05)
    again = pack(tmp_path, env=dict(PACK_ENV, TZ="Pacific/Kiritimati"), umask="077") / package
    first = packed.folder / package
    assert entries(again) == entries(first)
    assert again.read_bytes() == first.read_bytes(), "the archives differ beside their entries"


def head_commit_time():
    """The time of the last commit of the checkout the sources are, or None
    if they are none."""
    def git(*args):
        return subprocess.run(["git", "-C", SOURCE_DIR, *args], capture_output=True, text=True)
    try:
        top = git("rev-parse", "--show-toplevel")
    except FileNotFoundError:
        return None
    if top.returncode != 0 or os.path.realpath(top.stdout.strip()) != str(SOURCE_DIR):
        return None
    return int(git("log", "-1", "--format=%ct").stdout)


@pytest.mark.skipif("SOURCE_DATE_EPOCH" in os.environ, reason="the build may carry the time given instead")
@pytest.mark.parametrize("package", PACKAGES)
def test_every_entry_carries_the_time_of_the_last_commit(packed, package):
    stamp = head_commit_time()
    if stamp is None:
        pytest.skip("the sources are no git checkout")
    archive = packed.folder / package
    stamps = {entry.time for entry in entries(archive)}
    assert stamps == {as_stored(archive, stamp)}, (
        f"the entries carry {sorted(time.ctime(stamp) for stamp in stamps)}, not {time.ctime(stamp)}"
        " (a build configured before the last commit is configured anew by a build)")

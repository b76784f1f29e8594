"""Two packs of one commit are the same bytes, whoever packs them when and
where, and every entry of a download carries the time of the last commit."""

import os
import subprocess
import time

import pytest

import target
from harness import PACK_ENV, SOURCE_DIR, as_stored, entries, pack, skip_if

pytestmark = skip_if(target.NO_ARCHIVE)


def test_two_packs_of_one_build_are_the_same_bytes(packed, tmp_path):
    """A second pack, in a later second, elsewhere, in a time zone fourteen
    hours east and under a stingy umask, gives the bytes of the first."""
    while int(time.time()) == int(packed.finished):
        time.sleep(0.05)
    again = pack(tmp_path, env=dict(PACK_ENV, TZ="Pacific/Kiritimati"), umask="077")
    assert entries(again) == entries(packed.download)
    assert again.read_bytes() == packed.download.read_bytes(), "the archives differ beside their entries"


def commit_times():
    """The commit times of the checkout the sources are, or None if they
    are none."""
    def git(*args):
        return subprocess.run(["git", "-C", SOURCE_DIR, *args], capture_output=True, text=True)
    try:
        top = git("rev-parse", "--show-toplevel")
    except FileNotFoundError:
        return None
    if top.returncode != 0 or os.path.realpath(top.stdout.strip()) != str(SOURCE_DIR):
        return None
    return {int(stamp) for stamp in git("log", "--format=%ct").stdout.split()}


@pytest.mark.skipif("SOURCE_DATE_EPOCH" in os.environ, reason="the build may carry the time given instead")
def test_download_carries_the_time_of_a_commit(packed):
    """Every entry carries the time of the last commit when the build was
    configured: one time, and that of a commit (one may have come since)."""
    times = commit_times()
    if times is None:
        pytest.skip("the sources are no git checkout")
    stamps = {entry.time for entry in entries(packed.download)}
    assert len(stamps) == 1, f"the entries carry {len(stamps)} times"
    assert stamps <= {as_stored(packed.download, stamp) for stamp in times}, \
        f"{time.ctime(min(stamps))} is the time of no commit"

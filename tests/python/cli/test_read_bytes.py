"""The command's read of a file's bytes: whole, within the limit, whatever the size the system
reports, and refused as before when its folder's listing already showed a regular file."""

import os
import pathlib

import pytest

from tavlon._reading import Refused, TooLarge, read_bytes

LIMIT = 1000


@pytest.mark.parametrize("listed_regular", [False, True])
@pytest.mark.parametrize("size", [0, 1, 37, LIMIT - 1, LIMIT])
def test_a_file_within_the_limit_is_read_whole(tmp_path, size, listed_regular):
    data = bytes(range(256)) * (size // 256 + 1)
    path = tmp_path / "game.csa"
    path.write_bytes(data[:size])
    assert read_bytes(path, LIMIT, listed_regular=listed_regular) == data[:size]


@pytest.mark.parametrize("listed_regular", [False, True])
@pytest.mark.parametrize("size", [LIMIT + 1, 3 * LIMIT])
def test_a_file_beyond_the_limit_is_refused(tmp_path, size, listed_regular):
    path = tmp_path / "game.csa"
    path.write_bytes(b"x" * size)
    with pytest.raises(TooLarge, match=f"larger than the limit of {LIMIT} bytes"):
        read_bytes(path, LIMIT, listed_regular=listed_regular)


# Files the system reports as 0 bytes long that hold more: the size is no bound on the read.
REPORTED_EMPTY = [path for path in ("/proc/version", "/proc/filesystems") if os.path.exists(path)]


@pytest.mark.parametrize("path", REPORTED_EMPTY)
def test_a_file_longer_than_its_reported_size_is_read_whole(path):
    assert os.stat(path).st_size == 0
    assert read_bytes(path, 1 << 20) == pathlib.Path(path).read_bytes()


@pytest.mark.parametrize("listed_regular", [False, True])
def test_what_is_no_regular_file_is_refused_listed_or_not(tmp_path, listed_regular):
    os.mkfifo(tmp_path / "pipe.csa")
    (tmp_path / "folder.csa").mkdir()
    for name in ("pipe.csa", "folder.csa"):
        with pytest.raises(Refused, match="not a regular file"):
            read_bytes(tmp_path / name, LIMIT, listed_regular=listed_regular)

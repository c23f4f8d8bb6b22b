"""Outputs' temporary files: a name that fits beside any legal output name, and the leftovers of
killed writers removed by the next run, only theirs."""

import os
import signal
import subprocess
import sys

import pytest

from tavlon._files.pending import OutputError, Pending
from tavlon._formats import record_format

from cli_helpers import environment, run
from fault_helpers import RUN_TIMEOUT, games, temporaries

# Output names of 241 bytes and more, the longest a name may be (255 bytes here), in one-byte and
# three-byte UTF-8 characters.
LONG_NAMES = {
    "241 bytes": "r" * 237 + ".bin",
    "255 bytes": "r" * 251 + ".bin",
    "80 kanji": "棋譜" * 40 + ".hcpe",
    "85 kanji": "棋" * 85,
    "cut in a character": "ab" + "棋" * 84 + "c",
}


@pytest.mark.parametrize("name", LONG_NAMES.values(), ids=LONG_NAMES.keys())
def test_a_temporary_name_fits_beside_any_legal_output_name(tmp_path, capsys, name):
    assert os.pathconf(tmp_path, "PC_NAME_MAX") == len(os.fsencode("r" * 251 + ".bin"))
    file = Pending(str(tmp_path / name))
    try:
        [temporary] = (os.fsencode(path.name) for path in temporaries(tmp_path))
        assert len(temporary) <= 255
        text = temporary.decode("utf-8")  # cut between characters
        assert text.startswith(".") and record_format(text) is None
        assert temporary.startswith(b"." + os.fsencode(name)[:60])
    finally:
        file.discard()
    games(tmp_path / "games", 1)
    assert run(["hcpe", tmp_path / "games", "-o", tmp_path / name], capsys) == (
        0, ["1 file read, 0 failed, 0 skipped, 9 rows written"])
    assert sorted(os.listdir(tmp_path)) == sorted(["games", name])


def test_a_name_too_long_for_the_file_system_fails_before_any_work(tmp_path, capsys):
    name = "棋" * 85 + "r"
    with pytest.raises(OutputError, match="File name too long"):
        Pending(str(tmp_path / name))
    assert run(["book", games(tmp_path / "games", 1), "-o", tmp_path / name], capsys) == (
        1, [f"tavlon: cannot write {tmp_path / name}: File name too long"])
    assert os.listdir(tmp_path) == ["games"]


# The writer's own refusal, which the match's outputs meet without the command line's check: in a
# child process, so that an open that waits fails the test at the timeout instead of hanging it.
MAKE_PENDING = """
import sys
from tavlon._files.pending import OutputError, Pending
try:
    Pending(sys.argv[1]).discard()
except OutputError as failure:
    print(failure)
"""


@pytest.mark.parametrize("name", ["fifo", "null"])
def test_the_writer_refuses_what_is_not_a_regular_file_without_opening_it(tmp_path, name):
    os.mkfifo(tmp_path / "fifo")
    (tmp_path / "null").symlink_to(os.devnull)
    done = subprocess.run([sys.executable, "-c", MAKE_PENDING, tmp_path / name], env=environment(),
                          capture_output=True, text=True, timeout=RUN_TIMEOUT)
    assert (done.stdout, done.stderr) == (f"cannot write {tmp_path / name}: not a regular file\n", "")
    assert sorted(os.listdir(tmp_path)) == ["fifo", "null"]


# A writer of each path given, killed by SIGKILL once its files are made.
KILLED_WRITER = """
import os, sys
from tavlon._files.pending import Pending
files = [Pending(path) for path in sys.argv[1:]]
print(flush=True)
os.kill(os.getpid(), 9)
"""


def test_convert_removes_what_killed_writers_left_in_the_folders_it_writes(tmp_path, capsys):
    out = tmp_path / "out"
    (out / "2024").mkdir(parents=True)
    left = [out / "0000.kif", out / "2024" / "0000.kif", out / "elsewhere.kif"]
    done = subprocess.run([sys.executable, "-c", KILLED_WRITER, *map(str, left)], env=environment(),
                          capture_output=True, timeout=RUN_TIMEOUT)
    assert done.returncode == -signal.SIGKILL, done.stderr
    assert len(temporaries(out)) == 3
    before = set(temporaries(out))
    live = Pending(str(out / "2024" / "0001.kif"))
    [kept] = set(temporaries(out)) - before
    try:
        games(tmp_path / "games" / "2024", 1)
        games(tmp_path / "games", 1)
        assert run(["convert", tmp_path / "games", "--to", "kif", "-o", out], capsys) == (
            0, ["2 files read, 0 failed, 0 skipped, 2 files written"])
        # Every file the killed writer left where the run wrote, and only what a live writer holds.
        assert temporaries(out) == [kept]
    finally:
        live.discard()


# An output that is a link: to the run's earlier output elsewhere, to a file not made yet.
LINKED = {"earlier output": b"earlier", "not made yet": None}


@pytest.mark.parametrize("command", ["hcpe", "psv", "book"])
@pytest.mark.parametrize("earlier", LINKED.values(), ids=LINKED.keys())
def test_an_output_that_is_a_link_is_written_through(tmp_path, capsys, command, earlier):
    """The file the link leads to gets the output, as the path itself would; the link stays."""
    folder = games(tmp_path / "games", 3)
    assert run([command, folder, "-o", tmp_path / "direct"], capsys)[0] == 0
    (tmp_path / "real").mkdir()
    if earlier is not None:
        (tmp_path / "real" / "out").write_bytes(earlier)
    (tmp_path / "link").symlink_to(tmp_path / "real" / "out")
    assert run([command, folder, "-o", tmp_path / "link"], capsys)[0] == 0
    assert (tmp_path / "link").is_symlink()
    assert (tmp_path / "real" / "out").read_bytes() == (tmp_path / "direct").read_bytes()
    assert temporaries(tmp_path) == []


def test_standard_output_named_as_the_output_gets_the_rows(tmp_path, capsys):
    """`-o /dev/stdout > rows.hcpe`: the rows reach the file standard output is, and the link
    that led there (as /dev/stdout is, for the whole machine) is not replaced."""
    folder = games(tmp_path / "games", 3)
    assert run(["hcpe", folder, "-o", tmp_path / "direct"], capsys)[0] == 0
    (tmp_path / "dev").mkdir()
    (tmp_path / "dev" / "stdout").symlink_to("/proc/self/fd/1")
    with open(tmp_path / "rows.hcpe", "wb") as stdout:
        done = subprocess.run([sys.executable, "-m", "tavlon", "hcpe", str(folder), "-o", str(tmp_path / "dev" / "stdout")],
                              env=environment(), stdout=stdout, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
    assert done.returncode == 0, done.stderr
    assert os.readlink(tmp_path / "dev" / "stdout") == "/proc/self/fd/1"
    assert (tmp_path / "rows.hcpe").read_bytes() == (tmp_path / "direct").read_bytes()

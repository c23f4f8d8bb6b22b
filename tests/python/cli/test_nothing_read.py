"""A run that reads no file writes nothing: an earlier output stays as it was and nothing is made.
One that reads a file, even if a filter then skips it, writes its output as usual."""

import pytest
from _tavlon import Record

from cli_helpers import csa_game, run

ILLEGAL_CSA = "V2.2\nPI\n+\n+7776FU\n-3334FU\n+7776FU\n%TORYO\n"
WRITTEN = {"hcpe": "0 rows", "psv": "0 rows", "book": "0 moves of 0 positions", "convert": "0 files"}


def tree(folder):
    """Every file and folder under `folder` by its relative path, a file with its bytes."""
    return {path.relative_to(folder).as_posix(): None if path.is_dir() else path.read_bytes()
            for path in folder.rglob("*")}


def illegal_message():
    with pytest.raises(ValueError) as refused:
        Record.from_csa_str(ILLEGAL_CSA)
    return str(refused.value)


def inputs_of(kind, tmp_path):
    """The paths of a run that reads nothing, and the lines it tells before its summary."""
    if kind == "missing":
        return [tmp_path / "gone.kif"], [f"{tmp_path / 'gone.kif'}: No such file or directory"]
    folder = tmp_path / "games"
    folder.mkdir()
    if kind == "empty folder":
        return [folder], ["tavlon: no record file found; nothing written"]
    for name in ("a.csa", "b.csa"):
        (folder / name).write_text(ILLEGAL_CSA)
    return [folder], [f"{folder / name}: {illegal_message()}" for name in ("a.csa", "b.csa")]


def output_of(command, tmp_path, earlier):
    """The output path, with an earlier output in its place when asked: a convert folder is given
    below one that does not exist yet, which no run that reads nothing may make either."""
    if command != "convert":
        if earlier:
            (tmp_path / "out.bin").write_bytes(b"earlier")
        return tmp_path / "out.bin", []
    if earlier:
        (tmp_path / "out").mkdir()
        (tmp_path / "out" / "old.kif").write_bytes(b"earlier")
        return tmp_path / "out", ["--to", "kif"]
    return tmp_path / "out" / "deeper", ["--to", "kif"]


@pytest.mark.parametrize("earlier", [True, False], ids=["earlier output", "no output"])
@pytest.mark.parametrize("kind", ["missing", "failing files", "empty folder"])
@pytest.mark.parametrize("command", ["hcpe", "psv", "book", "convert"])
def test_a_run_that_reads_nothing_writes_nothing(tmp_path, capsys, command, kind, earlier):
    paths, told = inputs_of(kind, tmp_path)
    out, options = output_of(command, tmp_path, earlier)
    before = tree(tmp_path)
    status, err = run([command, *paths, *options, "-o", out, "--jobs", 1], capsys)
    failed = len(told) if kind != "empty folder" else 0
    assert (status, err) == (1, told + [f"0 files read, {failed} failed, 0 skipped, {WRITTEN[command]} written"])
    assert tree(tmp_path) == before


@pytest.mark.parametrize("command", ["hcpe", "psv"])
def test_a_file_a_filter_skips_was_read_and_the_output_is_written(tmp_path, capsys, command):
    (tmp_path / "game.csa").write_text(csa_game(3, "%TORYO"))
    (tmp_path / "out.bin").write_bytes(b"earlier")
    status, err = run([command, tmp_path / "game.csa", "-o", tmp_path / "out.bin", "--min-moves", "9"], capsys)
    assert (status, err) == (0, ["  1 skipped: fewer moves than --min-moves", "1 file read, 0 failed, 1 skipped, 0 rows written"])
    assert (tmp_path / "out.bin").read_bytes() == b""

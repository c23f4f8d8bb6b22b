"""Usage errors exit with 2, an output that cannot be written with 1, and neither with a traceback."""

import errno
import os

import pytest

from cli_helpers import FIXTURES, run

GAME = FIXTURES / "csa" / "floodgate.csa"


@pytest.mark.parametrize(("argv", "message"), [
    ([], "the following arguments are required: COMMAND"),
    (["frobnicate", GAME], "argument COMMAND: invalid choice: 'frobnicate'"),
    (["hcpe", GAME], "the following arguments are required: -o/--output"),
    (["hcpe", "-o", "OUT"], "the following arguments are required: PATH"),
    (["convert", GAME, "-o", "OUT"], "the following arguments are required: --to"),
    (["convert", GAME, "--to", "bod", "-o", "OUT"], "argument --to: invalid choice: 'bod'"),
    (["psv", GAME, "-o", "OUT", "--jobs", "0"], "argument --jobs/-j: invalid number of jobs value: '0'"),
    (["book", GAME, "-o", "OUT", "--encoding", "klingon"], "argument --encoding: invalid encoding value: 'klingon'"),
    (["book", GAME, "-o", "OUT", "--max-ply", "-1"], "argument --max-ply: invalid count value: '-1'"),
    (["hcpe", GAME, "-o", "OUT", "--min-moves", "x"], "argument --min-moves: invalid count value: 'x'"),
    (["psv", GAME, "-o", "OUT", "--min-rating", "high"], "argument --min-rating: invalid rating value: 'high'"),
    (["psv", GAME, "-o", "OUT", "--min-rating", "nan"], "argument --min-rating: invalid rating value: 'nan'"),
    (["hcpe", GAME, "-o", "OUT", "--min-rating", "inf"], "argument --min-rating: invalid rating value: 'inf'"),
    (["hcpe", GAME, "-o", "OUT", "--min-rating=-5"], "argument --min-rating: invalid rating value: '-5'"),
    (["book", GAME, "-o", "OUT", "--min-moves", "3"], "unrecognized arguments: --min-moves 3"),
])
def test_usage_error(tmp_path, capsys, monkeypatch, argv, message):
    monkeypatch.chdir(tmp_path)
    status, err = run(argv, capsys)
    assert status == 2
    assert err[0].startswith("usage: tavlon")
    assert "error: " + message in err[-1]
    assert not (tmp_path / "OUT").exists()


@pytest.mark.parametrize(("command", "output", "reason"), [
    ("hcpe", "missing/out.hcpe", "No such file or directory"),
    ("psv", ".", "Is a directory"),
    ("book", ".", "Is a directory"),
    ("convert", "game.csa", "File exists"),
])
def test_output_cannot_be_written(tmp_path, capsys, monkeypatch, command, output, reason):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "game.csa").write_bytes(GAME.read_bytes())
    options = ["--to", "kif"] if command == "convert" else []
    status, err = run([command, GAME, *options, "-o", output], capsys)
    assert (status, err) == (1, [f"tavlon: cannot write {output}: {reason}"])


def refusing_files_in(folder, code):
    """os.open as a folder that takes no file makes it fail: every file made in `folder`, with or
    without a name, refused with `code` (which root, for whom permission bits do not count, meets
    on a read-only or immutable folder)."""
    real_open = os.open
    made = os.O_CREAT | os.O_TMPFILE

    def open_(path, flags, *args, **options):
        name = os.path.abspath(os.fsdecode(path))
        if flags & made and str(folder) in (name, os.path.dirname(name)):
            raise OSError(code, os.strerror(code), name)
        return real_open(path, flags, *args, **options)

    return open_


@pytest.mark.parametrize("code", [errno.EROFS, errno.EACCES, errno.EPERM])
@pytest.mark.parametrize(("command", "output"), [
    ("hcpe", "ro/out.hcpe"),
    ("psv", "ro/out.psv"),
    ("book", "ro/out.book"),
    ("convert", "ro"),
    ("convert", "ro/new/deeper"),
])
def test_an_output_folder_that_takes_no_file_is_one_line_before_any_work(tmp_path, capsys, monkeypatch, command,
                                                                        output, code):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "ro").mkdir()
    monkeypatch.setattr(os, "open", refusing_files_in(tmp_path / "ro", code))
    options = ["--to", "kif"] if command == "convert" else []
    status, err = run([command, GAME, GAME, *options, "-o", output, "--jobs", 1], capsys)
    assert (status, err) == (1, [f"tavlon: cannot write {output}: {os.strerror(code)}"])
    assert os.listdir(tmp_path / "ro") == []

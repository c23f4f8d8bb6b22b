"""A game's record file appears whole or not at all: a write that fails part-way keeps the earlier
file of that name and leaves no temporary file beside it."""

import os

import pytest

from _tavlon import Record

from tavlon._files.pending import OutputError
from tavlon.usi.match.records import write_record

GAME = Record.from_usi_position("startpos moves 7g7f 3c3d 2g2f 8c8d")


@pytest.mark.parametrize("record_format", ["kif", "csa", "jkf"])
def test_a_failed_write_keeps_the_earlier_file(tmp_path, monkeypatch, record_format):
    path = tmp_path / f"0001-A-B.{record_format}"
    path.write_bytes(b"earlier")
    real_write = os.write

    def write_some_then_fail(descriptor, data):
        real_write(descriptor, bytes(data)[:10])
        raise OSError(28, "No space left on device")

    monkeypatch.setattr(os, "write", write_some_then_fail)
    with pytest.raises(OutputError, match=f"^cannot write {path}: No space left on device$"):
        write_record(GAME, str(path), record_format)
    monkeypatch.undo()
    assert path.read_bytes() == b"earlier"
    assert sorted(p.name for p in tmp_path.iterdir()) == [path.name]


def test_a_record_is_written_whole(tmp_path):
    path = tmp_path / "0001-A-B.kif"
    write_record(GAME, str(path), "kif")
    read = Record.from_kif_str(path.read_text(encoding="utf-8"))
    assert [entry.move.to_usi() for entry in read.moves] == ["7g7f", "3c3d", "2g2f", "8c8d"]
    assert sorted(p.name for p in tmp_path.iterdir()) == [path.name]

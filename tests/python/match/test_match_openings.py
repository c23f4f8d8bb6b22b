"""Openings read from lines of each kind and from record files, and their order."""

import os

import pytest

from _tavlon import Record

from tavlon.usi.match.openings import START, Opening, opening_order, read_openings

START_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
OTHER_SFEN = "4k4/9/9/9/9/9/9/9/4K4 b G 1"


def test_the_start_position():
    assert START == Opening(START_SFEN, (), "startpos")
    assert START.position_command() == f"sfen {START_SFEN}"


def test_lines_of_each_kind(tmp_path):
    path = tmp_path / "openings.txt"
    path.write_text("\n".join([
        "# a comment, then a blank line",
        "",
        OTHER_SFEN,
        "position startpos moves 7g7f 3c3d",
        "startpos moves 2g2f",
        f"position sfen {OTHER_SFEN} moves G*5h 5a4a",
        f"sfen {OTHER_SFEN}",
    ]) + "\n", encoding="utf-8")
    found = read_openings(str(path))
    assert [(o.sfen, o.moves) for o in found] == [
        (OTHER_SFEN, ()), (START_SFEN, ("7g7f", "3c3d")), (START_SFEN, ("2g2f",)),
        (OTHER_SFEN, ("G*5h", "5a4a")), (OTHER_SFEN, ()),
    ]
    assert [o.source for o in found] == [f"{path}:{n}" for n in (3, 4, 5, 6, 7)]
    assert [o.moves for o in read_openings(str(path), plies=1)][1:4] == [("7g7f",), ("2g2f",), ("G*5h",)]
    assert found[3].position_command() == f"sfen {OTHER_SFEN} moves G*5h 5a4a"


@pytest.mark.parametrize("line, message", [
    ("startpos moves 7g7f 7g7f", "invalid move value '7g7f'"),
    ("lnsgkgsnl/9 b - 1", "invalid SFEN token"),
    ("4k4/9/9/9/9/P8/P8/9/4K4 b - 1", "Black has double pawn on file"),
])
def test_a_bad_line_is_named(tmp_path, line, message):
    path = tmp_path / "openings.txt"
    path.write_text("startpos\n" + line + "\n", encoding="utf-8")
    with pytest.raises(ValueError, match=f"^{path}:2: .*{message}"):
        read_openings(str(path))


@pytest.mark.parametrize("make", ["fifo", "device"])
def test_a_path_that_is_no_file_is_refused_without_blocking(tmp_path, make):
    path = tmp_path / "openings.txt"
    if make == "fifo":
        os.mkfifo(path)
    else:
        path = "/dev/zero"
    with pytest.raises(ValueError, match=f"^{path}: not a regular file"):
        read_openings(str(path))


def test_record_files(tmp_path):
    folder = tmp_path / "games"
    (folder / "deeper").mkdir(parents=True)
    moves = "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 2e2d 2c2d 2h2d P*2c 2d2f 3a4b".split()
    long = Record.from_usi_position("startpos moves " + " ".join(moves * 1))
    (folder / "a.kif").write_text(long.to_kif(), encoding="utf-8")
    short = Record.from_usi_position(f"sfen {OTHER_SFEN} moves G*5h")
    (folder / "deeper" / "b.csa").write_text(short.to_csa(), encoding="utf-8")
    (folder / "notes.txt").write_text("not a record", encoding="utf-8")
    found = read_openings(str(folder), plies=4)
    assert [(o.sfen, o.moves) for o in found] == [(START_SFEN, tuple(moves[:4])), (OTHER_SFEN, ("G*5h",))]
    assert read_openings(str(folder))[0].moves == tuple(moves)  # fewer than 24 moves: all of them
    assert read_openings(str(folder / "a.kif"), plies=2)[0].moves == tuple(moves[:2])


def test_order_is_kept_or_shuffled_by_seed():
    openings = [Opening(START_SFEN, (move,)) for move in ("7g7f", "2g2f", "5g5f", "1g1f", "9g9f", "3g3f")]
    assert opening_order(openings) == openings
    shuffled = opening_order(openings, seed=7)
    assert shuffled == opening_order(openings, seed=7)
    assert sorted(shuffled, key=openings.index) == openings and shuffled != openings

"""tavlon book: one entry per position and move, the number of games that played it as its depth,
a position's moves most played first, --min-count."""

import pytest
from _tavlon import Board, Record, StaticBook, book_key_from_position

from cli_helpers import library_book, run

GAMES = [
    "7g7f 3c3d 2g2f",
    "7g7f 3c3d 6g6f",
    "7g7f 8c8d",
    "2g2f 8c8d",
    # The start position again after four moves: the game counts once for 5i5h there.
    "5i5h 5a5b 5h5i 5b5a 5i5h",
]


def moves_of(book, usi_moves):
    """The book's moves at the position after the moves, as (USI, score, depth); None when absent."""
    board = Board()
    for move in usi_moves:
        board.push_usi(move)
    entry = book.get(book_key_from_position(board))
    return None if entry is None else [(str(move), move.score, move.depth) for move in entry.moves]


@pytest.mark.parametrize(("min_count", "start", "after_7g7f", "positions"), [
    (1, [("7g7f", 0, 3), ("2g2f", 0, 1), ("5i5h", 0, 1)], [("3c3d", 0, 2), ("8c8d", 0, 1)], 7),
    (2, [("7g7f", 0, 3)], [("3c3d", 0, 2)], 2),
    (4, None, None, 0),
])
@pytest.mark.parametrize("jobs", [1, 2])
def test_the_moves_of_a_position_are_counted_and_ordered(tmp_path, capsys, jobs, min_count, start, after_7g7f,
                                                          positions):
    records = [Record.from_usi_position("startpos moves " + game) for game in GAMES]
    for number, record in enumerate(records):
        (tmp_path / f"{number}.csa").write_text(record.to_csa())
    out = tmp_path / "opening.book"
    status, err = run(["book", tmp_path, "-o", out, "--min-count", min_count, "--jobs", jobs], capsys)
    assert (status, err) == (0, [f"5 files read, 0 failed, 0 skipped, 15 moves of {positions} positions written"])
    book = StaticBook.from_file(str(out))
    assert len(book) == positions
    assert moves_of(book, []) == start
    assert moves_of(book, ["7g7f"]) == after_7g7f
    assert out.read_bytes() == library_book(records, min_count=min_count)

"""The games of `tavlon match` as training rows: `tavlon psv` over them gives each game's rows for
the moves its engines searched, the opening's moves, which carry no evaluation, left out."""

import pathlib

from engine_helpers import engine_env
from match_helpers import engine_words

from _tavlon import Board, Color

import tavlon
from tavlon.cli import main

OPENINGS = [("7g7f", "3c3d"), ("2g2f", "8c8d", "2f2e")]


def side_to_move_score(value, turn):
    return max(-32767, min(32767, value if turn == Color.BLACK else -value))


def searched_rows(record, opening):
    """The game's rows written one by one with Board.to_psv over a replay, for the moves after its
    opening, each with the engine's score for the side to move."""
    board = Board(record.init_position_sfen)
    rows = b""
    for ply, entry in enumerate(record.moves):
        if ply >= len(opening):
            score = side_to_move_score(entry.engine_info.eval, board.turn)
            rows += board.to_psv(entry.move, score=score, game_result=record.result)
        board.push_move(entry.move)
    return rows


def test_every_game_of_a_match_with_openings_gives_the_rows_of_its_searched_moves(tmp_path, capsys, monkeypatch):
    monkeypatch.setenv("PYTHONPATH", engine_env()["PYTHONPATH"])
    book = tmp_path / "book.txt"
    book.write_text("".join(f"startpos moves {' '.join(moves)}\n" for moves in OPENINGS), encoding="utf-8")
    games = tmp_path / "games"
    assert main(["match", *engine_words("--seed", "1", name="A"), *engine_words("--seed", "2", name="B"),
                 "--games", "4", "--openings", str(book), "--max-plies", "24", "--out", str(games), "--quiet"]) == 0
    capsys.readouterr()
    out = tmp_path / "games.psv"
    status = main(["psv", str(games), "-o", str(out), "--jobs", "1"])
    err = capsys.readouterr().err.splitlines()

    expected = b""
    paths = sorted(pathlib.Path(games).iterdir())
    for path in paths:
        record = tavlon.read_record(path)
        played = tuple(entry.move.to_usi() for entry in record.moves)
        opening = next(moves for moves in OPENINGS if played[:len(moves)] == moves)
        # The opening's moves carry no evaluation, the engines' moves one each.
        assert [entry.engine_info is not None and entry.engine_info.eval is not None
                for entry in record.moves] == [ply >= len(opening) for ply in range(len(played))], path
        rows = searched_rows(record, opening)
        assert rows and tavlon.rows.psv(record) == rows and tavlon.rows.psv_skip(record) is None, path
        expected += rows
    assert (status, err) == (0, [f"{len(paths)} files read, 0 failed, 0 skipped, {len(expected) // 40} rows written"])
    assert len(paths) == 4 and out.read_bytes() == expected

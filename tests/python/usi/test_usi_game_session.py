"""A game's frame as a GUI sends it: `ready` asks `isready` whenever it is called, `game_over`
tells the result and makes the next search begin a new game."""

import pytest

from tavlon import Board
from tavlon.usi import EngineError, EngineTimeout, Limit

from engine_helpers import open_test_engine

DEPTH = Limit(depth=1)


def framing(lines):
    return [line.split(" ", 1)[0] if not line.startswith("gameover") else line for line in lines
            if not line.startswith(("position", "setoption"))]


def test_a_game_is_framed_by_isready_and_gameover(sent):
    with open_test_engine() as engine:
        board = Board()
        engine.ready()
        engine.play(board, DEPTH)
        engine.game_over("lose")
        engine.play(board, DEPTH)
        engine.game_over("draw")
        engine.ready()
        engine.new_game()
    assert framing(sent()) == ["usi", "isready", "isready", "usinewgame", "go", "gameover lose",
                               "isready", "usinewgame", "go", "gameover draw", "isready", "usinewgame", "quit"]


def test_a_result_that_is_no_gameover_word_is_refused(sent):
    with open_test_engine() as engine:
        with pytest.raises(ValueError, match="result must be 'win', 'lose' or 'draw', not 'won'"):
            engine.game_over("won")  # type: ignore[arg-type]
    assert "gameover" not in " ".join(sent())


def test_an_engine_not_ready_in_time_is_killed_and_ended():
    with open_test_engine("--hang-at", "isready:2", timeout=1.0) as engine:
        with pytest.raises(EngineTimeout):
            engine.ready()
        with pytest.raises(EngineError, match="has ended"):
            engine.game_over("win")

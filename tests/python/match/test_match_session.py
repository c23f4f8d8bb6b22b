"""Each game of a match as a GUI plays it, seen from the engines' side: `isready` answered before
`usinewgame`, `gameover` with the engine's own result after the last move; an engine not ready
in time forfeits that game and is started again. The records the match writes hold Black's
evaluations and read back through `tavlon.read_record` in every format."""

import pathlib

import pytest

from _tavlon import GameResult

import tavlon
from match_helpers import match_engine, moves_of, play
from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.openings import Opening
from tavlon.usi.match.records import RECORD_FORMATS

from test_match_referee import GOLD_MATES

# White's gold dropped on 5h, held by the pawn on 5g, mates.
WHITE_GOLD_MATES = Opening("4k4/9/9/9/9/9/4p4/9/4K4 w g 1")
# The commands that frame games; the searches between them count as one "go".
_SESSION = ("usi", "isready", "usinewgame", "go", "gameover", "quit")


def logged(path, *flags, name):
    return match_engine("--transcript", str(path), *flags, name=name)


def session_of(path):
    """What an engine (and any engine started again in its place) received, the game framing
    only, each run of searches as one "go"."""
    steps: list[str] = []
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        word = line.split(" ", 1)[0]
        if word in _SESSION and not (word == "go" and steps[-1:] == ["go"]):
            steps.append(line if word == "gameover" else word)
    return steps


BEGUN = ["usi", "isready", "isready", "usinewgame"]


@pytest.mark.parametrize("black_flags, white_flags, settings, black_tail, white_tail", [
    ((), (), {"openings": [GOLD_MATES]}, ["go", "gameover win", "quit"], ["gameover lose", "quit"]),
    ((), (), {"openings": [WHITE_GOLD_MATES]}, ["gameover lose", "quit"], ["go", "gameover win", "quit"]),
    ((), (), {"rules": AdjudicationRules(max_plies=7)}, ["go", "gameover draw", "quit"],
     ["go", "gameover draw", "quit"]),
    ((), ("--resign-at-go", "3"), {}, ["go", "gameover win", "quit"], ["go", "gameover lose", "quit"]),
    (("--illegal-at-go", "2"), (), {}, ["go", "gameover lose", "quit"], ["go", "gameover win", "quit"]),
    # The engine that exited is told nothing more; the one that stays is told it won.
    ((), ("--exit-at", "go:2"), {}, ["go", "gameover win", "quit"], ["go"]),
])
def test_each_engine_is_told_its_own_result_after_the_last_move(tmp_path, black_flags, white_flags, settings,
                                                                black_tail, white_tail):
    black_log, white_log = tmp_path / "black.log", tmp_path / "white.log"
    games, _ = play(logged(black_log, *black_flags, name="A"), logged(white_log, *white_flags, name="B"),
                    games=1, **settings)
    assert len(games) == 1
    assert session_of(black_log) == BEGUN + black_tail
    assert session_of(white_log) == BEGUN + white_tail


def test_an_engine_not_ready_forfeits_that_game_and_is_started_again(tmp_path):
    steady_log, stuck_log = tmp_path / "A.log", tmp_path / "B.log"
    # B's third isready is the one before its second game, where B plays Black.
    games, match = play(logged(steady_log, name="A"), logged(stuck_log, "--hang-at", "isready:3", name="B"),
                        games=3, rules=AdjudicationRules(max_plies=7), engine_timeout_s=2.0)
    endings = {game.game.number: (game.ending.result, game.ending.reason) for game in games}
    assert endings == {1: (GameResult.DRAW_BY_MAX_PLIES, "7 plies"),
                       2: (GameResult.WHITE_WIN_BY_FORFEIT, "engine stopped answering"),
                       3: (GameResult.DRAW_BY_MAX_PLIES, "7 plies")}
    assert len(match.failures) == 1 and match.failures[0].startswith("game 2: B engine stopped answering")
    game = ["isready", "usinewgame", "go", "gameover draw"]
    # A never began game 2: B, as Black, was made ready first.
    assert session_of(steady_log) == ["usi", "isready", *game, *game, "quit"]
    assert session_of(stuck_log) == ["usi", "isready", *game, "isready", "usi", "isready", *game, "quit"]


@pytest.mark.parametrize("opening, evals", [
    (None, [120, -120, 120, -120, 120, -120]),
    (GOLD_MATES, [32766]),
    (WHITE_GOLD_MATES, [-32766]),
])
def test_the_records_evaluations_are_blacks(tmp_path, opening, evals):
    """Both engines report 120 centipawns, or a mate in one, from their own side."""
    settings = {"rules": AdjudicationRules(max_plies=6)} | ({} if opening is None else {"openings": [opening]})
    games, _ = play(match_engine("--score-cp", "120", name="A"), match_engine("--score-cp", "120", name="B"),
                    games=1, out_dir=str(tmp_path), **settings)
    record = games[0].record
    assert [entry.engine_info.eval for entry in record.moves] == evals
    assert [entry.engine_info.eval for entry in tavlon.read_record(games[0].path).moves] == evals


@pytest.mark.parametrize("record_format", RECORD_FORMATS)
def test_every_format_the_match_writes_reads_back(tmp_path, record_format):
    games, _ = play(match_engine(name="A"), match_engine(name="B"), games=2, out_dir=str(tmp_path),
                    record_format=record_format, rules=AdjudicationRules(max_plies=9))
    for game in games:
        read = tavlon.read_record(game.path)
        assert moves_of(read) == moves_of(game.record) and len(moves_of(read)) == 9
        assert read.result == game.ending.result == GameResult.DRAW_BY_MAX_PLIES
        assert (read.metadata.black_player, read.metadata.white_player) == game.names

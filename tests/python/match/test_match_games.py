"""Matches between test engines: every ending of the referee reached through real engine
processes, games in pairs with colours swapped, the same games whatever the concurrency."""

import pathlib

import pytest

from _tavlon import GameResult, Record

from match_helpers import match_engine, moves_of, play
from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.config import EngineSpec, SprtSettings
from tavlon.usi.match.openings import opening_order, read_openings
from tavlon.usi.match.scheduler import MatchError
from tavlon.usi.match.statistics import sprt_llr
from tavlon.usi.match.timecontrol import MatchTimeControl

from test_match_referee import BLACK_CHECKS, BLACK_CHECKS_LINE, DECLARABLE, GOLD_MATES, SHUFFLE


def one_game(black, white, opening=None, **settings):
    games, match = play(black, white, games=1, **({} if opening is None else {"openings": [opening]}), **settings)
    assert len(games) == 1
    return games[0], match


def odd(moves):
    return " ".join(moves[0::2])


def even(moves):
    return " ".join(moves[1::2])


@pytest.mark.parametrize("black, white, opening, settings, result, reason", [
    (match_engine("--illegal-at-go", "2"), match_engine(), None, {},
     GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "the engine played an illegal or unreadable move: '1a1b'"),
    (match_engine("--line", odd(SHUFFLE * 3)), match_engine("--line", even(SHUFFLE * 3)), None, {},
     GameResult.DRAW_BY_REPETITION, "fourfold repetition"),
    (match_engine("--line", odd(BLACK_CHECKS_LINE)), match_engine("--line", even(BLACK_CHECKS_LINE)), BLACK_CHECKS, {},
     GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "continuous check"),
    (match_engine("--declare-at-go", "1"), match_engine(), DECLARABLE, {},
     GameResult.BLACK_WIN_BY_DECLARATION, "declaration"),
    (match_engine("--declare-at-go", "2"), match_engine(), None, {},
     GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "wrong declaration"),
    (match_engine(), match_engine("--resign-at-go", "3"), None, {}, GameResult.BLACK_WIN, "resignation"),
    (match_engine(), match_engine(), GOLD_MATES, {}, GameResult.BLACK_WIN, "checkmate"),
    (match_engine(), match_engine(), None, {"rules": AdjudicationRules(max_plies=7)},
     GameResult.DRAW_BY_MAX_PLIES, "7 plies"),
    (match_engine("--score-cp", "600"), match_engine("--score-cp", "-600"), None,
     {"rules": AdjudicationRules(resign_score=500, resign_moves=3)}, GameResult.BLACK_WIN, "resign adjudication"),
    (match_engine("--score-cp", "3"), match_engine("--score-cp", "-3"), None,
     {"rules": AdjudicationRules(draw_score=5, draw_moves=2, draw_after=10)},
     GameResult.DRAW_BY_MAX_PLIES, "draw adjudication"),
    # Only the engine that misbehaves is on a clock: the other may be slow (a sanitized build).
    (match_engine(), match_engine("--late-ms", "400", tc="byoyomi=100"), None, {},
     GameResult.BLACK_WIN_BY_TIMEOUT, "time forfeit"),
    (match_engine("--late-ms", "150", tc="time=500+inc=100"), match_engine(), None,
     {"timemargin_ms": 50}, GameResult.WHITE_WIN_BY_TIMEOUT, "time forfeit"),
    (match_engine("--exit-at", "go:3"), match_engine(), None, {}, GameResult.WHITE_WIN_BY_FORFEIT, "engine exited"),
    (match_engine(), match_engine("--hang-at", "go:2"), None, {"stall_timeout_s": 1.0},
     GameResult.BLACK_WIN_BY_FORFEIT, "engine stopped answering"),
    (match_engine(), match_engine("--hang-at", "go:1", tc="byoyomi=200"), None, {},
     GameResult.BLACK_WIN_BY_FORFEIT, "engine stopped answering"),
])
def test_each_ending(black, white, opening, settings, result, reason):
    game, _ = one_game(black, white, opening, **settings)
    assert game.ending.result == result
    assert game.ending.reason.startswith(reason)
    assert game.record.result == result
    assert game.record.main_terminal.comment == game.ending.reason


def two_engines(**flags):
    return (match_engine("--seed", "1", name="A", **flags), match_engine("--seed", "2", name="B", **flags))


def by_number(games):
    return {game.game.number: (game.names, moves_of(game.record), game.ending) for game in games}


LINES = ["startpos moves 7g7f 3c3d", "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2",
         "position startpos moves 2g2f"]


def openings_file(tmp_path):
    path = tmp_path / "openings.txt"
    path.write_text("\n".join(LINES) + "\n", encoding="utf-8")
    return path


def openings_folder(tmp_path):
    folder = tmp_path / "records"
    folder.mkdir()
    for index, line in enumerate(LINES):
        record = Record.from_usi_position(line.removeprefix("position "))
        (folder / f"{index}.kif").write_text(record.to_kif(), encoding="utf-8")
    return folder


@pytest.mark.parametrize("source", [openings_file, openings_folder])
def test_openings_are_played_twice_with_colours_swapped(tmp_path, source):
    openings = read_openings(str(source(tmp_path)))
    assert len(openings) == 3
    games, _ = play(*two_engines(), games=6, openings=openings, rules=AdjudicationRules(max_plies=30))
    assert sorted(game.game.number for game in games) == [1, 2, 3, 4, 5, 6]
    for game in games:
        opening = openings[(game.game.number - 1) // 2]
        record = game.record
        assert record.init_position_sfen == opening.sfen
        assert moves_of(record)[:len(opening.moves)] == list(opening.moves)
        expected = ("A", "B") if game.game.number % 2 else ("B", "A")
        assert game.names == expected
        assert (record.metadata.black_player, record.metadata.white_player) == expected
        assert record.metadata.attributes["Opening"] == opening.position_command()


@pytest.mark.parametrize("restart", ["on-crash", "always"])
def test_concurrency_does_not_change_the_games(tmp_path, restart):
    openings = opening_order(read_openings(str(openings_file(tmp_path))), seed=3)
    settings = dict(games=6, openings=openings, rules=AdjudicationRules(max_plies=40), restart=restart)
    alone, _ = play(*two_engines(), concurrency=1, **settings)
    together, _ = play(*two_engines(), concurrency=3, **settings)
    assert by_number(alone) == by_number(together)
    assert len({tuple(moves) for _, moves, _ in by_number(alone).values()}) > 1


def test_records_are_written_as_games_end(tmp_path):
    games, _ = play(*two_engines(), games=2, rules=AdjudicationRules(max_plies=20), out_dir=str(tmp_path / "out"))
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == ["0001-A-B.kif", "0002-B-A.kif"]
    for game in games:
        text = pathlib.Path(game.path).read_text(encoding="utf-8")
        assert text.startswith("#KIF version=2.0 encoding=UTF-8\n")
        read = Record.from_kif_str(text)
        assert moves_of(read) == moves_of(game.record) and read.result == game.ending.result
        played = game.record.moves
        assert all(entry.time_ms is not None and entry.engine_info is not None for entry in played)
        assert all(entry.engine_info.depth == 3 and entry.engine_info.nodes for entry in played)


@pytest.mark.parametrize("record_format, kept", [("kif", True), ("ki2", True), ("csa", False), ("jkf", False)])
def test_a_forfeit_is_written_where_the_format_has_a_word_for_it(tmp_path, record_format, kept):
    games, _ = play(match_engine(name="A"), match_engine("--exit-at", "go:2", name="B"), games=1,
                    out_dir=str(tmp_path), record_format=record_format)
    assert games[0].record.result == GameResult.BLACK_WIN_BY_FORFEIT
    text = pathlib.Path(games[0].path).read_text(encoding="utf-8")
    read = getattr(Record, f"from_{record_format}_str")(text)
    assert read.result == (GameResult.BLACK_WIN_BY_FORFEIT if kept else GameResult.INVALID)


def test_a_failed_engine_is_named_and_started_again(tmp_path):
    games, match = play(match_engine(name="A"), match_engine("--exit-at", "go:2", name="B"), games=3)
    assert [game.ending.result for game in sorted(games, key=lambda g: g.game.number)] == [
        GameResult.BLACK_WIN_BY_FORFEIT, GameResult.WHITE_WIN_BY_FORFEIT, GameResult.BLACK_WIN_BY_FORFEIT]
    assert len(match.failures) == 3
    assert match.failures[0].startswith("game 1: B engine exited: ")
    assert "test engine: exiting at go 2" in match.failures[0]


def test_the_sequential_test_stops_the_match():
    strong, resigning = match_engine(name="A"), match_engine("--resign-at-go", "1", name="B")
    games, match = play(strong, resigning, games=40, restart="always",
                        sprt=SprtSettings(elo0=0, elo1=100, alpha=0.2, beta=0.2))
    assert len(games) == 10 and match.tally.decision == "H1"
    summary = match.tally.summary()
    assert summary["pairings"][0]["pentanomial"] == [0, 0, 0, 0, 5]
    assert [round(llr, 3) for llr in summary["sprt"]["llr_after_each_pair"]] == [
        round(sprt_llr([0, 0, 0, 0, n], 0, 100), 3) for n in range(1, 6)]


def test_three_engines_play_a_round_robin():
    engines = [match_engine("--seed", str(seed), name=name) for seed, name in enumerate("ABC")]
    games, match = play(*engines, games=6, concurrency=2, rules=AdjudicationRules(max_plies=20))
    pairs = sorted(game.names for game in games)
    assert pairs == [("A", "B"), ("A", "C"), ("B", "A"), ("B", "C"), ("C", "A"), ("C", "B")]
    assert [pairing["games"] for pairing in match.tally.summary()["pairings"]] == [2, 2, 2]


def test_an_engine_that_cannot_start_stops_the_match():
    with pytest.raises(MatchError, match="cannot start the engine nothing"):
        play(match_engine(name="A"), EngineSpec("/nonexistent/engine", MatchTimeControl(nodes=1), name="nothing"))

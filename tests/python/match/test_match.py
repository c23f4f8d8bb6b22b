"""Matches between test engines: every ending of the referee reached through real engine
processes, games in pairs with colours swapped, the same games whatever the concurrency."""

import pytest

from _tavlon import GameResult

from match_helpers import match_engine, moves_of, play
from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.openings import Opening

from test_referee import BLACK_CHECKS, BLACK_CHECKS_LINE, DECLARABLE, GOLD_MATES, SHUFFLE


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
    (match_engine(tc="byoyomi=100"), match_engine("--late-ms", "400", tc="byoyomi=100"), None, {},
     GameResult.BLACK_WIN_BY_TIMEOUT, "time forfeit"),
    (match_engine("--late-ms", "150", tc="time=500+inc=100"), match_engine(tc="time=500+inc=100"), None,
     {"timemargin_ms": 50}, GameResult.WHITE_WIN_BY_TIMEOUT, "time forfeit"),
    (match_engine("--exit-at", "go:3"), match_engine(), None, {}, GameResult.WHITE_WIN_BY_FORFEIT, "engine exited"),
    (match_engine(), match_engine("--hang-at", "go:2"), None, {"stall_timeout_s": 1.0},
     GameResult.BLACK_WIN_BY_FORFEIT, "engine stopped answering"),
    (match_engine(tc="byoyomi=200"), match_engine("--hang-at", "go:1", tc="byoyomi=200"), None, {},
     GameResult.BLACK_WIN_BY_FORFEIT, "engine stopped answering"),
])
def test_each_ending(black, white, opening, settings, result, reason):
    game, _ = one_game(black, white, opening, **settings)
    assert game.ending.result == result
    assert game.ending.reason.startswith(reason)
    assert game.record.result == result
    assert game.record.main_terminal.comment == game.ending.reason

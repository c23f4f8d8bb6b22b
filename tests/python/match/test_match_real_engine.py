"""Matches of a real engine against itself, when TAVLON_TEST_ENGINE names one (YaneuraOu's
material edition is the one these settings are for); skipped otherwise."""

import os

import pytest

from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.config import EngineSpec
from tavlon.usi.match.openings import openings_from_lines
from tavlon.usi.match.timecontrol import MatchTimeControl

from match_helpers import moves_of, play

ENGINE = os.environ.get("TAVLON_TEST_ENGINE")
pytestmark = pytest.mark.skipif(not ENGINE, reason="TAVLON_TEST_ENGINE names no engine")

SETTINGS = {"Threads": "1", "USI_Hash": "16", "BookFile": "no_book"}
# The engine answers byoyomi to the millisecond only with its network allowances off.
BYOYOMI_SETTINGS = SETTINGS | {"NetworkDelay": "0", "NetworkDelay2": "0", "RoundUpToFullSecond": "false"}
OPENINGS = openings_from_lines(["startpos moves 7g7f 3c3d", "startpos moves 2g2f 8c8d", "startpos moves 7g7f 8c8d",
                                "startpos moves 5g5f 3c3d"])


def engine(name, tc, options):
    return EngineSpec(ENGINE, MatchTimeControl.parse(tc), name=name, options=options)


def games_by_number(games):
    return {game.game.number: (game.names, moves_of(game.record), game.ending.result) for game in games}


# The engine clears its hash at the isready sent before every game: engines kept across games
# play as fresh ones do.
@pytest.mark.parametrize("restart", ["always", "on-crash"])
def test_a_node_limited_match_plays_the_same_games_at_any_concurrency(restart):
    settings = dict(games=8, openings=OPENINGS, restart=restart)
    engines = engine("first", "nodes=2000", SETTINGS), engine("second", "nodes=2000", SETTINGS)
    alone, _ = play(*engines, concurrency=1, **settings)
    together, _ = play(*engines, concurrency=4, **settings)
    assert games_by_number(alone) == games_by_number(together)


def test_byoyomi_is_kept_with_the_default_margin():
    engines = engine("first", "byoyomi=100", BYOYOMI_SETTINGS), engine("second", "byoyomi=100", BYOYOMI_SETTINGS)
    games, _ = play(*engines, games=4, openings=OPENINGS, concurrency=2, rules=AdjudicationRules(max_plies=120))
    endings = [(game.game.number, game.ending.reason) for game in games]
    assert not [ending for ending in endings if ending[1].startswith("time forfeit")], endings
    longest = max(entry.time_ms for game in games for entry in game.record.moves[2:])
    assert longest <= 200

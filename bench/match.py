"""Cost of a match apart from the engines' thinking, and games per minute with an engine.

The referee's own cost per move: seeded random games replayed by in-process players that answer
at once, so that every microsecond measured is the match's (the clock and the limit, the
referee's checks on its board, the adjudicator, the record's move entry and engine information,
the record at the end, and the scheduler's asyncio turns); with the records written as KIF too.
Best of several rounds. Then games per minute of an engine at nodes=1000 with concurrency 1 and
4 (TAVLON_TEST_ENGINE names the engine, YaneuraOu's material edition with one thread; without
it, the project's test engine). Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python:. python3 bench/match.py
"""

import asyncio
import os
import pathlib
import random
import sys
import tempfile
import time

from _tavlon import Board, Move

from tavlon.usi.info import Info, Score
from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.config import EngineSpec, MatchConfig
from tavlon.usi.match.game import GameSetup, play_game
from tavlon.usi.match.openings import START
from tavlon.usi.match.records import write_record
from tavlon.usi.match.scheduler import Match
from tavlon.usi.match.timecontrol import MatchTimeControl
from tavlon.usi.results import PlayResult

GAMES = 40
PLIES = 200
ROUNDS = 5
# Enough games that starting the engines (some seconds each on a busy machine) weighs little.
MATCH_GAMES = 24
ROOT = pathlib.Path(__file__).resolve().parents[1]


def random_games(rng, count):
    """Seeded random games of up to PLIES moves, as USI texts, stopped before a position with no
    legal move or a third repetition."""
    games = []
    for _ in range(count):
        board, moves = Board(), []
        while len(moves) < PLIES:
            legal = board.legal_moves()
            move = rng.choice(legal)
            board.push_move(move)
            if board.is_mated() or board.is_repetition(3):
                board.pop()
                break
            moves.append(move.to_usi())
        games.append(moves)
    return games


class Replayer:
    """A player that answers at once with the next move of its game, with an info line of the
    size engines send (score, depth, seldepth, nodes, time and a PV)."""

    def __init__(self, moves):
        self._answers = [PlayResult(Move.from_usi(text), info=Info(
            depth=12, seldepth=18, nodes=1000, time_ms=5, score=Score(cp=ply % 200 - 100),
            pv=(Move.from_usi(text),))) for ply, text in enumerate(moves)]

    async def ready(self):
        pass

    async def new_game(self):
        pass

    async def game_over(self, result):
        pass

    async def play(self, board, limit, *, ponder=False, timeout=None):
        return self._answers[board.game_ply - 1]


async def replay_all(games, folder):
    """Plays every game through the match's game loop; the moves played."""
    control = MatchTimeControl(byoyomi_ms=1000)
    moves = 0
    for number, game in enumerate(games, 1):
        # Each game ends at its last move, by the ply limit; the adjudication runs never end one.
        rules = AdjudicationRules(max_plies=len(game), resign_score=3000, draw_score=0, draw_moves=50)
        player = Replayer(game)
        setup = GameSetup(number, START, ("first", "second"), (control, control), rules, 100, 60.0)
        played = await play_game(setup, (player, player))
        moves += played.record.move_count
        if folder is not None:
            write_record(played.record, os.path.join(folder, f"{number:04d}.kif"), "kif")
    return moves


def per_move(games, folder=None):
    best = None
    for _ in range(ROUNDS):
        started = time.perf_counter()
        moves = asyncio.run(replay_all(games, folder))
        seconds = time.perf_counter() - started
        best = seconds if best is None else min(best, seconds)
    return best / moves * 1e6, moves


def games_per_minute(command, options, concurrency, games):
    """Games per minute, plies per game, and the match process's own CPU time per move (the
    layer reading the engines' lines included)."""
    spec = EngineSpec(command, MatchTimeControl(nodes=1000), options=options, env=dict(os.environ))
    config = MatchConfig([spec, spec], games=games, concurrency=concurrency)
    started, cpu = time.perf_counter(), time.process_time()
    played = list(Match(config).run())
    minutes = (time.perf_counter() - started) / 60
    cpu = time.process_time() - cpu
    plies = sum(game.record.move_count for game in played)
    return len(played) / minutes, plies / len(played), cpu / plies * 1e6


def main():
    games = random_games(random.Random(1), GAMES)
    cost, moves = per_move(games)
    print(f"referee, {GAMES} random games, {moves} moves: {cost:.1f} us per move")
    with tempfile.TemporaryDirectory() as folder:
        cost, _ = per_move(games, folder)
    print(f"referee with the records written as KIF: {cost:.1f} us per move")
    engine = os.environ.get("TAVLON_TEST_ENGINE")
    if engine:
        command, options, name = engine, {"Threads": "1", "USI_Hash": "16", "BookFile": "no_book"}, engine
    else:
        command = [sys.executable, str(ROOT / "tests" / "engines" / "usi_test_engine.py")]
        options, name = {}, "the test engine"
    for concurrency in (1, 4):
        rate, length, cpu = games_per_minute(command, options, concurrency, MATCH_GAMES)
        print(f"{name} at nodes=1000, concurrency {concurrency}: {rate:.1f} games per minute "
              f"({length:.0f} plies a game; the match process's CPU {cpu:.0f} us per move)")


if __name__ == "__main__":
    main()

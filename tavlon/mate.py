"""Mate search: proving that the side to move mates, and finding how.

`solve` runs a proof-number search that proves long mates within a fixed memory and gives the
line it proved; `mate_in` answers exactly whether a mate of at most a given number of plies
exists. The side to move is the attacker and every attacker move checks; a position without the
attacker's king (a tsume problem, the defender holding the remaining pieces) is searched as it
is. Game rules hold: a pawn-drop mate is no mate, and a line that returns to an earlier position,
of the line or of the game before the board's position, is no mate (the defender may repeat).
"""

from __future__ import annotations

import operator
from dataclasses import dataclass
from typing import Literal

from _tavlon import Board, Move32
from _tavlon_ext import MateSearcher, mate_in as _mate_in

__all__ = ["MateResult", "MateSearch", "MateSearchLimit", "mate_in", "solve"]


@dataclass(frozen=True)
class MateResult:
    """The outcome of a mate search.

    `status` is "mate", "nomate" or "unknown"; `reason` says why an "unknown" search ended
    ("nodes", "time", "memory", "max_ply" or "stopped") and is None otherwise. For a mate,
    `moves` is a mating line from the position: the attacker's and the defender's moves
    alternating, every attacker move a check, ending in mate. `nodes` (never more than the
    `nodes` limit) and `time_ms` are what the search spent.

    Once a mate is proven, an exact search settles whether one of at most 7 plies (and of
    `max_ply`) exists, on at least half of what the limits leave. `short_mate_settled` says it
    did: then a mate of at most 7 plies is the line at exactly its length, the defender
    resisting longest, and a longer line means there is none that short. A limit that cuts the
    exact search leaves the proven line, as short as the search made it, with
    `short_mate_settled` False: a shorter mate of at most 7 plies may exist. Beyond 7 plies the
    line is the one the search proved. `short_mate_settled` is True for "nomate" and False for
    "unknown".
    """

    status: Literal["mate", "nomate", "unknown"]
    reason: Literal["nodes", "time", "memory", "max_ply", "stopped"] | None
    moves: tuple[Move32, ...]
    nodes: int
    time_ms: int
    short_mate_settled: bool


# The native search counts in 64 bits; a bound beyond them bounds no more than their largest.
_COUNT_MAX = 2**64 - 1


def _count(name: str, value: int, least: int) -> int:
    """`value` as an int of at least `least`, capped at 64 bits; TypeError or ValueError naming `name`."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    if number < least:
        raise ValueError(f"{name} must be at least {least}, not {number}")
    return min(number, _COUNT_MAX)


def _bound(name: str, value: int | None) -> int | None:
    """`value` as a count of at least 0, or None for no bound."""
    return None if value is None else _count(name, value, 0)


class MateSearchLimit(Exception):
    """`mate_in` searched as many nodes as it was allowed without an answer."""


class MateSearch:
    """A mate search of one position that another thread may stop.

    `run()` searches and returns a `MateResult`; `stop()`, callable from any thread, ends a
    running search within milliseconds with status "unknown" and reason "stopped", or, when it
    had already proven a mate, with that mate's line. A stop called while no search runs ends the
    next run at once; it never outlives that run.
    """

    def __init__(
        self,
        board: Board,
        *,
        nodes: int | None = None,
        time_ms: int | None = None,
        memory_mb: int = 256,
        max_ply: int | None = None,
    ) -> None:
        """Prepare a search of the board's position as it is now (with the game before it): at
        most `nodes` nodes and `time_ms` milliseconds, a table of `memory_mb` (at least 1)
        megabytes, lines of at most `max_ply` plies from this position. The search is made on
        the board's thread (elsewhere RuntimeError) and may then run on any thread. A bad value
        raises TypeError or ValueError naming its argument."""
        self._searcher = MateSearcher(
            board,
            _bound("nodes", nodes),
            _bound("time_ms", time_ms),
            _count("memory_mb", memory_mb, 1),
            _bound("max_ply", max_ply),
        )

    def run(self) -> MateResult:
        """Search without holding the interpreter lock; Ctrl-C raises KeyboardInterrupt."""
        status, reason, moves, nodes, time_ms, short_mate_settled = self._searcher.run()
        return MateResult(status, reason, tuple(moves), nodes, time_ms, short_mate_settled)

    def stop(self) -> None:
        """End the running search (or the next one) with reason "stopped"."""
        self._searcher.stop()


def solve(
    board: Board,
    *,
    nodes: int | None = None,
    time_ms: int | None = None,
    memory_mb: int = 256,
    max_ply: int | None = None,
) -> MateResult:
    """Search the board's position for a mate by the side to move, on the board's thread; see
    `MateSearch`, which another thread may run."""
    return MateSearch(board, nodes=nodes, time_ms=time_ms, memory_mb=memory_mb, max_ply=max_ply).run()


def mate_in(board: Board, plies: int, *, nodes: int | None = None) -> Move32 | None:
    """The first move of a mate within `plies` (odd, at most 4000) plies, or None when there is none.

    The search is exhaustive and exact; a mate reached through a check given back by the
    defender counts. With `nodes`, MateSearchLimit is raised once that many nodes are searched
    without an answer. It runs on the board's thread (elsewhere RuntimeError); a bad value
    raises TypeError or ValueError naming its argument.
    """
    plies = _count("plies", plies, 1)
    if plies % 2 == 0:
        raise ValueError(f"plies must be odd and positive, not {plies}")
    outcome, move = _mate_in(board, plies, _bound("nodes", nodes))
    if outcome == "limit":
        raise MateSearchLimit(f"no answer within {nodes} nodes")
    return move

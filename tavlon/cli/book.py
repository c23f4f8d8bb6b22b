"""tavlon book: a static book of the positions before the first moves of every record, each move
with the number of games that played it."""

import collections
import dataclasses
from collections.abc import Sequence

from _tavlon import Board, BookBuilder, Move, StaticBook

from tavlon._files.inputs import Input
from tavlon.cli.records import read_record
from tavlon.cli.run import Entry, Failures, Skipped
from tavlon.rows import SKIP_REASONS

# Why a file read gives the book no moves, in the words of the summary: a game without moves, as
# the row commands word it, or one whose moves --max-ply 0 leaves out.
NO_MOVES = SKIP_REASONS["moves"]
NONE_TAKEN = "no moves taken (--max-ply 0)"

# A book move stores a score and a depth and nothing else: the number of games goes in the depth,
# which the static book orders a position's moves by once their scores (all 0) tie.
MAX_COUNT = 65535


@dataclasses.dataclass(frozen=True, slots=True)
class Played:
    """What files gave: the moves taken, and the games that played each move of each position,
    the position as its SFEN without the move number (which the book's key leaves out too)."""

    moves: int
    games: dict[tuple[str, int], int]


@dataclasses.dataclass(frozen=True, slots=True)
class Book:
    """The workers' side: the positions before the first `max_ply` main-line moves of a file's
    record, each with its move."""

    max_ply: int
    encoding: str | None

    def __call__(self, path: str, data: bytes) -> Played | Skipped:
        record, _ = read_record(path, data, self.encoding)
        moves = record.moves[:self.max_ply]
        if not moves:
            return Skipped(NONE_TAKEN if record.move_count else NO_MOVES)
        board = Board(record.init_position_sfen)
        played = set()
        for entry in moves:
            played.add((board.to_sfen().rpartition(" ")[0], entry.move.value))
            board.push_move(entry.move)
        # A position the game reached again with the same move counts the game once.
        return Played(len(moves), dict.fromkeys(played, 1))

    @staticmethod
    def settle(entries: Sequence[Entry], limit: int) -> dict[int, Played | Skipped]:
        return {}

    @staticmethod
    def gather(kept: list[tuple[int, Played]]) -> Played:
        games: collections.Counter[tuple[str, int]] = collections.Counter()
        for _, played in kept:
            games.update(played.games)
        return Played(sum(played.moves for _, played in kept), dict(games))


class Builder:
    """The parent's side: the games of each position and move summed over every chunk, then one
    book entry for each move played at least `min_count` times."""

    def __init__(self, min_count: int) -> None:
        self._min_count = min_count
        self._games: collections.Counter[tuple[str, int]] = collections.Counter()

    def take(self, items: Sequence[Input], payload: Played) -> tuple[int, Failures]:
        self._games.update(payload.games)
        return payload.moves, ()

    def build(self) -> StaticBook:
        """Each position's moves, most played first (build_static orders them by depth, the
        count); moves played equally often in the order of their values."""
        by_position: dict[str, list[tuple[int, int]]] = collections.defaultdict(list)
        for (position, move), games in self._games.items():
            if games >= self._min_count:
                by_position[position].append((move, games))
        builder = BookBuilder()
        board = Board()
        for position, moves in by_position.items():
            board.set_sfen(position + " 1")
            for move, games in moves:
                builder.insert_for_position(board, Move(move), 0, min(games, MAX_COUNT))
        return builder.build_static()

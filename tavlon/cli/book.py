"""tavlon book: a static book of the positions before the first moves of every record."""

import dataclasses
import itertools
from collections.abc import Sequence
from typing import TypeAlias

from _tavlon import Board, BookBuilder, Move

from tavlon.cli.inputs import Input
from tavlon.cli.records import read_record
from tavlon.cli.run import Failures

# Each position as its SFEN text and the 16-bit value of the move played there: the workers
# return plain values, and the parent keys them into its one builder.
Positions: TypeAlias = tuple[tuple[str, int], ...]


@dataclasses.dataclass(frozen=True, slots=True)
class Book:
    """The workers' side: the positions before the first `max_ply` main-line moves of a file's
    record, each with its move; a chunk's positions in one run."""

    max_ply: int
    encoding: str | None

    def __call__(self, path: str, data: bytes) -> Positions:
        record, _ = read_record(path, data, self.encoding)
        board = Board(record.init_position_sfen)
        positions = []
        for entry in record.moves[:self.max_ply]:
            positions.append((board.to_sfen(), entry.move.value))
            board.push_move(entry.move)
        return tuple(positions)

    @staticmethod
    def gather(kept: list[tuple[int, Positions]]) -> Positions:
        return tuple(itertools.chain.from_iterable(positions for _, positions in kept))


class Builder:
    """The parent's side: every position into one BookBuilder, as insert_for_position gives."""

    def __init__(self) -> None:
        self.builder = BookBuilder()
        self._board = Board()

    def take(self, items: Sequence[Input], payload: Positions) -> tuple[int, Failures]:
        for sfen, move in payload:
            self._board.set_sfen(sfen)
            self.builder.insert_for_position(self._board, Move(move), 0, 0)
        return len(payload), ()

"""The searched position: taken from a caller's `Board` as plain text, and replayed on a board of
the session's own to check what the engine answers.

A `Board` belongs to the thread that made it, and the blocking front end runs the session on a
thread of its own: so the caller's board is read where it lives, and only text crosses over.
"""

from __future__ import annotations

from collections.abc import Sequence
from dataclasses import dataclass

from _tavlon import Board, Color, Move, parse_usi_position

from tavlon._positions import START_SFEN
from tavlon.usi.protocol import unchecked_pv


@dataclass(frozen=True, slots=True)
class Position:
    """A board's start position (SFEN) and the moves played from it, as USI text."""

    sfen: str
    moves: tuple[str, ...]

    @classmethod
    def of(cls, board: Board) -> Position:
        """The start position and moves of `board` (which it leaves unchanged)."""
        start = board.copy()
        played = []
        while (move := start.pop()) is not None:
            played.append(move.to_usi())
        played.reverse()
        return cls(start.to_sfen(), tuple(played))

    def then(self, *moves: Move) -> Position:
        """This position with more moves played."""
        return Position(self.sfen, self.moves + tuple(move.to_usi() for move in moves))

    def command(self) -> str:
        """The `position` command that sets it up."""
        start = "startpos" if self.sfen == START_SFEN else f"sfen {self.sfen}"
        return f"position {start} moves {' '.join(self.moves)}" if self.moves else f"position {start}"


class Replay:
    """A board of the session's own at a searched position, to check the engine's moves on.
    `close` must be called on the thread that made it, which frees the board there."""

    def __init__(self, position: Position) -> None:
        self._board: Board | None = parse_usi_position(position.command())
        self.turn: Color = self._board.turn

    def close(self) -> None:
        """Frees the board."""
        self._board = None

    def read_line(self, words: Sequence[str]) -> tuple[tuple[Move, ...], str | None]:
        """Moves played out from here: they stop at `resign`, `win` or the first word that is not
        a legal move, which is returned as the error. The board ends where it began."""
        board = self._board
        assert board is not None
        moves, error = unchecked_pv(words)
        played = 0
        for move in moves:
            if not board.is_legal_move(move):
                error = words[played]
                break
            board.push_move(move)
            played += 1
        for _ in range(played):
            board.pop()
        return moves[:played], error

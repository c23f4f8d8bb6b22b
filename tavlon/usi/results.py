"""The answers of a search: a move to play, or the answer to a mate search."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Literal

from _tavlon import Move

from tavlon.usi.info import Info

MateStatus = Literal["mate"] | Literal["nomate"] | Literal["timeout"] | Literal["unsupported"]


@dataclass(frozen=True, slots=True)
class PlayResult:
    """The engine's move. `move` is legal on the searched position, or None when the engine
    resigned (`resigned`) or declared a win (`declared_win`, for the caller to check with
    `Board.can_declare_win`). `ponder` is the reply the engine expects, when it is legal after
    `move`. `info` is the search's line of `move`: PV 1's line as `AsyncAnalysis.multipv` picks
    it, when its PV begins with `move` (or the engine printed no PV); None when the engine printed
    no line of the move it played. On a resignation or declared win it is PV 1's line."""

    move: Move | None
    ponder: Move | None = None
    resigned: bool = False
    declared_win: bool = False
    info: Info | None = None


@dataclass(frozen=True, slots=True)
class MateAnswer:
    """The answer of a mate search: `status` "mate" with the mating line in `moves` (checked
    on the position), "nomate", "timeout" or "unsupported" (the engine cannot search mates)."""

    status: MateStatus
    moves: tuple[Move, ...] = ()

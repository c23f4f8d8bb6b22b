"""How games end: a result and its reason, and the result that names a winner."""

import dataclasses

from _tavlon import Color, GameResult

# The outcomes of which side wins, by ending: (Black wins, White wins).
_WINS = {
    "plain": (GameResult.BLACK_WIN, GameResult.WHITE_WIN),
    "declaration": (GameResult.BLACK_WIN_BY_DECLARATION, GameResult.WHITE_WIN_BY_DECLARATION),
    "illegal": (GameResult.BLACK_WIN_BY_ILLEGAL_MOVE, GameResult.WHITE_WIN_BY_ILLEGAL_MOVE),
    "timeout": (GameResult.BLACK_WIN_BY_TIMEOUT, GameResult.WHITE_WIN_BY_TIMEOUT),
    "forfeit": (GameResult.BLACK_WIN_BY_FORFEIT, GameResult.WHITE_WIN_BY_FORFEIT),
}


@dataclasses.dataclass(frozen=True, slots=True)
class Ending:
    """How a game ended: its result and the reason in words ("checkmate", "illegal move 5e5a",
    "fourfold repetition", …)."""

    result: GameResult
    reason: str


def win_for(winner: Color, kind: str, reason: str) -> Ending:
    """The ending in which `winner` wins, by kind: plain, declaration, illegal, timeout or
    forfeit."""
    return Ending(_WINS[kind][0 if winner == Color.BLACK else 1], reason)


def other(color: Color) -> Color:
    """The opponent of `color`."""
    return Color.WHITE if color == Color.BLACK else Color.BLACK

"""What an engine says about its search: a score and the fields of one `info` line."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Literal

from _tavlon import EngineInfo, Move

Bound = Literal["exact"] | Literal["lower"] | Literal["upper"]

# Records keep a mate as an eval of magnitude 32001 or more; the fewer plies to mate, the larger.
_RECORD_MATE_MAX = 32767
_RECORD_MATE_MIN = 32001


@dataclass(frozen=True, slots=True)
class Score:
    """An evaluation from the side to move's point of view: `cp` centipawns, or a mate with
    `mate_sign` +1 (the side to move mates) or -1 (it is mated) and `mate` the signed number of
    plies when the engine gave one (None for the sign-only forms `mate +` and `mate -`).
    `bound` says whether the value is exact or only a lower or upper bound."""

    cp: int | None = None
    mate: int | None = None
    mate_sign: int | None = None
    bound: Bound = "exact"

    @property
    def is_mate(self) -> bool:
        """Whether the score is a mate."""
        return self.mate_sign is not None

    def to_record_eval(self) -> int | None:
        """The score as a record's eval: centipawns, or a mate as ±(32767 − plies), never weaker
        than the smallest mate value 32001 (which a sign-only mate gets)."""
        if self.mate_sign is None:
            return self.cp
        if self.mate is None:
            return self.mate_sign * _RECORD_MATE_MIN
        return self.mate_sign * max(_RECORD_MATE_MAX - abs(self.mate), _RECORD_MATE_MIN)


@dataclass(frozen=True, slots=True)
class Info:
    """One `info` line, typed. `pv` holds the moves checked on the searched position; it stops at
    `resign`, `win` or the first move that is not legal there, whose text is kept in `pv_error`.
    `string` is the rest of an `info string` line; `extras` the words the layer does not know,
    in their order."""

    depth: int | None = None
    seldepth: int | None = None
    nodes: int | None = None
    nps: int | None = None
    time_ms: int | None = None
    hashfull: int | None = None
    multipv: int | None = None
    currmove: Move | None = None
    score: Score | None = None
    pv: tuple[Move, ...] = ()
    pv_error: str | None = None
    string: str | None = None
    extras: tuple[str, ...] = ()

    def to_engine_info(self) -> EngineInfo:
        """The record's engine information: the eval (a mate as `Score.to_record_eval` says),
        depth, seldepth, nodes and time, with the PV as USI text under the extra "pv"."""
        extras: dict[str, str | int | float | bool] = {}
        if self.pv:
            extras["pv"] = " ".join(move.to_usi() for move in self.pv)
        return EngineInfo(
            eval=None if self.score is None else self.score.to_record_eval(),
            depth=self.depth,
            nodes=self.nodes,
            seldepth=self.seldepth,
            wall_time_ms=self.time_ms,
            extras=extras or None,
        )

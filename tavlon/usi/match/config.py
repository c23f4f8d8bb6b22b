"""What a match is: its engines (each a command with its name, options and time control), its
games and openings, the rules the referee applies, where records go, and when it stops early."""

import dataclasses
import math
import os
from collections.abc import Mapping, Sequence

from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.openings import START, Opening
from tavlon.usi.match.records import RECORD_FORMATS
from tavlon.usi.match.statistics import sprt_bounds
from tavlon.usi.match.timecontrol import MatchTimeControl

DEFAULT_TIMEMARGIN_MS = 100
# How long a search that no clock limits may go without an answer before its engine is taken
# for one that stopped answering.
DEFAULT_STALL_TIMEOUT_S = 60.0


@dataclasses.dataclass(frozen=True, slots=True)
class EngineSpec:
    """One engine of a match: its `command` (a path or an argv list), the `name` it plays under
    (default: its own `id name`), the `options` set before each game (values as text, converted
    by the types the engine declares, or as typed values), its time control, and the working
    folder and environment of its process."""

    command: str | Sequence[str]
    control: MatchTimeControl
    name: str | None = None
    options: Mapping[str, str | int | bool | None] = dataclasses.field(default_factory=dict)
    cwd: str | None = None
    env: Mapping[str, str] | None = None

    def label(self) -> str:
        """The name the engine plays under before its `id name` is known: `name`, else the file
        name of its command."""
        if self.name:
            return self.name
        program = self.command if isinstance(self.command, str) else self.command[-1]
        return os.path.basename(program)


@dataclasses.dataclass(frozen=True, slots=True)
class SprtSettings:
    """The sequential test: H0 says the first engine is `elo0` normalized Elo stronger, H1 says
    `elo1`; `alpha` and `beta` are the error rates."""

    elo0: float
    elo1: float
    alpha: float = 0.05
    beta: float = 0.05

    def __post_init__(self) -> None:
        if not self.elo0 < self.elo1:
            raise ValueError("sprt: elo0 must be below elo1")
        if not (math.isfinite(self.elo0) and math.isfinite(self.elo1)):
            raise ValueError("sprt: elo0 and elo1 must be finite")
        sprt_bounds(self.alpha, self.beta)

    @classmethod
    def parse(cls, text: str) -> "SprtSettings":
        """Reads `elo0=E0,elo1=E1[,alpha=A][,beta=B]`."""
        values: dict[str, float] = {}
        for term in text.split(","):
            key, equals, value = term.strip().partition("=")
            if not equals or key not in ("elo0", "elo1", "alpha", "beta") or key in values:
                raise ValueError(f"sprt: {term.strip()!r} is none of elo0=E, elo1=E, alpha=A, beta=B (once each)")
            try:
                values[key] = float(value)
            except ValueError:
                raise ValueError(f"sprt: {key} takes a number, not {value!r}") from None
        if "elo0" not in values or "elo1" not in values:
            raise ValueError("sprt: give elo0 and elo1")
        return cls(**values)


@dataclasses.dataclass(frozen=True, slots=True)
class MatchConfig:
    """A match. Two engines play `games` games in pairs, each opening twice with colours swapped;
    three or more play a round robin, every pair of them both colours of each opening. Openings
    are used in the order given (shuffle them with `opening_order`); the start position when
    there are none. `concurrency` games run at once, each with its own engine processes, which are
    started again after a crash or a hang, or before every game with `restart` "always". Records
    go to `out_dir` in `record_format` as each game ends."""

    engines: Sequence[EngineSpec]
    games: int = 2
    openings: Sequence[Opening] = (START,)
    rules: AdjudicationRules = AdjudicationRules()
    concurrency: int = 1
    timemargin_ms: int = DEFAULT_TIMEMARGIN_MS
    restart: str = "on-crash"
    sprt: SprtSettings | None = None
    out_dir: str | None = None
    record_format: str = "kif"
    stall_timeout_s: float = DEFAULT_STALL_TIMEOUT_S
    engine_timeout_s: float = 10.0

    def __post_init__(self) -> None:
        if len(self.engines) < 2:
            raise ValueError("a match needs at least two engines")
        if self.games < 1 or self.concurrency < 1:
            raise ValueError("games and concurrency must be at least 1")
        if not self.openings:
            raise ValueError("no openings")
        if self.restart not in ("on-crash", "always"):
            raise ValueError("restart is on-crash or always")
        if self.record_format not in RECORD_FORMATS:
            raise ValueError("record format is one of " + ", ".join(RECORD_FORMATS))
        # Written so that a NaN timeout fails too.
        if self.timemargin_ms < 0 or not self.stall_timeout_s > 0:
            raise ValueError("the time margin must not be negative, the stall timeout must be positive")
        if self.sprt is not None and len(self.engines) != 2:
            raise ValueError("the sequential test compares two engines")

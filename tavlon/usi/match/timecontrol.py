"""Time controls as the command line writes them (`byoyomi=1000`, `time=60000+inc=1000`,
`nodes=1000`, …) and the clock that holds each side to them."""

import dataclasses
from collections.abc import Iterator

from typing import Any

from _tavlon import Color, TimeControl

from tavlon.usi.limit import Limit

_FIELDS = {"time": "time_ms", "byoyomi": "byoyomi_ms", "inc": "increment_ms", "nodes": "nodes",
           "depth": "depth", "movetime": "movetime_ms"}


@dataclasses.dataclass(frozen=True, slots=True)
class MatchTimeControl:
    """What limits an engine's search in a match: a main time with byoyomi or an increment
    (milliseconds), a fixed time per move, a node count or a depth; the clock fields and the
    search limits may be combined (`nodes=2000+byoyomi=1000`), byoyomi with an increment or a
    fixed time per move with a main time may not."""

    time_ms: int = 0
    byoyomi_ms: int = 0
    increment_ms: int = 0
    nodes: int | None = None
    depth: int | None = None
    movetime_ms: int | None = None

    def __post_init__(self) -> None:
        for name, value in self._given():
            if value < 0:
                raise ValueError(f"time control: {name} must not be negative")
        if self.byoyomi_ms and self.increment_ms:
            raise ValueError("time control: byoyomi and inc exclude each other")
        if self.movetime_ms is not None and (self.time_ms or self.byoyomi_ms or self.increment_ms):
            raise ValueError("time control: movetime excludes time, byoyomi and inc")
        if not self.is_timed and self.nodes is None and self.depth is None:
            raise ValueError("time control: give a time, byoyomi, inc, movetime, nodes or depth")

    @classmethod
    def parse(cls, text: str) -> "MatchTimeControl":
        """Reads `key=value` terms joined by `+`; the keys are time, byoyomi, inc and movetime
        (milliseconds), nodes and depth."""
        values: dict[str, int] = {}
        for term in text.split("+"):
            key, equals, value = term.strip().partition("=")
            if not equals or key not in _FIELDS:
                raise ValueError(f"time control: {term.strip()!r} is none of "
                                 + ", ".join(f"{name}=N" for name in _FIELDS))
            if key in values:
                raise ValueError(f"time control: {key} is given twice")
            try:
                values[key] = int(value)
            except ValueError:
                raise ValueError(f"time control: {key} takes a whole number, not {value!r}") from None
        return cls(**{_FIELDS[key]: value for key, value in values.items()})

    def _given(self) -> Iterator[tuple[str, int]]:
        for key, field in _FIELDS.items():
            value = getattr(self, field)
            if value is not None and (value or key in ("nodes", "depth", "movetime")):
                yield key, value

    @property
    def is_timed(self) -> bool:
        """Whether the clock limits the search (a main time, byoyomi, an increment or a time
        per move); node- and depth-limited searches alone are not."""
        return bool(self.time_ms or self.byoyomi_ms or self.increment_ms or self.movetime_ms is not None)

    def to_text(self) -> str:
        """The control as `parse` reads it, its terms in a fixed order."""
        return "+".join(f"{key}={value}" for key, value in self._given())

    def to_record(self) -> TimeControl | None:
        """The record's time control when the clock is one it holds (whole seconds of main
        time, byoyomi and increment), else None."""
        if self.movetime_ms is not None or not self.is_timed:
            return None
        parts = (self.time_ms, self.byoyomi_ms, self.increment_ms)
        if any(part % 1000 for part in parts):
            return None
        return TimeControl(*(part // 1000 for part in parts))


class Clock:
    """Both sides' main time left, each under its own time control. A move may take the time left
    plus the byoyomi or the increment, plus a margin for the pipes and the scheduler; once the
    main time is spent, every move has the byoyomi (or the increment) alone."""

    def __init__(self, black: MatchTimeControl, white: MatchTimeControl, margin_ms: int) -> None:
        self.controls = (black, white)
        self.margin_ms = margin_ms
        self._left = [black.time_ms, white.time_ms]

    def left_ms(self, color: Color) -> int:
        """The main time `color` has left."""
        return self._left[int(color)]

    def allowed_ms(self, color: Color) -> int | None:
        """The longest the move of `color` may take before it loses on time, margin included;
        None when the clock does not limit it."""
        control = self.controls[int(color)]
        if control.movetime_ms is not None:
            return control.movetime_ms + self.margin_ms
        if not control.is_timed:
            return None
        return self.left_ms(color) + control.byoyomi_ms + control.increment_ms + self.margin_ms

    def charge(self, color: Color, elapsed_ms: float) -> bool:
        """Charges a move of `elapsed_ms` to `color`; False when it overran its allowance (the
        move loses on time, and the clock is left as it was)."""
        allowed = self.allowed_ms(color)
        if allowed is None:
            return True
        if elapsed_ms > allowed:
            return False
        control = self.controls[int(color)]
        if control.movetime_ms is None:
            index = int(color)
            # A byoyomi move spends no main time beyond what is left; an increment is earned
            # with each move, so it may be spent on the move itself.
            left = self._left[index] + control.increment_ms - int(elapsed_ms)
            self._left[index] = max(0, left)
        return True

    def limit(self, color: Color) -> Limit:
        """The limits of the next `go` for `color` to move: both sides' main time left with the
        mover's byoyomi or both increments, or its time per move, nodes and depth."""
        black, white = self.controls
        control = self.controls[int(color)]
        fields: dict[str, Any] = {}
        if control.movetime_ms is not None:
            fields["movetime_ms"] = control.movetime_ms
        elif control.is_timed:
            fields["btime_ms"], fields["wtime_ms"] = self._left
            if control.increment_ms:
                fields["binc_ms"], fields["winc_ms"] = black.increment_ms, white.increment_ms
            else:
                fields["byoyomi_ms"] = control.byoyomi_ms
        if control.nodes is not None:
            fields["nodes"] = control.nodes
        if control.depth is not None:
            fields["depth"] = control.depth
        return Limit(**fields)

"""How long a search may run, written to `go` as USI spells it."""

from __future__ import annotations

from dataclasses import dataclass

from _tavlon import Color

# A search with a time limit may overrun it by this much (engine start-up of the search, the
# last iteration, the pipe) before the layer gives up on it.
SEARCH_MARGIN_S = 2.0


@dataclass(frozen=True, slots=True, kw_only=True)
class Limit:
    """A search limit. Times are in milliseconds; `btime_ms`/`wtime_ms` are the clocks of Black
    (sente) and White (gote), `binc_ms`/`winc_ms` their increments. No field set and `infinite`
    false means the engine's own choice of a search, which this layer treats as unbounded."""

    nodes: int | None = None
    depth: int | None = None
    movetime_ms: int | None = None
    btime_ms: int | None = None
    wtime_ms: int | None = None
    binc_ms: int | None = None
    winc_ms: int | None = None
    byoyomi_ms: int | None = None
    infinite: bool = False

    def go_arguments(self) -> str:
        """The words after `go` (without `ponder`), in the order engines expect them."""
        words: list[str] = []
        # USI engines read the clocks as a group: both clocks, then byoyomi or the increments.
        if self._clocked():
            words += ["btime", str(self.btime_ms or 0), "wtime", str(self.wtime_ms or 0)]
            if self.byoyomi_ms is not None:
                words += ["byoyomi", str(self.byoyomi_ms)]
            if self.binc_ms is not None or self.winc_ms is not None:
                words += ["binc", str(self.binc_ms or 0), "winc", str(self.winc_ms or 0)]
        if self.movetime_ms is not None:
            words += ["movetime", str(self.movetime_ms)]
        if self.depth is not None:
            words += ["depth", str(self.depth)]
        if self.nodes is not None:
            words += ["nodes", str(self.nodes)]
        if self.infinite:
            words.append("infinite")
        return " ".join(words)

    def time_budget_s(self, turn: Color) -> float | None:
        """The longest the search may take by its clock limits, or None when only nodes, depth
        or nothing bound it."""
        if self.infinite:
            return None
        budgets: list[int] = []
        if self.movetime_ms is not None:
            budgets.append(self.movetime_ms)
        # Any clock sends both (`go_arguments`): the side to move's, if not given, is sent as 0.
        if self._clocked():
            black = turn.is_black()
            clock = self.btime_ms if black else self.wtime_ms
            increment = self.binc_ms if black else self.winc_ms
            budgets.append((clock or 0) + (self.byoyomi_ms or 0) + (increment or 0))
        return min(budgets) / 1000.0 if budgets else None

    def _clocked(self) -> bool:
        clocks = (self.btime_ms, self.wtime_ms, self.byoyomi_ms, self.binc_ms, self.winc_ms)
        return any(value is not None for value in clocks)

"""The running score of a match: each pairing's wins, draws and losses from its first engine's
side (in total and by colour), its game pairs as pentanomial counts, the numbers the statistics
give for them, and the sequential test's ratio after every pair."""

import dataclasses
import math
from typing import Any

from _tavlon import GameResult

from tavlon.usi.match.config import SprtSettings
from tavlon.usi.match.statistics import (
    EloEstimate, draw_ratio, elo_from_pentanomial, elo_from_wdl, likelihood_of_superiority, sprt_bounds, sprt_llr,
)


def points(result: GameResult, black: bool) -> int:
    """Half points of a game's result for one side: 2 a win, 1 a draw, 0 a loss."""
    if result.is_draw():
        return 1
    return 2 if result.is_black_win() == black else 0


@dataclasses.dataclass(slots=True)
class Pairing:
    """Two engines' games, counted from the first's side: `wdl` in total, `as_black` and
    `as_white` its games by colour, `pentanomial` the finished game pairs by the first's half
    points (two losses first)."""

    first: str
    second: str
    as_black: list[int] = dataclasses.field(default_factory=lambda: [0, 0, 0])
    as_white: list[int] = dataclasses.field(default_factory=lambda: [0, 0, 0])
    pentanomial: list[int] = dataclasses.field(default_factory=lambda: [0, 0, 0, 0, 0])

    @property
    def wdl(self) -> tuple[int, int, int]:
        """Wins, draws and losses of the first engine."""
        return (self.as_black[0] + self.as_white[0], self.as_black[1] + self.as_white[1],
                self.as_black[2] + self.as_white[2])

    @property
    def games(self) -> int:
        """Games played."""
        return sum(self.wdl)

    def elo(self) -> EloEstimate:
        """The Elo difference with its interval, each game on its own."""
        return elo_from_wdl(*self.wdl)

    def elo_pairs(self) -> EloEstimate:
        """The Elo difference with its interval from the finished game pairs."""
        return elo_from_pentanomial(self.pentanomial)


class Tally:
    """A match's results so far. Games come in as they end, in any order; a game pair counts in
    the pentanomial counts and the sequential test when both its games have ended."""

    def __init__(self, names: list[str], sprt: SprtSettings | None) -> None:
        self.names = list(names)
        self.sprt = sprt
        self.pairings = {(i, j): Pairing(names[i], names[j])
                         for i in range(len(names)) for j in range(i + 1, len(names))}
        self.games = 0
        self._half_pairs: dict[object, int] = {}
        self.llr_history: list[float] = []
        self.decision: str | None = None

    def rename(self, index: int, name: str) -> None:
        """The engine of `index` is known as `name` from now on."""
        self.names[index] = name
        for (first, second), pairing in self.pairings.items():
            pairing.first, pairing.second = self.names[first], self.names[second]

    def add(self, pair: object, black: int, white: int, result: GameResult) -> None:
        """A game that ended: which game pair it belongs to, its players by index, its result."""
        self.games += 1
        first, second = min(black, white), max(black, white)
        pairing = self.pairings[(first, second)]
        first_black = first == black
        half = points(result, first_black)
        (pairing.as_black if first_black else pairing.as_white)[2 - half] += 1
        other = self._half_pairs.pop(pair, None)
        if other is None:
            self._half_pairs[pair] = half
            return
        pairing.pentanomial[half + other] += 1
        if self.sprt is not None:
            llr = sprt_llr(pairing.pentanomial, self.sprt.elo0, self.sprt.elo1)
            self.llr_history.append(llr)
            lower, upper = sprt_bounds(self.sprt.alpha, self.sprt.beta)
            if llr >= upper:
                self.decision = "H1"
            elif llr <= lower:
                self.decision = "H0"

    @property
    def llr(self) -> float:
        """The sequential test's ratio after the last finished pair; 0 before any."""
        return self.llr_history[-1] if self.llr_history else 0.0

    def score_text(self) -> str:
        """The first pairing's running score, as the progress bar shows it."""
        pairing = self.pairings[(0, 1)]
        wins, draws, losses = pairing.wdl
        text = f"+{wins} ={draws} -{losses}"
        if pairing.games:
            text += f" {_signed(pairing.elo().elo)} Elo"
        if self.llr_history:
            text += f" LLR {self.llr:.2f}"
        return text

    def summary(self) -> dict[str, Any]:
        """Every number of the results as plain values (JSON's), a number that is not finite as
        None."""
        pairings = []
        for pairing in self.pairings.values():
            wins, draws, losses = pairing.wdl
            pairings.append({
                "first": pairing.first, "second": pairing.second, "games": pairing.games,
                "wins": wins, "draws": draws, "losses": losses,
                "as_black": dict(zip(("wins", "draws", "losses"), pairing.as_black)),
                "as_white": dict(zip(("wins", "draws", "losses"), pairing.as_white)),
                "pentanomial": list(pairing.pentanomial),
                "elo": _estimate(pairing.elo()), "elo_pentanomial": _estimate(pairing.elo_pairs()),
                "likelihood_of_superiority": _finite(likelihood_of_superiority(wins, losses)),
                "draw_ratio": _finite(draw_ratio(wins, draws, losses)),
            })
        found: dict[str, Any] = {"engines": list(self.names), "games": self.games, "pairings": pairings}
        if self.sprt is not None:
            lower, upper = sprt_bounds(self.sprt.alpha, self.sprt.beta)
            found["sprt"] = {
                "elo0": self.sprt.elo0, "elo1": self.sprt.elo1, "alpha": self.sprt.alpha, "beta": self.sprt.beta,
                "lower": lower, "upper": upper, "llr": self.llr,
                "llr_after_each_pair": list(self.llr_history), "decision": self.decision,
            }
        return found

    def report(self) -> list[str]:
        """The results as lines of text."""
        lines = [f"Games: {self.games}"]
        for pairing in self.pairings.values():
            if len(self.pairings) > 1:
                lines.append(f"{pairing.first} vs {pairing.second}")
            wins, draws, losses = pairing.wdl
            black, white = pairing.as_black, pairing.as_white
            lines += [
                f"Score of {pairing.first} vs {pairing.second}: +{wins} ={draws} -{losses}"
                f" (as Black +{black[0]} ={black[1]} -{black[2]}, as White +{white[0]} ={white[1]} -{white[2]})",
                f"Elo: {_interval(pairing.elo())} (95 %), from pairs {_interval(pairing.elo_pairs())}",
                f"Pairs (0, 1/2, 1, 3/2, 2 points): {pairing.pentanomial}",
                f"LOS: {100 * likelihood_of_superiority(wins, losses):.1f} %, draw ratio: "
                + ("-" if not pairing.games else f"{100 * draw_ratio(wins, draws, losses):.1f} %"),
            ]
        if self.sprt is not None:
            lower, upper = sprt_bounds(self.sprt.alpha, self.sprt.beta)
            verdict = {"H0": "H0 accepted", "H1": "H1 accepted", None: "no decision"}[self.decision]
            lines.append(f"SPRT [{self.sprt.elo0:g}, {self.sprt.elo1:g}] normalized Elo: LLR {self.llr:.2f} "
                         f"({lower:.2f}, {upper:.2f}), {verdict}")
        return lines


def _signed(value: float) -> str:
    return "nan" if math.isnan(value) else f"{value:+.1f}"


def _interval(estimate: EloEstimate) -> str:
    if math.isnan(estimate.elo):
        return "-"
    margin = estimate.margin
    if math.isfinite(margin):
        return f"{_signed(estimate.elo)} ± {margin:.1f}"
    # An interval unbounded on one side has no half-width to print: its two ends say what is known.
    return f"{_signed(estimate.elo)} [{_signed(estimate.low)}, {_signed(estimate.high)}]"


def _finite(value: float) -> float | None:
    return value if math.isfinite(value) else None


def _estimate(estimate: EloEstimate) -> dict[str, float | None]:
    return {"elo": _finite(estimate.elo), "low": _finite(estimate.low), "high": _finite(estimate.high),
            "margin": _finite(estimate.margin)}

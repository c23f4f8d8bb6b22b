"""A match's numbers as plain functions of its counts: the Elo difference with its 95 % interval
(from wins, draws and losses, or from the pentanomial counts of game pairs), the likelihood of
superiority, the draw ratio, and the sequential test's log-likelihood ratio with its bounds."""

import dataclasses
import math
from collections.abc import Callable, Sequence
from statistics import NormalDist

# The two-sided 95 % quantile of the normal distribution.
_Z95 = NormalDist().inv_cdf(0.975)

# Scores of a game pair for the first engine, per game: the index of a pentanomial count is the
# pair's points counted in half points (0 two losses, 1 a loss and a draw, 2 two draws or a win
# and a loss, 3 a win and a draw, 4 two wins).
PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)
_GAME_SCORES = (0.0, 0.5, 1.0)


@dataclasses.dataclass(frozen=True, slots=True)
class EloEstimate:
    """An Elo difference and its 95 % interval. `elo` is infinite for a score of 0 or 1, and
    every field is NaN before any game; `margin` is half the interval's width, as match reports
    print it."""

    elo: float
    low: float
    high: float

    @property
    def margin(self) -> float:
        """Half the width of the interval."""
        return (self.high - self.low) / 2


def elo_of_score(score: float) -> float:
    """The logistic Elo difference that gives the expected score `score` (0 to 1)."""
    if math.isnan(score):
        return math.nan
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return 400.0 * math.log10(score / (1.0 - score))


def _mean_and_variance(scores: Sequence[float], counts: Sequence[float]) -> tuple[float, float, float]:
    """The number of outcomes, their mean score and the variance of one outcome."""
    total = float(sum(counts))
    if total <= 0:
        return 0.0, math.nan, math.nan
    mean = sum(s * c for s, c in zip(scores, counts)) / total
    variance = sum(c * (s - mean) ** 2 for s, c in zip(scores, counts)) / total
    return total, mean, variance


def _estimate(scores: Sequence[float], counts: Sequence[float]) -> EloEstimate:
    total, mean, variance = _mean_and_variance(scores, counts)
    if total == 0:
        return EloEstimate(math.nan, math.nan, math.nan)
    spread = _Z95 * math.sqrt(variance / total)
    return EloEstimate(elo_of_score(mean), elo_of_score(mean - spread), elo_of_score(mean + spread))


def elo_from_wdl(wins: int, draws: int, losses: int) -> EloEstimate:
    """The Elo difference and its 95 % interval from the first engine's wins, draws and losses,
    each game taken on its own (the trinomial model)."""
    return _estimate(_GAME_SCORES, (losses, draws, wins))


def elo_from_pentanomial(counts: Sequence[int]) -> EloEstimate:
    """The Elo difference and its 95 % interval from the five pentanomial counts of game pairs
    (two losses, a loss and a draw, two draws or a win and a loss, a win and a draw, two wins):
    each pair one outcome, which keeps the two games of an opening together."""
    _check_pentanomial(counts)
    return _estimate(PAIR_SCORES, counts)


def likelihood_of_superiority(wins: int, losses: int) -> float:
    """The probability that the first engine is the stronger, from its wins and losses (draws
    tell nothing of it); 0.5 before any decisive game."""
    if wins + losses == 0:
        return 0.5
    return 0.5 * (1.0 + math.erf((wins - losses) / math.sqrt(2.0 * (wins + losses))))


def draw_ratio(wins: int, draws: int, losses: int) -> float:
    """The share of drawn games; NaN before any game."""
    games = wins + draws + losses
    return draws / games if games else math.nan


def sprt_bounds(alpha: float, beta: float) -> tuple[float, float]:
    """The log-likelihood ratios at which the sequential test stops: at or below the first H0 is
    accepted, at or above the second H1, for the error rates `alpha` (accepting H1 when H0 holds)
    and `beta` (accepting H0 when H1 holds)."""
    if not (0.0 < alpha < 1.0 and 0.0 < beta < 1.0):
        raise ValueError("alpha and beta must lie between 0 and 1")
    return math.log(beta / (1.0 - alpha)), math.log((1.0 - beta) / alpha)


def sprt_llr(counts: Sequence[int], elo0: float, elo1: float) -> float:
    """The generalized log-likelihood ratio of H1 (normalized Elo `elo1`) against H0 (`elo0`)
    from the five pentanomial counts of game pairs.

    Normalized Elo scales the score's distance from one half by its standard deviation, so that
    the bounds mean the same number of games to a decision whatever the draw rate; each
    hypothesis is represented by the distribution of pair outcomes closest to the observed one
    that satisfies it (its maximum-likelihood estimate under the constraint)."""
    _check_pentanomial(counts)
    return _normalized_llr(PAIR_SCORES, counts, elo0, elo1, math.sqrt(2.0))


def sprt_llr_wdl(wins: int, draws: int, losses: int, elo0: float, elo1: float) -> float:
    """The generalized log-likelihood ratio as `sprt_llr`, from games taken on their own."""
    return _normalized_llr(_GAME_SCORES, (losses, draws, wins), elo0, elo1, 1.0)


def _check_pentanomial(counts: Sequence[int]) -> None:
    if len(counts) != len(PAIR_SCORES):
        raise ValueError(f"pentanomial counts are {len(PAIR_SCORES)} numbers, not {len(counts)}")


# An empty outcome counts as this many so that a run of one outcome alone (every pair won) still
# has a spread, and still moves the ratio.
_EMPTY_COUNT = 1e-3


def _normalized_llr(scores: Sequence[float], counts: Sequence[int], elo0: float, elo1: float,
                    pair_factor: float) -> float:
    if sum(counts) == 0:
        return 0.0
    regularized = [float(c) if c > 0 else _EMPTY_COUNT for c in counts]
    total = sum(regularized)
    observed = [c / total for c in regularized]
    # The normalized score t = (mean - 1/2) / (pair_factor * deviation) of each hypothesis.
    scale = pair_factor * math.log(10.0) / 800.0
    under0 = _closest_distribution(scores, observed, elo0 * scale)
    under1 = _closest_distribution(scores, observed, elo1 * scale)
    return total * sum(p * (math.log(p1) - math.log(p0)) for p, p0, p1 in zip(observed, under0, under1))


def _closest_distribution(scores: Sequence[float], observed: Sequence[float], target: float) -> list[float]:
    """The distribution over `scores` of most likelihood for the observed frequencies among those
    whose normalized score is `target`, found by the fixed-point iteration on Lagrange's
    condition: p_i = observed_i / (1 + theta * phi_i), with phi the constraint's gradient."""
    current = [1.0 / len(scores)] * len(scores)
    for _ in range(32):
        mean = sum(s * p for s, p in zip(scores, current))
        deviation = math.sqrt(sum(p * (s - mean) ** 2 for s, p in zip(scores, current)))
        if deviation < 1e-15:
            break
        phi = [s - 0.5 - 0.5 * target * deviation * (1.0 + ((s - mean) / deviation) ** 2) for s in scores]
        low, high = min(phi), max(phi)
        if low * high >= 0:
            break
        theta = _decreasing_root(lambda t: sum(p * f / (1.0 + t * f) for p, f in zip(observed, phi)),
                                 -1.0 / high, -1.0 / low)
        following = [p / (1.0 + theta * f) for p, f in zip(observed, phi)]
        change = sum(abs(a - b) for a, b in zip(following, current))
        current = following
        if change < 1e-12:
            break
    return current


def _decreasing_root(function: Callable[[float], float], low: float, high: float) -> float:
    """The root of a function that decreases from +inf to -inf over the open interval, by
    bisection (every probability stays positive inside it)."""
    for _ in range(200):
        middle = (low + high) / 2
        if middle in (low, high):
            break
        if function(middle) > 0:
            low = middle
        else:
            high = middle
    return (low + high) / 2


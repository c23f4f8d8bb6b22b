"""The match statistics against values computed here by other roads: per-game score lists through
the standard library's statistics, published sequential-test ratios, and a brute-force search for
the most likely distribution under each hypothesis."""

import math
import statistics
from statistics import NormalDist

import pytest

from tavlon import GameResult
from tavlon.usi.match.statistics import (
    elo_from_pentanomial, elo_from_wdl, elo_of_score, draw_ratio, likelihood_of_superiority, sprt_bounds,
    sprt_llr, sprt_llr_wdl,
)
from tavlon.usi.match.tally import Tally

Z = NormalDist().inv_cdf(0.975)


def logistic_elo(score):
    return 400.0 * math.log10(score / (1.0 - score))


def interval_of(outcomes):
    """Elo and its interval from a list of single outcomes (game scores or pair scores per game)."""
    mean = statistics.fmean(outcomes)
    error = math.sqrt(statistics.pvariance(outcomes) / len(outcomes))
    return logistic_elo(mean), logistic_elo(mean - Z * error), logistic_elo(mean + Z * error)


@pytest.mark.parametrize("wins, draws, losses", [(60, 0, 40), (30, 50, 20), (1, 1, 1), (12, 70, 18), (5, 0, 3)])
def test_wdl_elo_matches_per_game_scores(wins, draws, losses):
    games = [1.0] * wins + [0.5] * draws + [0.0] * losses
    elo, low, high = interval_of(games)
    estimate = elo_from_wdl(wins, draws, losses)
    assert estimate.elo == pytest.approx(elo, abs=1e-9)
    assert estimate.low == pytest.approx(low, abs=1e-9)
    assert estimate.high == pytest.approx(high, abs=1e-9)


def test_sixty_wins_forty_losses():
    # +70.4 Elo; the interval runs from +2.8 to +143.9, half its width 70.57.
    estimate = elo_from_wdl(60, 0, 40)
    assert round(estimate.elo, 1) == 70.4
    assert round(estimate.low, 1) == 2.8 and round(estimate.high, 1) == 143.9
    assert round(estimate.margin, 2) == 70.57


@pytest.mark.parametrize("counts", [(3, 10, 20, 12, 5), (0, 0, 7, 0, 0), (1, 2, 3, 4, 20), (10, 10, 5, 1, 0)])
def test_pentanomial_elo_matches_pair_scores(counts):
    pairs = [points / 4 for points, count in enumerate(counts) for _ in range(count)]
    mean = statistics.fmean(pairs)
    estimate = elo_from_pentanomial(counts)
    if statistics.pvariance(pairs) == 0:
        assert estimate.elo == pytest.approx(logistic_elo(mean)) and estimate.margin == 0
        return
    elo, low, high = interval_of(pairs)
    assert (estimate.elo, estimate.low, estimate.high) == pytest.approx((elo, low, high), abs=1e-9)


@pytest.mark.parametrize("wins, draws, losses, elo", [
    (10, 0, 0, math.inf), (0, 3, 0, 0.0), (0, 0, 4, -math.inf),
])
def test_elo_at_the_edges(wins, draws, losses, elo):
    assert elo_from_wdl(wins, draws, losses).elo == elo


def test_an_interval_past_a_whole_score_is_unbounded():
    # Four pairs won and one lost: the upper end of the score's interval passes 1.
    estimate = elo_from_pentanomial((1, 0, 0, 0, 4))
    assert estimate.high == math.inf and math.isfinite(estimate.low)


def test_no_game_gives_no_number():
    assert all(math.isnan(v) for v in (elo_from_wdl(0, 0, 0).elo, elo_from_pentanomial((0,) * 5).margin,
                                        draw_ratio(0, 0, 0), elo_of_score(math.nan)))
    assert sprt_llr((0,) * 5, 0, 5) == 0.0


def test_pentanomial_takes_five_counts():
    with pytest.raises(ValueError, match="pentanomial counts are 5 numbers, not 3"):
        elo_from_pentanomial((1, 2, 3))


@pytest.mark.parametrize("wins, losses", [(60, 40), (40, 60), (7, 3), (0, 5), (100, 100)])
def test_likelihood_of_superiority(wins, losses):
    # The normal approximation of the wins among the decisive games.
    expected = NormalDist(mu=(wins + losses) / 2, sigma=math.sqrt(wins + losses) / 2).cdf(wins)
    assert likelihood_of_superiority(wins, losses) == pytest.approx(expected, abs=1e-12)
    assert likelihood_of_superiority(0, 0) == 0.5


def test_draw_ratio():
    assert draw_ratio(30, 50, 20) == 0.5


@pytest.mark.parametrize("alpha, beta, low, high", [(0.05, 0.05, -2.94, 2.94), (0.05, 0.1, -2.25, 2.89)])
def test_sprt_bounds(alpha, beta, low, high):
    assert tuple(round(b, 2) for b in sprt_bounds(alpha, beta)) == (low, high)


@pytest.mark.parametrize("alpha, beta", [(0, 0.05), (0.05, 1.0)])
def test_sprt_bounds_refuse_rates_outside_zero_and_one(alpha, beta):
    with pytest.raises(ValueError, match="alpha and beta must lie between 0 and 1"):
        sprt_bounds(alpha, beta)


# Finished tests of a public testing framework for a chess engine, with the ratio it published
# (normalized Elo bounds, alpha = beta = 0.05).
PUBLISHED = [
    ((19, 4020, 10316, 4215, 24), -1.75, 0.25, 2.94),
    ((103, 3851, 8316, 3728, 98), 0.0, 2.0, -2.03),
    ((291, 10353, 21899, 10175, 306), 0.0, 2.0, -3.08),
    ((99, 3323, 8399, 3606, 109), 0.0, 2.0, 2.98),
    ((2, 40, 72, 14, 0), 0.0, 2.0, -0.36),
    ((900, 30596, 67292, 30899, 809), 0.0, 2.0, -2.96),
    ((45, 8506, 25934, 8883, 57), 0.5, 2.5, 2.94),
    ((105, 19880, 51075, 20005, 108), 0.5, 2.5, -2.94),
]


@pytest.mark.parametrize("counts, elo0, elo1, llr", PUBLISHED)
def test_sprt_llr_matches_published_ratios(counts, elo0, elo1, llr):
    assert round(sprt_llr(counts, elo0, elo1), 2) == llr


def brute_force_llr(counts, scores, elo0, elo1, pair_factor):
    """The log-likelihood ratio with each hypothesis's most likely distribution found by search:
    over a fine grid of the middle outcome's share, the outer shares are set by bisection so
    that the normalized score is the hypothesis's (three outcomes only)."""
    total = sum(counts)
    observed = [c / total for c in counts]

    def best(elo):
        target = elo * pair_factor * math.log(10) / 800
        best_value = -math.inf
        for step in range(1, 4000):
            middle = step / 4000
            low, high = 0.0, 1.0 - middle  # the share of the best outcome
            for _ in range(100):
                top = (low + high) / 2
                p = (1.0 - middle - top, middle, top)
                mean = sum(s * q for s, q in zip(scores, p))
                deviation = math.sqrt(sum(q * (s - mean) ** 2 for s, q in zip(scores, p)))
                if deviation == 0 or (mean - 0.5) / deviation < target:
                    low = top
                else:
                    high = top
            if min(p) <= 0:
                continue
            best_value = max(best_value, sum(o * math.log(q) for o, q in zip(observed, p)))
        return best_value

    return total * (best(elo1) - best(elo0))


@pytest.mark.parametrize("wins, draws, losses, elo0, elo1", [(60, 50, 40, 0, 10), (20, 60, 30, -5, 5), (8, 2, 1, 0, 20)])
def test_sprt_llr_wdl_matches_a_brute_force_search(wins, draws, losses, elo0, elo1):
    expected = brute_force_llr((losses, draws, wins), (0.0, 0.5, 1.0), elo0, elo1, 1.0)
    assert sprt_llr_wdl(wins, draws, losses, elo0, elo1) == pytest.approx(expected, abs=2e-3)


def elo_line(first_points):
    """The report's Elo line after games whose half points for the first engine are given, the
    engines swapping colours within each pair."""
    tally = Tally(["A", "B"], None)
    for number, half_points in enumerate(first_points):
        black, white = (0, 1) if number % 2 == 0 else (1, 0)
        first_won_as_black = (half_points == 2) == (black == 0)
        result = GameResult.DRAW_BY_REPETITION if half_points == 1 else (
            GameResult.BLACK_WIN if first_won_as_black else GameResult.WHITE_WIN)
        tally.add(number // 2, black, white, result)
    return next(line for line in tally.report() if line.startswith("Elo: "))


# An interval with an unbounded end is printed as its two ends: a half-width would hide the finite one.
@pytest.mark.parametrize(("first_points", "line"), [
    ([2, 0] * 5, "Elo: +0.0 ± 251.8 (95 %), from pairs +0.0 ± 0.0"),
    ([2, 2] + [0] * 8, "Elo: -240.8 [-inf, -36.3] (95 %), from pairs -240.8 [-inf, +35.3]"),
    ([2, 2], "Elo: +inf [+inf, +inf] (95 %), from pairs +inf [+inf, +inf]"),
    ([0] * 4, "Elo: -inf [-inf, -inf] (95 %), from pairs -inf [-inf, -inf]"),
])
def test_the_report_prints_an_interval_by_its_ends_when_one_is_unbounded(first_points, line):
    assert elo_line(first_points) == line

"""Engine-against-engine matches: a scheduler of games (in pairs with colours swapped, in
parallel), a referee that checks every move on a board and names the ending, the records written
through `tavlon.Record`, and the statistics of the results as plain functions of their counts."""

from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.config import EngineSpec, MatchConfig, SprtSettings
from tavlon.usi.match.endings import Ending
from tavlon.usi.match.openings import Opening, opening_order, read_openings
from tavlon.usi.match.scheduler import FinishedGame, Match, MatchError, ScheduledGame
from tavlon.usi.match.statistics import (
    EloEstimate, draw_ratio, elo_from_pentanomial, elo_from_wdl, likelihood_of_superiority, sprt_bounds, sprt_llr,
    sprt_llr_wdl,
)
from tavlon.usi.match.tally import Pairing, Tally
from tavlon.usi.match.timecontrol import MatchTimeControl

__all__ = [
    "AdjudicationRules",
    "EloEstimate",
    "Ending",
    "EngineSpec",
    "FinishedGame",
    "Match",
    "MatchConfig",
    "MatchError",
    "MatchTimeControl",
    "Opening",
    "Pairing",
    "ScheduledGame",
    "SprtSettings",
    "Tally",
    "draw_ratio",
    "elo_from_pentanomial",
    "elo_from_wdl",
    "likelihood_of_superiority",
    "opening_order",
    "read_openings",
    "sprt_bounds",
    "sprt_llr",
    "sprt_llr_wdl",
]

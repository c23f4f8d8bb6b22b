"""Driving USI engines: `Engine` (blocking) and `AsyncEngine` (asyncio) start an engine, search
positions of a `tavlon.Board` and read what the engine says as typed values.

Every wait has a deadline and every fault ends in an exception: `EngineTerminated` when the
engine's process ends (and from every call once the engine has ended), `EngineTimeout` when a
deadline passes (the engine is then killed), `EngineError` when it breaks the protocol.
"""

from tavlon.usi.engine import Analysis, Engine
from tavlon.usi.errors import EngineError, EngineTerminated, EngineTimeout
from tavlon.usi.info import Info, Score
from tavlon.usi.limit import Limit
from tavlon.usi.options import Option
from tavlon.usi.results import MateAnswer, PlayResult
from tavlon.usi.session import AsyncAnalysis, AsyncEngine

__all__ = [
    "Analysis",
    "AsyncAnalysis",
    "AsyncEngine",
    "Engine",
    "EngineError",
    "EngineTerminated",
    "EngineTimeout",
    "Info",
    "Limit",
    "MateAnswer",
    "Option",
    "PlayResult",
    "Score",
]

# Matches between engines, built on the layer above.
from tavlon.usi.match import (  # noqa: E402
    AdjudicationRules, EloEstimate, Ending, EngineSpec, FinishedGame, Match, MatchConfig, MatchError,
    MatchTimeControl, Opening, Pairing, ScheduledGame, SprtSettings, Tally, draw_ratio, elo_from_pentanomial,
    elo_from_wdl, likelihood_of_superiority, opening_order, read_openings, sprt_bounds, sprt_llr, sprt_llr_wdl,
)

__all__ += [
    "AdjudicationRules", "EloEstimate", "Ending", "EngineSpec", "FinishedGame", "Match", "MatchConfig", "MatchError",
    "MatchTimeControl", "Opening", "Pairing", "ScheduledGame", "SprtSettings", "Tally", "draw_ratio",
    "elo_from_pentanomial", "elo_from_wdl", "likelihood_of_superiority", "opening_order", "read_openings",
    "sprt_bounds", "sprt_llr", "sprt_llr_wdl",
]

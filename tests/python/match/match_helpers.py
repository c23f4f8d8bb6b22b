"""Matches between the project's test engines, and what they played."""

import pathlib
import shlex
import sys

from engine_helpers import engine_env

from tavlon.usi.match.config import EngineSpec, MatchConfig
from tavlon.usi.match.scheduler import Match
from tavlon.usi.match.timecontrol import MatchTimeControl

ENGINE = pathlib.Path(__file__).resolve().parents[2] / "engines" / "match_test_engine.py"


def match_engine(*flags, tc="nodes=1000", name=None, **options):
    """An engine of a match: the match test engine with `flags`, under the time control `tc`."""
    return EngineSpec([sys.executable, str(ENGINE), *flags], MatchTimeControl.parse(tc), name=name,
                      options=options, env=engine_env())


def engine_words(*flags, name=None, tc="nodes=100"):
    """The words of `tavlon match` that name the match test engine with `flags`."""
    words = ["cmd=" + shlex.join([sys.executable, str(ENGINE), *flags]), f"tc={tc}"]
    return ["--engine", *words, *([f"name={name}"] if name else [])]


def play(*engines, **settings):
    """Runs a match to its end; its games in the order they ended, and the match."""
    match = Match(MatchConfig(list(engines), **settings))
    return list(match.run()), match


def moves_of(record):
    return [entry.move.to_usi() for entry in record.moves]

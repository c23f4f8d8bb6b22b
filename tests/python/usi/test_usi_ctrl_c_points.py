"""Ctrl-C at each line of a blocking call in turn, before, during and after the hand-over to the
engine's thread, in its wait and in its cleanup (once, or at every line from there on): the call
either never starts or is stopped as a cancelled asyncio call is, and the engine answers a search
after each."""

import re

import pytest

from tavlon import Board
from tavlon.usi import Limit

from ctrl_c_points import interrupted_at_each_line
from engine_helpers import open_test_engine
from interrupt_helpers import INFINITE, LONG, multipv_at_each_go

# The check after each interrupt: a search that answers at once.
CHECK = Limit(depth=1)
# A hang guard: the check waits for the interrupted search's answer first, which comes at once.
CHECK_S = 10.0
# `go mate` searches until stopped, as it does on some engines.
UNBOUNDED_MATE = ("--mate-answer", "unbounded")


def _analysis_waited(engine):
    analysis = engine.analysis(Board(), multipv=2)
    return analysis.wait


# Each call as the engine is given it: what prepares it (outside the interrupts), then the call.
CALLS = {
    "play": lambda engine: lambda: engine.play(Board(), INFINITE, timeout=LONG),
    "analyse multipv 3": lambda engine: lambda: engine.analyse(Board(), INFINITE, multipv=3, timeout=LONG),
    "mate": lambda engine: lambda: engine.mate(Board(), time_ms=int(LONG * 1000)),
    "analysis": lambda engine: lambda: engine.analysis(Board(), multipv=2),
    "analysis wait": _analysis_waited,
    "configure": lambda engine: lambda: engine.configure({"USI_Hash": 32}),
    "new_game": lambda engine: engine.new_game,
    "ready": lambda engine: engine.ready,
    "game_over": lambda engine: lambda: engine.game_over("draw"),
}


def each_search_stopped(lines):
    """Every search that runs until stopped was stopped before the next command that searches;
    each check searched one PV."""
    searches = [line for line in lines if re.match(r"(go|stop)\b", line)]
    for at, line in enumerate(searches):
        if line in ("go infinite", f"go mate {int(LONG * 1000)}"):
            assert searches[at + 1] == "stop", searches[at:at + 3]
    checks = [multipv for line, multipv in zip([line for line in lines if line.startswith("go")],
                                               multipv_at_each_go(lines)) if line == "go depth 1"]
    assert set(checks) == {1}


# A second Ctrl-C in the cleanup, at every line from the first on: the cleanup is one for all
# calls, but for a search that stops, a result that came as the interrupt did, and none.
STORMED = ("play", "analysis", "ready")


@pytest.mark.parametrize(("prepare", "storm"), [(call, False) for call in CALLS.values()]
                         + [(CALLS[name], True) for name in STORMED],
                         ids=list(CALLS) + [f"{name}-storm" for name in STORMED])
def test_ctrl_c_at_each_line_of_a_call_leaves_the_engine_usable(prepare, storm, sent):
    def check(line):
        assert Board().is_legal_move(engine.play(Board(), CHECK, timeout=CHECK_S).move), f"line {line}"

    with open_test_engine(*UNBOUNDED_MATE) as engine:
        rounds = interrupted_at_each_line(lambda: prepare(engine), check, storm=storm)
    assert rounds > 10
    each_search_stopped(sent())

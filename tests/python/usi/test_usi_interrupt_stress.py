"""Ctrl-C at random moments of blocking calls, quits (several threads' at once among them) and
opens on the test engine, and cancels at random moments of the asyncio front end's: every search
after one answers in time, and no command reaches an engine while it searches. A longer run
against a real engine is in test_usi_real_engine.py."""

import asyncio
import logging

from tavlon import Board
from tavlon.usi import Limit

from engine_helpers import open_async_test_engine, open_test_engine
from interrupt_stress import cancel_stress, no_command_during_a_search, stress

ROUNDS = 150


def test_ctrl_c_at_random_moments_never_leaves_a_call_waiting(caplog):
    caplog.set_level(logging.DEBUG, logger="tavlon.usi.trace")
    mate = lambda engine: engine.mate(Board(), time_ms=60000)  # noqa: E731
    figures = stress(lambda: open_test_engine("--mate-answer", "unbounded"), ROUNDS, Limit(depth=1), seed=20261217,
                     extra_calls=[mate])
    print(figures)
    assert figures.hangs == 0
    assert figures.interrupts > ROUNDS // 2
    no_command_during_a_search(record.getMessage() for record in caplog.records if record.name == "tavlon.usi.trace")


def test_cancels_at_random_moments_never_leave_a_call_waiting(caplog):
    caplog.set_level(logging.DEBUG, logger="tavlon.usi.trace")
    mate = lambda engine: engine.mate(Board(), time_ms=60000)  # noqa: E731
    figures = asyncio.run(cancel_stress(lambda: open_async_test_engine("--mate-answer", "unbounded"), ROUNDS,
                                        Limit(depth=1), seed=20261217, extra_calls=[mate]))
    print(figures)
    assert figures.hangs == 0
    assert figures.interrupts > ROUNDS // 2
    no_command_during_a_search(record.getMessage() for record in caplog.records if record.name == "tavlon.usi.trace")

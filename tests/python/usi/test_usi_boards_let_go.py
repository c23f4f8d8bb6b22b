"""No call keeps the caller's board once it has returned or raised: after each kind of failure,
of either front end, a collection run on another thread finds no board of the caller's in a
cycle (it would free it there, which the module reports, a board belonging to the thread that
made it). Each failure drops what it made: its error is caught without a name, its engine ended."""

import asyncio
import contextlib
import gc
import sys
import threading

import pytest

from tavlon import Board
from tavlon.usi import EngineError, EngineTerminated, EngineTimeout, Limit

from engine_helpers import open_async_test_engine, open_test_engine
from interrupt_helpers import INFINITE, LONG, interrupted_once

DEPTH = Limit(depth=3)
# Short enough to fail fast, long enough for the test engine to start.
DEADLINE_S = 0.3
# The engine's own timeout where it ignores stop: past it, the stopped search's engine is killed.
DEAF_TIMEOUT_S = 0.5


def _expecting(kind, call):
    """Runs `call`, which must raise `kind`; nothing of the error is kept."""
    try:
        call()
    except kind:
        return
    raise AssertionError(f"{kind.__name__} not raised")


async def _expecting_async(kind, call):
    try:
        await call()
    except kind:
        return
    raise AssertionError(f"{kind.__name__} not raised")


async def _async_deadline():
    engine = await open_async_test_engine("--hang-at", "go")
    await _expecting_async(EngineTimeout, lambda: engine.play(Board(), DEPTH, timeout=DEADLINE_S))
    await engine.quit()


async def _async_ended():
    engine = await open_async_test_engine("--exit-at", "go")
    await _expecting_async(EngineTerminated, lambda: engine.play(Board(), DEPTH))
    await engine.quit()


async def _async_deaf_to_stop():
    engine = await open_async_test_engine("--hang-at", "stop", timeout=DEAF_TIMEOUT_S)
    await _expecting_async(TimeoutError, lambda: asyncio.wait_for(engine.play(Board(), INFINITE), DEADLINE_S))
    await _expecting_async(EngineTerminated, lambda: engine.play(Board(), DEPTH))
    await engine.quit()


async def _async_cancelled():
    engine = await open_async_test_engine()
    await _expecting_async(TimeoutError, lambda: asyncio.wait_for(engine.play(Board(), INFINITE), DEADLINE_S))
    await engine.play(Board(), DEPTH)
    await engine.quit()


def _deadline():
    with open_test_engine("--hang-at", "go") as engine:
        _expecting(EngineTimeout, lambda: engine.play(Board(), DEPTH, timeout=DEADLINE_S))


def _ended():
    with open_test_engine("--exit-at", "go") as engine:
        _expecting(EngineTerminated, lambda: engine.play(Board(), DEPTH))


def _interrupted(engine):
    with interrupted_once(lambda: engine._engine._running is not None):
        _expecting(KeyboardInterrupt, lambda: engine.play(Board(), INFINITE, timeout=LONG))


def _deaf_to_stop():
    with open_test_engine("--hang-at", "stop", timeout=DEAF_TIMEOUT_S) as engine:
        _interrupted(engine)
        _expecting(EngineTerminated, lambda: engine.play(Board(), DEPTH))


def _interrupted_then_played():
    with open_test_engine() as engine:
        _interrupted(engine)
        engine.play(Board(), DEPTH)


FAILURES = {
    "asyncio deadline": lambda: asyncio.run(_async_deadline()),
    "asyncio engine ended": lambda: asyncio.run(_async_ended()),
    "asyncio deaf to stop": lambda: asyncio.run(_async_deaf_to_stop()),
    "asyncio cancelled": lambda: asyncio.run(_async_cancelled()),
    "blocking deadline": _deadline,
    "blocking engine ended": _ended,
    "blocking deaf to stop": _deaf_to_stop,
    "blocking interrupted": _interrupted_then_played,
}


@contextlib.contextmanager
def reported_unraisable():
    """What the interpreter reports as unraisable while the block runs, as text."""
    reported = []
    hook, sys.unraisablehook = sys.unraisablehook, lambda unraisable: reported.append(repr(unraisable.exc_value))
    try:
        yield reported
    finally:
        sys.unraisablehook = hook


@pytest.mark.parametrize("failure", FAILURES.values(), ids=FAILURES.keys())
def test_a_failed_call_keeps_no_board_of_the_caller(failure):
    gc.collect()
    gc.disable()
    try:
        failure()
        with reported_unraisable() as reported:
            collector = threading.Thread(target=gc.collect)
            collector.start()
            collector.join()
    finally:
        gc.enable()
    assert reported == []

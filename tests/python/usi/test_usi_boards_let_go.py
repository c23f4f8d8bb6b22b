"""No call keeps the caller's board once it has returned or raised: after each kind of failure,
of either front end, a collection run on another thread finds no board of the caller's in a
cycle (it would free it there, which the module reports, a board belonging to the thread that
made it). Each failure drops what it made: its error is caught without a name, its engine ended.
And what a blocking call raises is not what the engine's thread keeps: a frame whose call failed,
each of six ways many times over, is freed as it returns, though that thread keeps every error
its tasks raised, and collections on this thread and another find nothing left. The fault an
engine kept as it ended, a search left running, holds no frame of the calls that meet it or are
refused for it, before and after quit, and its blocking `Engine` is freed once dropped."""

import asyncio
import contextlib
import gc
import os
import pathlib
import signal
import sys
import threading
import weakref

import pytest

from tavlon import Board
from tavlon.usi import Engine, EngineError, EngineTerminated, EngineTimeout, Limit

from engine_helpers import open_async_test_engine, open_test_engine
from failure_helpers import Held, collect_on_another_thread_then_this, collection_held, frame_outlived
from interrupt_helpers import INFINITE, LONG, interrupted_once, until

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
    # The search the last round's interrupt stopped is let go of on the engine's thread: once it
    # is, a search running is this round's.
    assert until(lambda: engine._engine._running is None)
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
    with collection_held():
        failure()
        with reported_unraisable() as reported:
            collect_on_another_thread_then_this()
    assert reported == []


# Rounds of each failure of a blocking call below, each a new race between the caller letting go
# of what the call raised and the engine's thread; more on request.
ROUNDS = int(os.environ.get("TAVLON_LET_GO_ROUNDS", "10"))
# A shell script that starts at once, never answers a search and ignores stop (quit too, "deaf").
MINIMAL = pathlib.Path(__file__).resolve().parents[2] / "engines" / "usi_minimal_engine.sh"
# Its timeout, and that of a quit cutting a search short: past it the engine is killed.
MINIMAL_TIMEOUT_S = 0.3
QUIT_S = 0.05


def open_minimal(*flags):
    return Engine.open([str(MINIMAL), *flags], timeout=MINIMAL_TIMEOUT_S)


def once_searching(engine, then):
    """A thread that runs `then()` once `engine` has sent a search."""
    thread = threading.Thread(target=lambda: until(lambda: engine._engine._running is not None) and then())
    thread.start()
    return thread


def _refused_option(engine):
    return frame_outlived(engine, lambda board: engine.configure({"MultiPV": 0}), ValueError)


def _play_ended_by_a_quit(_):
    with open_minimal("deaf") as engine:
        quitting = once_searching(engine, lambda: engine.quit(QUIT_S))
        outlived = frame_outlived(engine, lambda board: engine.play(board, INFINITE), EngineTerminated)
        quitting.join()
    return outlived


def _analyse_past_its_deadline(_):
    with open_minimal() as engine:
        return frame_outlived(engine, lambda board: engine.analyse(board, INFINITE, timeout=QUIT_S), EngineTimeout)


def _killed_in_play(_):
    with open_minimal() as engine:
        group = engine._engine._process.pid
        killing = once_searching(engine, lambda: os.killpg(group, signal.SIGKILL))
        outlived = frame_outlived(engine, lambda board: engine.play(board, INFINITE), EngineTerminated)
        killing.join()
    return outlived


def _worker_in_play_as_this_thread_quits(_):
    outlived = []
    with open_minimal("deaf") as engine:
        worker = threading.Thread(target=lambda: outlived.append(
            frame_outlived(engine, lambda board: engine.play(board, INFINITE), EngineTerminated)))
        worker.start()
        until(lambda: engine._engine._running is not None)
        engine.quit(QUIT_S)
        worker.join()
    return outlived[0]


def _interrupted(engine):
    # The search the last round's interrupt stopped is let go of on the engine's thread: once it
    # is, a search running is this round's.
    assert until(lambda: engine._engine._running is None)
    with interrupted_once(lambda: engine._engine._running is not None):
        return frame_outlived(engine, lambda board: engine.play(board, INFINITE, timeout=LONG), KeyboardInterrupt)


# Each failure of a blocking call, given an engine of the test's that it may use or not: whether
# the frame of the call outlived it.
FAILURES_OF_A_CALL = {
    "an option refused": _refused_option,
    "play ended by a quit from another thread": _play_ended_by_a_quit,
    "analyse past its deadline": _analyse_past_its_deadline,
    "the engine killed during play": _killed_in_play,
    "a worker in play as this thread quits": _worker_in_play_as_this_thread_quits,
    "an interrupted play": _interrupted,
}


@pytest.mark.parametrize("failure", FAILURES_OF_A_CALL.values(), ids=FAILURES_OF_A_CALL.keys())
def test_what_a_failed_call_raised_keeps_no_frame_of_it(failure):
    with collection_held():
        with open_test_engine() as engine:
            outlived = [round_ for round_ in range(ROUNDS) if failure(engine)]
        with reported_unraisable() as reported:
            collect_on_another_thread_then_this()
    assert outlived == []
    assert reported == []


# A search left running, whose stop the test engine started with `--exit-at stop` ends with.
LEFT_RUNNING = {
    "analysis": lambda engine: engine.analysis(Board()),
    "ponder": lambda engine: engine.play(Board(), DEPTH, ponder=True),
}


@pytest.mark.parametrize("left_running", LEFT_RUNNING.values(), ids=LEFT_RUNNING.keys())
def test_the_fault_an_ended_engine_keeps_holds_no_frame(left_running):
    with collection_held():
        engine = open_test_engine("--exit-at", "stop")
        left_running(engine)
        assert engine._engine._running is not None
        # The first call stops the search and meets the fault, the next is refused for it.
        for _ in range(2):
            assert not frame_outlived(engine, lambda board: engine.play(board, DEPTH), EngineTerminated)
        kept = engine._engine._fault
        assert kept is not None and kept.__traceback__ is None
        engine.quit()
        assert engine._engine._fault is kept and kept.__traceback__ is None
    ended = weakref.ref(engine)
    del engine
    gc.collect()
    assert ended() is None


async def _async_fault_kept(left_running):
    engine = await open_async_test_engine("--exit-at", "stop")
    await left_running(engine)
    assert engine._running is not None

    async def frame():
        board = Board()
        held = Held()
        try:
            await engine.play(board, DEPTH)
        except EngineTerminated:
            return weakref.ref(held)
        raise AssertionError("EngineTerminated not raised")

    outlived = [(await frame())() is not None for _ in range(2)]
    kept = engine._fault
    held_frames = [kept.__traceback__ is not None]
    await engine.quit()
    held_frames.append(kept.__traceback__ is not None)
    return outlived, held_frames


@pytest.mark.parametrize("left_running", LEFT_RUNNING.values(), ids=LEFT_RUNNING.keys())
def test_the_fault_an_ended_async_engine_keeps_holds_no_frame(left_running):
    with collection_held():
        outlived, held_frames = asyncio.run(_async_fault_kept(left_running))
    assert outlived == [False, False]
    assert held_frames == [False, False]

"""Searches whose caller stops waiting: the calls that search until stopped, their cancel or
interrupt once the search has been sent, and the checks that the engine was left ready."""

import asyncio
import contextlib
import os
import re
import signal
import threading
import time
import traceback

import pytest

from tavlon import Board
from tavlon.usi import Limit

INFINITE = Limit(infinite=True)
# Generous: a search that is still waited for at this bound has not been stopped.
LONG = 60.0
# A hang guard only: an engine left waiting for its timeout (30 s and more in the tests) shows past it.
QUIT_BOUND_S = 10.0

# Calls whose search runs until stopped (`go mate` too, on engines that take it for an unbounded
# search), by the same name on both front ends.
CALLS = {
    "play": lambda engine: engine.play(Board(), INFINITE, timeout=LONG),
    "analyse multipv 2": lambda engine: engine.analyse(Board(), INFINITE, multipv=2, timeout=LONG),
    "mate": lambda engine: engine.mate(Board(), time_ms=int(LONG * 1000)),
}


def until(condition, bound_s=LONG):
    """Waits, polling, until `condition()` holds; False when `bound_s` passes first."""
    deadline = time.monotonic() + bound_s
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def searching(sent):
    """Whether a search has been sent, by the lines sent so far."""
    return lambda: any(line.startswith("go ") for line in sent())


async def cancelled_while_searching(call, sent):
    """Runs the coroutine `call` as a task and cancels it once its search has been sent."""
    task = asyncio.ensure_future(call)
    while not searching(sent)():
        await asyncio.sleep(0.01)
    task.cancel()
    with pytest.raises(asyncio.CancelledError):
        await task


@contextlib.contextmanager
def interrupted_once(condition):
    """Sends SIGINT to this process, as Ctrl-C does, once `condition()` holds."""
    thread = threading.Thread(target=lambda: until(condition) and os.kill(os.getpid(), signal.SIGINT))
    thread.start()
    try:
        yield
    finally:
        thread.join()


def interrupted_blocking(engine, call, sent):
    """Runs the blocking `call` on `engine`, interrupted by Ctrl-C once its search has been sent."""
    with interrupted_once(searching(sent)), pytest.raises(KeyboardInterrupt) as raised:
        call(engine)
    # Raised by the call itself, once its wait for the loop's answer ended, not before it began.
    assert "raise_held" in [frame.name for frame in traceback.extract_tb(raised.tb)]


def multipv_at_each_go(lines):
    """The MultiPV the engine was told before each `go`, 1 until told."""
    multipv, found = 1, []
    for line in lines:
        if match := re.fullmatch(r"setoption name MultiPV value (\d+)", line):
            multipv = int(match[1])
        elif line.startswith("go "):
            found.append(multipv)
    return found


def check_ready_again(result, quit_s, lines):
    """The call after the interrupted one played a legal move on one PV, the interrupted search
    stopped right after it was sent; quit did not wait for a timeout."""
    assert Board().is_legal_move(result.move)
    goes = [at for at, line in enumerate(lines) if line.startswith("go ")]
    assert len(goes) == 2 and lines[goes[0] + 1] == "stop"
    assert multipv_at_each_go(lines)[1] == 1
    assert quit_s < QUIT_BOUND_S

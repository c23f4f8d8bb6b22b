"""What the caller's own objects raise reaches the caller as itself, whatever its class, SystemExit
and KeyboardInterrupt among them (a lazy configuration that calls sys.exit, a parser's error()):
an options mapping, read on the caller's thread, and an object the engine's thread reads (a
limit), both. Nothing is printed, the engine answers after, and its quit leaves nothing."""

import asyncio
import collections.abc

import pytest

from tavlon import Board
from tavlon.usi import Limit

from engine_helpers import open_async_test_engine, open_test_engine

DEPTH = Limit(depth=1)
RAISED = {
    "SystemExit": lambda: SystemExit(2),
    "KeyboardInterrupt": KeyboardInterrupt,
    "CancelledError": asyncio.CancelledError,
    "GeneratorExit": GeneratorExit,
}


class RaisingOptions(collections.abc.Mapping):
    """Options worked out as they are read, by code that raises `error`."""

    def __init__(self, error):
        self._error = error

    def __getitem__(self, name):
        raise self._error

    def __iter__(self):
        return iter(["MultiPV"])

    def __len__(self):
        return 1


def raising_limit(error):
    """A limit whose words for `go` raise `error`, as the engine's thread reads them."""

    class RaisingLimit(Limit):
        def go_arguments(self):
            raise error

    return RaisingLimit(depth=1)


def _raised(call):
    try:
        call()
    except BaseException as raised:
        return type(raised)
    return None


async def _raised_awaiting(call):
    try:
        await call()
    except BaseException as raised:
        return type(raised)
    return None


def _blocking_open(error):
    return _raised(lambda: open_test_engine(options=RaisingOptions(error))), None


def _blocking(call):
    """The class `call` raised with an engine, and whether the engine answered after."""

    def run(error):
        with open_test_engine() as engine:
            raised = _raised(lambda: call(engine, error))
            return raised, engine.play(Board(), DEPTH).move is not None

    return run


def _asyncio_configure(error):
    async def run():
        async with await open_async_test_engine() as engine:
            raised = await _raised_awaiting(lambda: engine.configure(RaisingOptions(error)))
            return raised, (await engine.play(Board(), DEPTH)).move is not None

    return asyncio.run(run())


# Each call, and whether an engine is there to answer after it.
CALLS = {
    "open": (_blocking_open, False),
    "configure": (_blocking(lambda engine, error: engine.configure(RaisingOptions(error))), True),
    "play, its limit read by the engine's thread": (
        _blocking(lambda engine, error: engine.play(Board(), raising_limit(error))), True),
    "asyncio configure": (_asyncio_configure, True),
}


@pytest.mark.parametrize("call", CALLS.keys())
@pytest.mark.parametrize("kind", RAISED.keys())
def test_what_the_callers_objects_raise_reaches_it_as_itself(kind, call, capfd):
    error = RAISED[kind]()
    made, answers = CALLS[call]
    assert made(error) == (type(error), True if answers else None)
    assert capfd.readouterr().err == ""

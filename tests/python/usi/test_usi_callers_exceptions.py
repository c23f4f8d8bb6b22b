"""What the caller's own objects raise reaches the caller as itself, whatever its class, SystemExit
and KeyboardInterrupt among them (a lazy configuration that calls sys.exit, a parser's error()):
an options mapping, read on the caller's thread, and an object the engine's thread reads (a
limit), both. Nothing is printed, the engine answers after, and its quit leaves nothing. A label
or a command word of the caller's own str class is read once, as a plain str: the engine's thread,
which names the engine when it ends, never runs the class's code."""

import asyncio
import collections.abc
import os
import signal

import pytest

from tavlon import Board
from tavlon.usi import AsyncEngine, Engine, EngineTerminated, Limit

from engine_helpers import engine_command, engine_env, open_async_test_engine, open_test_engine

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


def unprintable(text, error):
    """`text` as a str of the caller's own class, whose repr and str raise `error`."""

    class Unprintable(str):
        def __repr__(self):
            raise error

        def __str__(self):
            raise error

    return Unprintable(text)


async def _ends_named_asyncio(command, label):
    """The errors of the call that reads the end of an engine killed from outside and of the call
    after it; its quit returns."""
    engine = await AsyncEngine.open(command, env=engine_env(), timeout=30, label=label)
    os.kill(engine._process.pid, signal.SIGKILL)
    errors = []
    for _ in range(2):
        with pytest.raises(EngineTerminated) as raised:
            await engine.play(Board(), DEPTH)
        errors.append(str(raised.value))
    await engine.quit()
    return errors


def _ends_named_blocking(command, label):
    engine = Engine.open(command, env=engine_env(), timeout=30, label=label)
    os.kill(engine._engine._process.pid, signal.SIGKILL)
    errors = []
    for _ in range(2):
        with pytest.raises(EngineTerminated) as raised:
            engine.play(Board(), DEPTH)
        errors.append(str(raised.value))
    engine.quit()
    return errors


FRONTS = {"blocking": _ends_named_blocking, "asyncio": lambda *given: asyncio.run(_ends_named_asyncio(*given))}


@pytest.mark.parametrize("front", FRONTS.keys())
@pytest.mark.parametrize("where", ["label", "program"])
@pytest.mark.parametrize("kind", ["SystemExit", "KeyboardInterrupt"])
def test_a_name_of_the_callers_own_str_class_is_read_once(kind, where, front, capfd):
    command = engine_command()
    name = "engine" if where == "label" else command[0]
    if where == "label":
        label = unprintable(name, RAISED[kind]())
    else:
        label, command[0] = None, unprintable(name, RAISED[kind]())
    errors = FRONTS[front](command, label)
    assert [error.startswith(f"the engine {name!r} ") for error in errors] == [True, True], errors
    assert capfd.readouterr().err == ""

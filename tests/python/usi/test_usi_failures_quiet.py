"""Every failing call is quiet: each kind of call of either front end, failing each way it can, with a
board in the caller's frame, raises its error and nothing else, with nothing logged by asyncio or
the layer, nothing reported as unraisable (a board freed by a collection on another thread among
them), no thread's exception left uncaught and nothing written to the program's standard error,
up to and after the engine's quit."""

import asyncio

import pytest

from tavlon import Board
from tavlon.usi import EngineError, EngineTerminated, EngineTimeout, Limit

from engine_helpers import open_async_test_engine, open_test_engine
from failure_helpers import collect_on_another_thread_then_this, printed

DEPTH = Limit(depth=2)
INFINITE = Limit(infinite=True)
# A deadline that fails fast. But that of an open, each is set once the engine has started, which a
# slow start (the sanitized run's) cannot miss.
SHORT_S = 0.1


class Blocking:
    """The blocking front end's steps, as coroutines that never suspend, so that one table of
    steps serves both front ends."""

    async def open(self, *flags, **kwargs):
        return open_test_engine(*flags, **kwargs)

    async def call(self, engine, name, *args, **kwargs):
        return getattr(engine, name)(*args, **kwargs)

    async def wait(self, analysis):
        return analysis.wait()

    async def next_info(self, analysis):
        return next(iter(analysis), None)


class Async:
    async def open(self, *flags, **kwargs):
        return await open_async_test_engine(*flags, **kwargs)

    async def call(self, engine, name, *args, **kwargs):
        return await getattr(engine, name)(*args, **kwargs)

    async def wait(self, analysis):
        return await analysis.wait()

    async def next_info(self, analysis):
        return await analysis.next()


def opened(*flags, **kwargs):
    async def step(front, state):
        state["engine"] = await front.open(*flags, **kwargs)
    return step


def timeout_shortened(seconds):
    """The engine's own timeout shortened once it has started, which a slow start (the sanitized
    run's) cannot miss."""
    async def step(front, state):
        engine = state["engine"]
        getattr(engine, "_engine", engine)._timeout = seconds
    return step


def called(name, *args, **kwargs):
    async def step(front, state):
        await front.call(state["engine"], name, *args, **kwargs)
    return step


def searched(name, *args, **kwargs):
    """A call on a new board, which the step's frame holds."""
    async def step(front, state):
        board = Board()
        await front.call(state["engine"], name, board, *args, **kwargs)
    return step


async def analysis_started(front, state):
    board = Board()
    state["analysis"] = await front.call(state["engine"], "analysis", board)


async def analysis_waited(front, state):
    await analysis_started(front, state)
    await front.wait(state["analysis"])


async def analysis_iterated(front, state):
    await analysis_started(front, state)
    await front.next_info(state["analysis"])


PLAY = searched("play", DEPTH)
# Each kind of call and how it fails: its steps in turn, each with the error it raises (None: it
# returns), the engine opened by the first step.
CASES = {
    "open, the engine ended": [(EngineTerminated, opened("--exit-at", "usi"))],
    "open, an option refused": [(ValueError, opened(options={"MultiPV": 0}))],
    "open, past its deadline": [(EngineTimeout, opened("--hang-at", "usi", timeout=SHORT_S))],
    "play": [(None, opened("--exit-at", "go")), (EngineTerminated, PLAY), (EngineTerminated, PLAY)],
    "play, past its deadline": [(None, opened("--hang-at", "go")),
                                (EngineTimeout, searched("play", DEPTH, timeout=SHORT_S)), (EngineTerminated, PLAY)],
    "play, an illegal move": [(None, opened("--illegal-at-go", "1")), (EngineError, PLAY)],
    "analyse": [(None, opened("--exit-at", "go")), (ValueError, searched("analyse", DEPTH, multipv=100000)),
                (EngineTerminated, searched("analyse", DEPTH)), (EngineTerminated, searched("analyse", DEPTH))],
    "analysis and its wait": [(None, opened("--exit-at", "go")), (ValueError, searched("analysis", multipv=100000)),
                              (EngineTerminated, analysis_waited), (EngineTerminated, analysis_started)],
    "analysis iterated": [(None, opened("--exit-at", "go")), (EngineTerminated, analysis_iterated)],
    "analysis, the engine ending as it is stopped": [(None, opened("--exit-at", "stop")), (None, analysis_started),
                                                     (EngineTerminated, PLAY), (EngineTerminated, analysis_started)],
    "mate": [(None, opened("--exit-at", "go")), (EngineTerminated, searched("mate", time_ms=1000)),
             (EngineTerminated, searched("mate", time_ms=1000))],
    # The calls that send a command and read no answer, refused before and after the engine ended.
    "configure, new_game, game_over": [(None, opened("--exit-at", "go")),
                                       (ValueError, called("configure", {"MultiPV": 0})),
                                       (ValueError, called("configure", {"No such option": 1})),
                                       (ValueError, called("game_over", "maybe")), (EngineTerminated, PLAY),
                                       (EngineTerminated, called("configure", {"MultiPV": 2})),
                                       (EngineTerminated, called("new_game")),
                                       (EngineTerminated, called("game_over", "win"))],
    "ready, past its deadline": [(None, opened("--hang-at", "isready:2")), (None, timeout_shortened(SHORT_S)),
                                 (EngineTimeout, called("ready")), (EngineTerminated, called("ready"))],
    "ready, the engine ended": [(None, opened("--exit-at", "isready:2")), (EngineTerminated, called("ready"))],
    "quit, deaf to it": [(None, opened("--ignore-quit")), (None, called("quit", timeout=SHORT_S)),
                         (EngineTerminated, PLAY), (None, called("quit"))],
}


async def raised_by_each_step(front, steps):
    """The class each step raised (None: it returned); the engine quit after the last."""
    state = {}
    raised = []
    try:
        for _, step in steps:
            try:
                await step(front, state)
                raised.append(None)
            except Exception as error:
                raised.append(type(error))
    finally:
        if "engine" in state:
            await front.call(state["engine"], "quit")
    return raised


def never_suspending(coroutine):
    """What a coroutine that never suspends (a blocking front end's steps) returns."""
    try:
        coroutine.send(None)
    except StopIteration as returned:
        return returned.value
    raise AssertionError("the coroutine suspended")


FRONT_ENDS = {
    "blocking": lambda steps: never_suspending(raised_by_each_step(Blocking(), steps)),
    "asyncio": lambda steps: asyncio.run(raised_by_each_step(Async(), steps)),
}


@pytest.mark.parametrize("front_end", FRONT_ENDS.values(), ids=FRONT_ENDS.keys())
def test_every_failing_call_prints_nothing(front_end, capfd):
    found = {}
    for case, steps in CASES.items():
        with printed() as lines:
            raised = front_end(steps)
            # A task or a cycle dropped with an error in it is reported when collected.
            collect_on_another_thread_then_this()
        lines.extend(capfd.readouterr().err.splitlines())
        expected = [kind for kind, _ in steps]
        if lines or [kind is None if want is None else kind is not None and issubclass(kind, want)
                     for kind, want in zip(raised, expected)] != [True] * len(steps):
            found[case] = (raised, lines)
    assert found == {}

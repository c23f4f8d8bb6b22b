"""A search whose caller stops waiting (an asyncio task cancelled, a blocking call interrupted by
Ctrl-C) is stopped and its answer read, so that the engine is ready for the next call; an engine
that does not answer the stop is killed with its group and ended."""

import asyncio
import time

import pytest

from tavlon import Board
from tavlon.usi import AsyncEngine, Engine, EngineTerminated, EngineTimeout, Limit

from engine_helpers import (engine_env, groups_killed_after, groups_left, launched_groups, launcher,
                            open_async_test_engine, open_test_engine)
from interrupt_helpers import (CALLS, INFINITE, LONG, QUIT_BOUND_S, cancelled_while_searching, check_ready_again,
                               interrupted_blocking, interrupted_once)

DEPTH = Limit(depth=3)
# The test engine searches every go but `go mate` until stopped; `go mate` too with this flag.
UNBOUNDED_MATE = ("--mate-answer", "unbounded")


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_cancelled_search_is_stopped_and_the_engine_stays_usable(call, sent):
    async def run():
        engine = await open_async_test_engine(*UNBOUNDED_MATE)
        await cancelled_while_searching(call(engine), sent)
        result = await engine.play(Board(), DEPTH)
        started = time.monotonic()
        await engine.quit()
        return result, time.monotonic() - started

    check_ready_again(*asyncio.run(run()), sent())


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_blocking_search_interrupted_by_ctrl_c_is_stopped_and_the_engine_stays_usable(call, sent):
    with open_test_engine(*UNBOUNDED_MATE) as engine:
        interrupted_blocking(engine, call, sent)
        result = engine.play(Board(), DEPTH)
        started = time.monotonic()
        engine.quit()
    check_ready_again(result, time.monotonic() - started, sent())


async def _cancelled_play(engine, sent):
    await cancelled_while_searching(engine.play(Board(), INFINITE, timeout=LONG), sent)


async def _pondering_play(engine, sent):
    await engine.play(Board(), DEPTH, ponder=True)


# What leaves a search for the next call to stop, and the searches and stops sent in all.
LEFT_RUNNING = {
    "a cancelled search": (_cancelled_play, ["go infinite", "stop", "go depth 3"]),
    "a ponder search": (_pondering_play, ["go depth 3", "go ponder depth 3", "stop", "go depth 3"]),
}


@pytest.mark.parametrize(("leave", "searches"), LEFT_RUNNING.values(), ids=LEFT_RUNNING.keys())
def test_a_cancel_while_a_stopped_search_is_read_leaves_nothing_unowned(leave, searches, sent):
    async def run():
        # The answer to the stop comes late: the next call waits for it, and is cancelled too.
        async with await open_async_test_engine("--late-ms", "300") as engine:
            await leave(engine, sent)
            with pytest.raises(TimeoutError):
                await asyncio.wait_for(engine.play(Board(), DEPTH), 0.1)
            return await engine.play(Board(), DEPTH)

    assert Board().is_legal_move(asyncio.run(run()).move)
    assert [line for line in sent() if line.startswith(("go", "stop"))] == searches


def test_a_cancelled_wait_of_an_analysis_leaves_it_streaming_until_the_next_command(sent):
    async def run():
        async with await open_async_test_engine() as engine:
            analysis = await engine.analysis(Board())
            with pytest.raises(TimeoutError):
                await asyncio.wait_for(analysis.wait(), 0.1)
            info = await analysis.next()
            return info, await engine.play(Board(), DEPTH)

    info, result = asyncio.run(run())
    assert info.depth == 1
    assert Board().is_legal_move(result.move)
    assert [line for line in sent() if line.startswith(("go", "stop"))] == ["go infinite", "stop", "go depth 3"]


async def _cancel_on_an_engine_deaf_to_stop(folder, sent, timeout):
    """The engine (behind a launcher in `folder`) ignoring stop and quit, with a search cancelled."""
    command = [str(launcher(folder, "--hang-at", "stop", "--ignore-quit"))]
    engine = await AsyncEngine.open(command, env=engine_env(), timeout=timeout)
    await cancelled_while_searching(engine.play(Board(), INFINITE, timeout=LONG), sent)
    return engine


def test_an_engine_deaf_to_stop_after_a_cancel_is_killed_and_ended(tmp_path, sent):
    async def run():
        engine = await _cancel_on_an_engine_deaf_to_stop(tmp_path, sent, 1.0)
        with pytest.raises(EngineTerminated) as raised:
            await engine.play(Board(), DEPTH)
        assert isinstance(raised.value.__cause__, EngineTimeout)
        with pytest.raises(EngineTerminated):
            await engine.configure({"USI_Hash": 32})
        await engine.quit()

    with groups_killed_after(tmp_path):
        asyncio.run(run())
        assert groups_left(launched_groups(tmp_path)) == []


def test_quit_while_a_cancelled_search_is_stopped_keeps_to_its_timeout(tmp_path, sent):
    async def run():
        engine = await _cancel_on_an_engine_deaf_to_stop(tmp_path, sent, 30.0)
        started = time.monotonic()
        await engine.quit(0.5)
        return time.monotonic() - started

    with groups_killed_after(tmp_path):
        assert asyncio.run(run()) < QUIT_BOUND_S
        assert groups_left(launched_groups(tmp_path)) == []


def _open_hanging(folder, sent):
    """Engine.open on an engine that never answers usi, and when it has started."""
    command = [str(launcher(folder, "--hang-at", "usi"))]
    return (lambda: Engine.open(command, env=engine_env(), timeout=LONG)), lambda: launched_groups(folder)


def _quit_ignored(folder, sent):
    """Engine.quit on an engine that ignores quit, and when quit has been sent."""
    engine = Engine.open([str(launcher(folder, "--ignore-quit", "--ignore-eof"))], env=engine_env(), timeout=LONG)
    return engine.quit, lambda: "quit" in sent()


@pytest.mark.parametrize("call", [_open_hanging, _quit_ignored], ids=["open", "quit"])
def test_ctrl_c_in_a_blocking_open_or_quit_leaves_no_engine_running(tmp_path, sent, call):
    with groups_killed_after(tmp_path):
        waiting, started = call(tmp_path, sent)
        with interrupted_once(started), pytest.raises(KeyboardInterrupt):
            waiting()
        assert groups_left(launched_groups(tmp_path)) == []


def test_a_readyok_owed_to_a_cancelled_call_is_not_taken_for_the_next(sent, caplog):
    def traced(direction, line):
        return sum(record.getMessage().endswith(f" {direction} {line}") for record in caplog.records)

    async def run():
        async with await open_async_test_engine("--late-readyok-ms", "200") as engine:
            with pytest.raises(TimeoutError):
                await asyncio.wait_for(engine.ready(), 0.05)
            await engine.ready()
            return traced("<<", "isready"), traced(">>", "readyok")

    # The opening's, the cancelled call's and the last: each answered before the last returns.
    assert asyncio.run(run()) == (3, 3)

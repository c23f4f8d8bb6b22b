"""Every misbehaviour of an engine ends in the right exception, by its deadline, with the engine's
process reaped and the layer's thread ended."""

import asyncio
import os
import signal
import time
import tracemalloc

import pytest

from tavlon import Board
from tavlon.usi import Engine, EngineError, EngineTerminated, EngineTimeout, Info, Limit, Score
from tavlon.usi.position import Position, Replay
from tavlon.usi.search import Search

from engine_helpers import open_async_test_engine, open_test_engine

DEPTH = Limit(depth=3)
# Generous: a deadline the layer waited for instead of noticing the fault would show as a timeout.
LONG = 60.0


def test_a_command_that_cannot_start():
    with pytest.raises(EngineError, match="cannot start"):
        Engine.open(["/nonexistent/engine"])


@pytest.mark.parametrize("at", ["usi", "isready"])
def test_exit_during_open(at):
    with pytest.raises(EngineTerminated) as raised:
        open_test_engine("--exit-at", at, timeout=LONG)
    assert raised.value.returncode == 3
    assert raised.value.stderr == (f"test engine: exiting at {at} 1",)
    assert f"exiting at {at} 1" in str(raised.value)


@pytest.mark.parametrize(("call", "limit"), [
    ("play", DEPTH),
    ("play", Limit(movetime_ms=100)),
    ("analyse", DEPTH),
    ("mate", None),
    ("analysis", DEPTH),
])
def test_exit_during_a_search(call, limit):
    with open_test_engine("--exit-at", "go:2", "--exit-status", "7") as engine:
        engine.play(Board(), DEPTH)
        with pytest.raises(EngineTerminated) as raised:
            if call == "mate":
                engine.mate(Board(), time_ms=int(LONG * 1000))
            elif call == "analysis":
                list(engine.analysis(Board(), limit))
            else:
                getattr(engine, call)(Board(), limit, timeout=LONG)
        assert raised.value.returncode == 7
        assert raised.value.stderr[-1] == "test engine: exiting at go 2"
        with pytest.raises(EngineError, match="ended"):
            engine.play(Board(), DEPTH)


def test_exit_while_pondering_shows_at_the_next_call():
    with open_test_engine("--exit-at", "stop") as engine:
        engine.play(Board(), DEPTH, ponder=True)
        board = Board()
        board.push_usi("1g1f")
        with pytest.raises(EngineTerminated):
            engine.play(board, DEPTH, timeout=LONG)


def test_exit_noticed_without_waiting_for_the_deadline():
    with open_test_engine("--exit-at", "go") as engine:
        started = time.monotonic()
        with pytest.raises(EngineTerminated):
            engine.play(Board(), Limit(infinite=True), timeout=LONG)
        # Far inside the deadline, not at it.
        assert time.monotonic() - started < LONG / 2


@pytest.mark.parametrize("at", ["usi", "isready"])
def test_silence_during_open_times_out(at):
    with pytest.raises(EngineTimeout):
        open_test_engine("--hang-at", at, timeout=0.5)


@pytest.mark.parametrize(("limit", "timeout"), [
    (Limit(movetime_ms=100), None),
    (Limit(btime_ms=100, wtime_ms=100, byoyomi_ms=100), None),
    (DEPTH, 0.5),
    (Limit(infinite=True), 0.5),
])
def test_silence_during_a_search_times_out_and_kills(limit, timeout):
    with open_test_engine("--hang-at", "go") as engine:
        with pytest.raises(EngineTimeout, match="killed"):
            engine.play(Board(), limit, timeout=timeout)
        with pytest.raises(EngineError, match="ended"):
            engine.play(Board(), limit)


def test_silence_on_a_clock_given_for_the_other_side_only_times_out():
    board = Board()
    board.push_usi("7g7f")
    with open_test_engine("--hang-at", "go") as engine:
        with pytest.raises(EngineTimeout, match="killed"):
            engine.play(board, Limit(btime_ms=100))


def test_waiting_for_a_silent_engine_spends_no_cpu():
    with open_test_engine("--hang-at", "go") as engine:
        before = time.process_time()
        with pytest.raises(EngineTimeout):
            engine.play(Board(), DEPTH, timeout=1.0)
        assert time.process_time() - before < 0.5


def test_a_silent_analysis_times_out_while_iterated():
    with open_test_engine("--hang-at", "go") as engine:
        analysis = engine.analysis(Board(), Limit(movetime_ms=100))
        with pytest.raises(EngineTimeout):
            list(analysis)


def test_a_stop_the_engine_ignores_times_out():
    with open_test_engine("--hang-at", "stop", timeout=5.0) as engine:
        analysis = engine.analysis(Board())
        next(iter(analysis))
        analysis.stop()
        with pytest.raises(EngineTimeout):
            analysis.wait()


@pytest.mark.parametrize(("late_ms", "timeout", "fails"), [(200, 5.0, False), (3000, 0.5, True)])
def test_a_late_answer(late_ms, timeout, fails):
    with open_test_engine("--late-ms", str(late_ms)) as engine:
        if fails:
            with pytest.raises(EngineTimeout):
                engine.play(Board(), DEPTH, timeout=timeout)
        else:
            assert engine.play(Board(), DEPTH, timeout=timeout).move is not None


def test_an_illegal_move_names_it_and_the_engine_stays_usable():
    with open_test_engine("--illegal-at-go", "1") as engine:
        with pytest.raises(EngineError, match="'1a1b'"):
            engine.play(Board(), DEPTH)
        assert engine.play(Board(), DEPTH).move is not None


def test_a_flood_of_standard_error_neither_blocks_nor_grows():
    with open_test_engine("--stderr-flood", str(4 << 20), "--exit-at", "go:3") as engine:
        engine.play(Board(), DEPTH)
        engine.play(Board(), DEPTH)
        with pytest.raises(EngineTerminated) as raised:
            engine.play(Board(), DEPTH)
    assert len(raised.value.stderr) <= 20
    assert raised.value.stderr[-1] == "test engine: exiting at go 3"


def test_an_endless_line_on_standard_output_is_dropped_in_bounded_memory():
    with open_test_engine("--stdout-flood", str(32 << 20)) as engine:
        tracemalloc.start()
        try:
            with engine.analysis(Board(), DEPTH) as analysis:
                strings = [info.string for info in analysis if info.string is not None]
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        assert analysis.wait().move is not None
    assert strings == []
    assert peak < 16 << 20


def test_quit_kills_an_engine_that_does_not_exit():
    engine = open_test_engine("--ignore-quit", timeout=5.0)
    started = time.monotonic()
    engine.quit()
    assert time.monotonic() - started < 10


def test_an_engine_killed_from_outside():
    with open_test_engine("--hang-at", "go") as engine:
        os.kill(engine._engine._process.pid, signal.SIGKILL)  # the fault: a signal from elsewhere
        with pytest.raises(EngineTerminated) as raised:
            engine.play(Board(), DEPTH, timeout=LONG)
    assert raised.value.returncode == -9


def test_async_faults():
    async def run():
        engine = await open_async_test_engine("--exit-at", "go")
        async with engine:
            with pytest.raises(EngineTerminated):
                await engine.play(Board(), DEPTH, timeout=LONG)
        with pytest.raises(EngineTimeout):
            await open_async_test_engine("--hang-at", "usi", timeout=0.5)

    asyncio.run(run())


class _SilentProcess:
    name = "silent"

    async def read_line(self, deadline):
        await asyncio.Event().wait()


def test_pv_numbers_past_those_asked_for_are_not_kept():
    async def run():
        search = Search(_SilentProcess(), Replay(Position.of(Board())), multipv=2)
        search.answer.cancel()
        for index in (1, 2, 3, 10**9):
            search.add(Info(depth=1, multipv=index, score=Score(cp=index)))
        return search.lines()

    kept = asyncio.run(run())
    assert [info.multipv for info in kept] == [1, 2]

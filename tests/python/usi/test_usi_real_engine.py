"""The layer against a real USI engine built from source: run when TAVLON_TEST_ENGINE names its
binary (a normal search edition) and TAVLON_TEST_MATE_ENGINE a mate solver; skipped otherwise."""

import asyncio
import logging
import os
import pathlib
import signal
import threading
import time

import pytest

from tavlon import Board, Move, Record
from tavlon.usi import AsyncEngine, Engine, EngineError, EngineTerminated, EngineTimeout, Info, Limit, MateAnswer

from failure_helpers import collect_on_another_thread_then_this, collection_held, frame_outlived, printed
from interrupt_helpers import (CALLS, INFINITE, cancelled_while_searching, check_ready_again, interrupted_blocking,
                               interrupted_once, until)
from interrupt_stress import cancel_stress, no_command_during_a_search, stress

ENGINE = os.environ.get("TAVLON_TEST_ENGINE")
MATE_ENGINE = os.environ.get("TAVLON_TEST_MATE_ENGINE")
needs_engine = pytest.mark.skipif(not ENGINE, reason="TAVLON_TEST_ENGINE names no engine")
needs_mate_engine = pytest.mark.skipif(not MATE_ENGINE, reason="TAVLON_TEST_MATE_ENGINE names no engine")

# One thread and a small table keep the searches cheap; no book, so that every move is searched;
# no network allowance, so that byoyomi is used to the millisecond.
SETTINGS = {"Threads": 1, "USI_Hash": 16, "BookFile": "no_book", "NetworkDelay": 0, "NetworkDelay2": 0,
            "RoundUpToFullSecond": False}
BOUND = 60.0
DEPTH = Limit(depth=8)
BYOYOMI = Limit(btime_ms=0, wtime_ms=0, byoyomi_ms=300)
MATE_IN_ONE = "4k4/9/4P4/9/9/9/9/9/4K4 b G2r2b3g4s4n4l17p 1"
# Mate in three: 1. S*5b+ K-4a (or K-6a) 2. G*.. mate; no mate at all in the start position.
MATE_IN_THREE = "3sks3/9/4S4/9/9/9/9/9/4K4 b 2G2r2b1g1s4n4l18p 1"
# A real game (MIT, see tests/data/records/LICENSE): a search under a node limit ends mid-iteration
# in most of its positions, PV 1's last line a bound line.
GAME = pathlib.Path(__file__).resolve().parents[2] / "data" / "records" / "csa" / "floodgate.csa"
NODES = Limit(nodes=100000)


@pytest.fixture
def engine():
    with Engine.open(ENGINE, options=SETTINGS, timeout=BOUND) as opened:
        yield opened


@pytest.fixture
def mate_engine():
    with Engine.open(MATE_ENGINE, options={"Threads": 1, "USI_Hash": 16}, timeout=BOUND) as opened:
        yield opened


@needs_engine
def test_open_and_options(engine):
    assert engine.name and engine.author
    assert engine.options["USI_Hash"].type == "spin"
    assert "no_book" in engine.options["BookFile"].choices
    with pytest.raises(ValueError, match="BookFile"):
        engine.configure({"BookFile": "not_a_book.db"})
    with pytest.raises(ValueError, match="Threads"):
        engine.configure({"threads": 0})
    engine.configure({"usi_hash": 32})


@needs_engine
@pytest.mark.parametrize("limit", [DEPTH, BYOYOMI, Limit(nodes=20000), Limit(movetime_ms=200),
                                   Limit(btime_ms=1000, wtime_ms=1000, binc_ms=100, winc_ms=100)])
def test_play(engine, limit):
    board = Board()
    board.push_usi("7g7f")
    result = engine.play(board, limit, timeout=BOUND)
    assert board.is_legal_move(result.move)
    board.push_move(result.move)
    if result.ponder is not None:
        assert board.is_legal_move(result.ponder)
    # A short search may print only bound lines; the result's info is then the last of them.
    assert result.info is not None and result.info.score is not None


@needs_engine
def test_a_game_of_moves_all_checked(engine):
    """A short game against itself: every answer legal, every result's info a line the search
    printed whose PV begins with the move played, exact when the engine printed an exact line of
    that move after its last line of another; how often the last line was a bound line."""
    board = Board()
    engine.new_game()
    ended_on_bound = without_info = 0
    for _ in range(30):
        with engine.analysis(board, BYOYOMI) as analysis:
            infos = list(analysis)
            result = analysis.wait()
        if result.move is None:
            break
        assert board.is_legal_move(result.move)
        scored = [info for info in infos if info.score is not None]
        ended_on_bound += scored[-1].score.bound != "exact"
        if result.info is None:
            without_info += 1
            assert all(info.pv[:1] != (result.move,) for info in scored)
        else:
            assert result.info in scored and result.info.pv[0] == result.move
        board.push_move(result.move)
    print(f"searches whose last info was a bound line: {ended_on_bound}, without a line of the move: {without_info}")


@needs_engine
def test_ponder_hit_and_miss(engine):
    engine.configure({"USI_Ponder": True})
    board = Board()
    first = engine.play(board, BYOYOMI, ponder=True)
    assert first.ponder is not None
    board.push_move(first.move)
    board.push_move(first.ponder)
    hit = engine.play(board, BYOYOMI, ponder=True)
    assert board.is_legal_move(hit.move)
    board.push_move(hit.move)
    board.push_move(next(move for move in board.legal_moves() if move != hit.ponder))
    missed = engine.play(board, BYOYOMI)
    assert board.is_legal_move(missed.move)


@needs_engine
def test_analyse_multipv(engine):
    infos = engine.analyse(Board(), DEPTH, multipv=3, timeout=BOUND)
    assert [info.multipv for info in infos] == [1, 2, 3]
    assert len({info.pv[0] for info in infos}) == 3
    single = engine.analyse(Board(), DEPTH, timeout=BOUND)
    assert isinstance(single, Info) and single.multipv in (None, 1)
    # MultiPV is set back: a play searches one line and reports the move it played.
    played = engine.play(Board(), DEPTH, timeout=BOUND)
    assert played.info.pv[0] == played.move and played.info.multipv in (None, 1)


@needs_engine
def test_multipv_on_every_tenth_position_of_a_game(engine):
    """Two distinct lines on each position, PV 1 on the engine's bestmove, whether or not PV 1's
    last line was a bound line or its last exact line was of another move; the counts are printed."""
    record = Record.from_csa_file(GAME, encoding="utf-8")
    board = Board(record.init_position_sfen)
    positions = pv1_bound = stale = 0
    for ply, entry in enumerate(record.moves):
        if ply % 10 == 0:
            with engine.analysis(board, NODES, multipv=2) as analysis:
                infos = [info for info in analysis if info.score is not None]
                result = analysis.wait()
            # What analyse answers: the lines of each PV once the engine has answered.
            lines = analysis.multipv
            assert [line.multipv for line in lines] == [1, 2]
            assert lines[0].pv[0] != lines[1].pv[0]
            assert lines[0].pv[0] == result.move and result.info == lines[0]
            pv1 = [info for info in infos if (info.multipv or 1) == 1]
            pv1_bound += pv1[-1].score.bound != "exact"
            exact = [info for info in pv1 if info.score.bound == "exact"]
            stale += bool(exact) and exact[-1].pv[:1] != (result.move,)
            analysed = engine.analyse(board, NODES, multipv=2, timeout=BOUND)
            assert len(analysed) == 2 and analysed[0].pv[0] != analysed[1].pv[0]
            positions += 1
        board.push_move(entry.move)
    print(f"positions: {positions}, PV 1 ending on a bound line: {pv1_bound}, "
          f"PV 1's last exact line of another move than the bestmove: {stale}")


@needs_engine
def test_infinite_analysis_stops(engine):
    with engine.analysis(Board()) as analysis:
        for info in analysis:
            if info.depth is not None and info.depth >= 4:
                break
        analysis.stop()
        result = analysis.wait()
    assert Board().is_legal_move(result.move)
    assert analysis.info.nodes


@needs_engine
@pytest.mark.parametrize(("sfen", "status"), [(MATE_IN_ONE, "mate"), (None, "nomate")])
def test_mate_answered_by_a_bestmove(engine, sfen, status):
    # A normal search edition takes `go mate` for an unbounded search: the layer stops it.
    answer = engine.mate(Board(sfen), time_ms=1000)
    assert answer.status == status
    if status == "mate":
        assert answer.moves[0] == Move.from_usi("G*5b")


@needs_engine
def test_the_engine_killed_mid_search():
    engine = Engine.open(ENGINE, options=SETTINGS, timeout=BOUND)
    analysis = engine.analysis(Board())
    next(iter(analysis))
    os.kill(engine._engine._process.pid, signal.SIGKILL)
    with pytest.raises(EngineTerminated) as raised:
        analysis.wait()
    assert raised.value.returncode == -signal.SIGKILL
    with pytest.raises(EngineError):
        engine.play(Board(), DEPTH)
    engine.quit()


@needs_engine
@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_cancelled_search_is_stopped_and_the_engine_stays_usable(call, sent):
    async def run():
        engine = await AsyncEngine.open(ENGINE, options=SETTINGS, timeout=BOUND)
        await cancelled_while_searching(call(engine), sent)
        result = await engine.play(Board(), DEPTH, timeout=BOUND)
        started = time.monotonic()
        await engine.quit()
        return result, time.monotonic() - started

    check_ready_again(*asyncio.run(run()), sent())


@needs_engine
@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_blocking_search_interrupted_by_ctrl_c_is_stopped_and_the_engine_stays_usable(engine, call, sent):
    interrupted_blocking(engine, call, sent)
    result = engine.play(Board(), DEPTH, timeout=BOUND)
    started = time.monotonic()
    engine.quit()
    check_ready_again(result, time.monotonic() - started, sent())


def _searching(engine):
    return lambda: engine._engine._running is not None


def _killed_searching(engine, call):
    """`call()`, the engine's process group killed once it has sent a search."""
    group = engine._engine._process.pid
    killer = threading.Thread(target=lambda: until(_searching(engine)) and os.killpg(group, signal.SIGKILL))
    killer.start()
    try:
        call()
    finally:
        killer.join()


def _interrupted_searching(engine, call):
    with interrupted_once(_searching(engine)):
        call()


def _search_left_running_killed(engine):
    engine.analysis(Board())
    os.killpg(engine._engine._process.pid, signal.SIGKILL)


# Failures of a blocking call: what is done first on the engine, the call on a board of its
# caller's, and what it raises.
REAL_FAILURES = {
    "an option refused": (None, lambda engine, board: engine.configure({"MultiPV": 0}), ValueError),
    "analyse on too many PVs": (None, lambda engine, board: engine.analyse(board, DEPTH, multipv=100000), ValueError),
    "analysis on too many PVs": (None, lambda engine, board: engine.analysis(board, multipv=100000), ValueError),
    "analyse past its deadline": (None, lambda engine, board: engine.analyse(board, INFINITE, timeout=0.2),
                                  EngineTimeout),
    "play, the engine killed": (None, lambda engine, board: _killed_searching(
        engine, lambda: engine.play(board, INFINITE, timeout=BOUND)), EngineTerminated),
    "an analysis's wait, the engine killed": (None, lambda engine, board: _killed_searching(
        engine, lambda: engine.analysis(board).wait()), EngineTerminated),
    "a search left running, the engine killed": (_search_left_running_killed,
                                                 lambda engine, board: engine.play(board, DEPTH), EngineTerminated),
    "an interrupted play": (None, lambda engine, board: _interrupted_searching(
        engine, lambda: engine.play(board, INFINITE, timeout=BOUND)), KeyboardInterrupt),
}
REAL_FAILURE_ROUNDS = 3


@needs_engine
@pytest.mark.parametrize(("before", "call", "kind"), REAL_FAILURES.values(), ids=REAL_FAILURES.keys())
def test_a_failed_call_prints_nothing_and_keeps_no_frame(before, call, kind):
    with collection_held(), printed() as lines:
        outlived = []
        for round_ in range(REAL_FAILURE_ROUNDS):
            with Engine.open(ENGINE, options=SETTINGS, timeout=BOUND) as engine:
                if before is not None:
                    before(engine)
                if frame_outlived(engine, lambda board: call(engine, board), kind):
                    outlived.append(round_)
        collect_on_another_thread_then_this()
    assert outlived == []
    assert lines == []


# The rounds of the randomised stress, and what each may take at most, reopening included.
STRESS_ROUNDS = int(os.environ.get("TAVLON_STRESS_ROUNDS", "1000"))
STRESS_ROUND_S = 2.0


@needs_engine
@pytest.mark.bound_s(60 + STRESS_ROUNDS * STRESS_ROUND_S)
def test_ctrl_c_at_random_moments_on_the_real_engine(caplog):
    """The randomised stress of test_usi_interrupt_stress.py, longer: TAVLON_STRESS_ROUNDS rounds
    (default 1000); its figures are printed."""
    caplog.set_level(logging.DEBUG, logger="tavlon.usi.trace")
    figures = stress(lambda: Engine.open(ENGINE, options=SETTINGS, timeout=BOUND), STRESS_ROUNDS, Limit(nodes=1000),
                     seed=STRESS_ROUNDS)
    print(figures)
    assert figures.hangs == 0
    no_command_during_a_search(record.getMessage() for record in caplog.records if record.name == "tavlon.usi.trace")


@needs_engine
@pytest.mark.bound_s(60 + STRESS_ROUNDS * STRESS_ROUND_S)
def test_cancels_at_random_moments_on_the_real_engine(caplog):
    """The asyncio stress of test_usi_interrupt_stress.py, as long as the one above."""
    caplog.set_level(logging.DEBUG, logger="tavlon.usi.trace")
    figures = asyncio.run(cancel_stress(lambda: AsyncEngine.open(ENGINE, options=SETTINGS, timeout=BOUND),
                                        STRESS_ROUNDS, Limit(nodes=1000), seed=STRESS_ROUNDS))
    print(figures)
    assert figures.hangs == 0
    no_command_during_a_search(record.getMessage() for record in caplog.records if record.name == "tavlon.usi.trace")


@needs_mate_engine
@pytest.mark.parametrize(("sfen", "expected"), [
    (MATE_IN_ONE, MateAnswer("mate", (Move.from_usi("G*5b"),))),
    (None, MateAnswer("nomate")),
])
def test_mate_engine_answers_checkmate(mate_engine, sfen, expected):
    assert mate_engine.mate(Board(sfen), time_ms=2000) == expected


@needs_mate_engine
def test_mate_engine_line_is_checked(mate_engine):
    board = Board(MATE_IN_THREE)
    answer = mate_engine.mate(board, time_ms=5000)
    assert answer.status == "mate" and len(answer.moves) % 2 == 1
    for move in answer.moves:
        board.push_move(move)
    assert board.is_mated()

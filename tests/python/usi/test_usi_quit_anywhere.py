"""quit from anywhere, any number of times: Ctrl-C at each line of a blocking open or quit in
turn, then quit again; two and four threads quitting one engine at once, while a call waits or
not. Each ends with the engine's process group gone, its thread ended and its loop closed, every
later call refused at once, and nothing reported by asyncio (the checks every test here ends with
see to the rest)."""

import pathlib
import threading
import time

import pytest

from tavlon import Board
from tavlon.usi import Engine, EngineTerminated

from ctrl_c_points import interrupted_at_each_line
from engine_helpers import child_processes, layer_threads, open_test_engine
from interrupt_helpers import INFINITE, LONG, until

# A shell script that starts at once: many engines are opened here.
MINIMAL = pathlib.Path(__file__).resolve().parents[2] / "engines" / "usi_minimal_engine.sh"
# The engine's timeout, which quit waits for an engine deaf to it before killing it.
QUIT_S = 0.3
# The timeout of a quit after one interrupted before it began to end the engine.
AGAIN_S = 0.05
# Hang guards: a quit past its timeout and a kill; a call to an ended engine.
QUIT_BOUND_S = QUIT_S + 5.0
REFUSED_BOUND_S = 1.0
# Rounds of threads quitting at once: each a new race of the quits' steps.
RACES = 20


def open_minimal(*flags):
    return Engine.open([str(MINIMAL), *flags], timeout=QUIT_S)


def check_ended(engine, processes_before):
    """The engine's thread has ended, its loop is closed, no process of it is left (not even
    unreaped), and a call is refused at once."""
    assert layer_threads() == []
    assert engine._thread.loop.is_closed()
    assert child_processes() - processes_before == set()
    started = time.monotonic()
    with pytest.raises(EngineTerminated):
        engine.ready()
    assert time.monotonic() - started < REFUSED_BOUND_S


def quit_in_time(engine):
    """Quits, with a timeout of its own: an engine deaf to quit is killed past it."""
    started = time.monotonic()
    engine.quit(AGAIN_S)
    assert time.monotonic() - started < QUIT_BOUND_S


@pytest.mark.parametrize("storm", [False, True], ids=["once", "storm"])
def test_ctrl_c_at_each_line_of_quit_then_quit_again(storm):
    opened = {}

    def prepare():
        opened["before"] = child_processes()
        # Deaf to quit: the quit waits, and is interrupted in its wait once past its last line.
        opened["engine"] = open_minimal("deaf")
        return opened["engine"].quit

    def check(_):
        quit_in_time(opened["engine"])
        check_ended(opened["engine"], opened["before"])

    assert interrupted_at_each_line(prepare, check, storm=storm) > 10


@pytest.mark.parametrize("storm", [False, True], ids=["once", "storm"])
def test_ctrl_c_at_each_line_of_open_leaves_nothing_running(storm):
    opened = {}

    def prepare():
        opened.clear()
        opened["before"] = child_processes()
        return lambda: opened.update(engine=open_minimal())

    def check(line):
        if "engine" in opened:
            quit_in_time(opened["engine"])
        # An engine made as the interrupt came is lost with the call, and ended by its finalizer.
        assert until(lambda: layer_threads() == [] and child_processes() - opened["before"] == set(),
                     QUIT_BOUND_S), f"line {line}"

    assert interrupted_at_each_line(prepare, check, storm=storm) > 10


def quitting_at_once(engine, threads, timeouts):
    """`threads` threads, this one among them, calling quit on `engine` at once, with the
    timeouts given in turn; what each raised, if anything, and how long each took."""
    start = threading.Barrier(threads)
    outcomes = [None] * threads

    def quit_(index):
        start.wait()
        started = time.monotonic()
        try:
            engine.quit(timeouts[index % len(timeouts)])
            raised = None
        except BaseException as error:
            raised = repr(error)
        outcomes[index] = (raised, time.monotonic() - started)

    others = [threading.Thread(target=quit_, args=(index,)) for index in range(1, threads)]
    for thread in others:
        thread.start()
    quit_(0)
    for thread in others:
        thread.join()
    return outcomes


# Quits that wait for an engine that obeys or ignores quit, each with the engine's timeout or a
# shorter one of its own, which then cuts the wait of all short.
@pytest.mark.parametrize("threads", [2, 4])
@pytest.mark.parametrize(("flags", "timeouts"), [((), (None,)), (("deaf",), (None, 0.05))],
                         ids=["obeying", "deaf"])
def test_threads_quitting_one_engine_at_once_each_return(threads, flags, timeouts):
    for race in range(RACES):
        before = child_processes()
        engine = open_minimal(*flags)
        outcomes = quitting_at_once(engine, threads, timeouts)
        bound = min(QUIT_S if timeout is None else timeout for timeout in timeouts) + QUIT_BOUND_S - QUIT_S
        assert [raised for raised, _ in outcomes] == [None] * threads, f"race {race}"
        assert max(took for _, took in outcomes) < bound, f"race {race}"
        check_ended(engine, before)


@pytest.mark.parametrize("threads", [2, 4])
def test_threads_quitting_end_a_search_another_waits_for(threads):
    before = child_processes()
    engine = open_test_engine()
    outcome = []

    def searching():
        try:
            outcome.append(engine.play(Board(), INFINITE, timeout=LONG))
        except EngineTerminated as error:
            outcome.append(error)

    search = threading.Thread(target=searching)
    search.start()
    while engine._engine._running is None:
        time.sleep(0.005)
    outcomes = quitting_at_once(engine, threads, (None,))
    search.join(QUIT_BOUND_S)
    assert not search.is_alive()
    assert [raised for raised, _ in outcomes] == [None] * threads
    # Stopped by the quit, the search answered, or the engine ended first.
    assert isinstance(outcome[0], EngineTerminated) or Board().is_legal_move(outcome[0].move)
    check_ended(engine, before)


class _SlowToWake:
    """A waiter of the loop's ending, woken before the caller of quit: the loop's thread lingers
    in it after the loop has closed."""

    def set(self):
        time.sleep(0.3)


def test_quit_returns_once_the_engines_thread_has_ended():
    engine = open_minimal()
    engine._thread._ended_waiters.append(_SlowToWake())
    engine.quit()
    assert layer_threads() == []

"""Rounds of blocking calls, each with Ctrl-C sent at a random moment (mostly within the call's
first few hundred microseconds), each followed by a search that must answer in time: the
randomised counterpart of putting Ctrl-C at each line. The engine is quit, interrupted, and
opened again, interrupted, now and then too."""

import contextlib
import dataclasses
import random
import signal
import sys
import threading
import time

from tavlon import Board
from tavlon.usi import Limit

INFINITE = Limit(infinite=True)
# Where the interrupt comes: within this of the call's start, or (one round in four) this later.
_EARLY_S = 0.0004
_LATE_S = 0.02
# A hang guard for the search after each round: it first waits for the stopped one's answer.
HANG_S = 10.0


@dataclasses.dataclass
class Figures:
    rounds: int = 0
    interrupts: int = 0
    hangs: int = 0
    reopened: int = 0
    # SIGINTs that Python lost, raised in a finalizer outside any call (which only reports them),
    # and sent again, as a user presses Ctrl-C again.
    lost: int = 0


@contextlib.contextmanager
def losses_counted(figures):
    """Counts the KeyboardInterrupts that Python reports as raised in a finalizer, and lost."""
    previous = sys.unraisablehook

    def hook(unraisable):
        if issubclass(unraisable.exc_type, KeyboardInterrupt):
            figures.lost += 1
        else:
            previous(unraisable)

    sys.unraisablehook = hook
    try:
        yield
    finally:
        sys.unraisablehook = previous


@contextlib.contextmanager
def sigint_timer():
    """While the block runs, `signal.setitimer(signal.ITIMER_REAL, delay)` raises SIGINT `delay`
    seconds later, to the microsecond: the timer's signal is handled where and when a SIGINT
    sent then would be (at the next point the interpreter handles signals, or in a wait), and its
    handler raises SIGINT there. A thread timing it would hold the interpreter's lock meanwhile."""
    previous = signal.signal(signal.SIGALRM, lambda number, frame: signal.raise_signal(signal.SIGINT))
    try:
        yield
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)


@contextlib.contextmanager
def sigint_at(delay_s):
    """SIGINT `delay_s` after the block begins (within `sigint_timer`), and not after it."""
    # A timer of no time, under a microsecond, is no timer at all.
    signal.setitimer(signal.ITIMER_REAL, max(delay_s, 1e-6))
    try:
        yield
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)


@contextlib.contextmanager
def hang_guard(figures, bound_s):
    """Sends SIGINT when the block outlives `bound_s`: again, when Python lost the one before
    meanwhile, else to break a hang, which it counts."""
    target = threading.get_ident()
    done = threading.Event()
    lost = figures.lost

    def watch():
        if not done.wait(bound_s):
            if figures.lost == lost:
                figures.hangs += 1
            signal.pthread_kill(target, signal.SIGINT)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        yield
    finally:
        done.set()
        watcher.join()


def _analysis_stopped(engine):
    with engine.analysis(Board(), multipv=2) as analysis:
        analysis.stop()


# The calls a round interrupts, each on a fresh board; all but the last searches until stopped.
def calls(check):
    return [
        lambda engine: engine.play(Board(), INFINITE),
        lambda engine: engine.analyse(Board(), INFINITE, multipv=3),
        lambda engine: engine.analysis(Board(), multipv=2).wait(),
        _analysis_stopped,
        lambda engine: engine.play(Board(), check),
        lambda engine: engine.configure({"USI_Hash": 16}),
        lambda engine: engine.ready(),
        lambda engine: engine.new_game(),
        lambda engine: engine.game_over("draw"),
    ]


def stress(open_engine, rounds, check, seed, extra_calls=()):
    """`rounds` rounds on engines `open_engine()` opens; the figures."""
    rng = random.Random(seed)
    figures = Figures()
    kinds = calls(check) + list(extra_calls)
    engine = open_engine()
    try:
        with sigint_timer(), losses_counted(figures):
            for _ in range(rounds):
                figures.rounds += 1
                delay = rng.uniform(0, _LATE_S if rng.random() < 0.25 else _EARLY_S)
                step = rng.random()
                try:
                    with hang_guard(figures, HANG_S), sigint_at(delay):
                        if step < 0.04:
                            engine.quit()
                        elif step < 0.08:
                            engine.quit()
                            engine = None
                            engine = open_engine()
                        else:
                            rng.choice(kinds)(engine)
                except KeyboardInterrupt:
                    figures.interrupts += 1
                if engine is None or engine._thread.loop.is_closed():
                    if engine is not None:
                        engine.quit()
                    figures.reopened += 1
                    engine = open_engine()
                try:
                    with hang_guard(figures, HANG_S):
                        result = engine.play(Board(), check, timeout=HANG_S)
                    assert Board().is_legal_move(result.move)
                except KeyboardInterrupt:
                    # Broken by the hang guard: the engine is ended, and opened again.
                    engine.quit()
                    engine = open_engine()
    finally:
        if engine is not None:
            engine.quit()
    return figures


def no_command_during_a_search(messages):
    """From each `go` to its answer the layer sent each engine nothing but `stop`, `ponderhit` or
    `quit`: the trace's messages (`TIME NAME[PID] << LINE`, `>>` for a line received), in order."""
    searching = set()
    for message in messages:
        _, engine, direction, line = message.split(" ", 3)
        command = line.split(" ", 1)[0]
        if direction == "<<":
            if engine in searching:
                assert command in ("stop", "ponderhit", "quit"), message
            elif command == "go":
                searching.add(engine)
        elif command in ("bestmove", "checkmate"):
            searching.discard(engine)

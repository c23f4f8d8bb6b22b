"""Rounds of blocking calls, each with Ctrl-C sent at a random moment (mostly within the call's
first few hundred microseconds), each followed by a search that must answer in time: the
randomised counterpart of putting Ctrl-C at each line. The engine is quit, interrupted, and
opened again, interrupted, now and then too, and quit by several threads at once. The same for
the asyncio front end, each call a task cancelled at a random moment (`cancel_stress`)."""

import asyncio
import contextlib
import dataclasses
import os
import random
import signal
import sys
import threading
import time

from tavlon import Board
from tavlon.usi import EngineError, Limit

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


def _on_either_front_end(check):
    """The calls a round interrupts that both front ends spell alike (the asyncio one's give
    coroutines), each on a fresh board; the first two search until stopped."""
    return [
        lambda engine: engine.play(Board(), INFINITE),
        lambda engine: engine.analyse(Board(), INFINITE, multipv=3),
        lambda engine: engine.play(Board(), check),
        lambda engine: engine.configure({"USI_Hash": 16}),
        lambda engine: engine.ready(),
        lambda engine: engine.new_game(),
        lambda engine: engine.game_over("draw"),
    ]


def calls(check):
    """The calls a round of the blocking front end interrupts; both analyses search until stopped."""
    return [*_on_either_front_end(check), lambda engine: engine.analysis(Board(), multipv=2).wait(), _analysis_stopped]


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
                quitters = _Quitters(engine) if 0.08 <= step < 0.12 else None
                try:
                    with hang_guard(figures, HANG_S), sigint_at(delay):
                        if step < 0.04:
                            engine.quit()
                        elif step < 0.08:
                            engine.quit()
                            engine = None
                            engine = open_engine()
                        elif quitters is not None:
                            quitters.let_go()
                            engine.quit()
                        else:
                            rng.choice(kinds)(engine)
                except KeyboardInterrupt:
                    figures.interrupts += 1
                if quitters is not None:
                    figures.hangs += quitters.still_quitting()
                # Ended, or being ended by a quit that an interrupt left to other threads.
                if engine is None or not engine._thread._taking_calls:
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


# Threads that quit one engine at once, beside the one Ctrl-C may interrupt.
_QUITTERS = 3


class _Quitters:
    """Threads that quit `engine` together once let go. They are started before Ctrl-C may come:
    threading's own bookkeeping is not safe from an interrupt in the middle of a thread's start,
    which can leave its lock taken for good. Each waits for a byte of a pipe, which one write,
    that no interrupt splits, gives them all."""

    def __init__(self, engine):
        self._gate, self._opening = os.pipe()

        def quit_once_let_go():
            os.read(self._gate, 1)
            engine.quit()

        self._threads = [threading.Thread(target=quit_once_let_go) for _ in range(_QUITTERS)]
        for thread in self._threads:
            thread.start()

    def let_go(self):
        os.write(self._opening, bytes(_QUITTERS))

    def still_quitting(self):
        """Lets them go, if Ctrl-C came first; how many are still in their quit past the hang
        guard's bound."""
        self.let_go()
        for thread in self._threads:
            thread.join(HANG_S)
        os.close(self._gate)
        os.close(self._opening)
        return sum(thread.is_alive() for thread in self._threads)


def _async_calls(check):
    """The calls of `calls`, as coroutines of the asyncio front end; a quit, and three at once."""

    async def analysis_waited(engine):
        return await (await engine.analysis(Board(), multipv=2)).wait()

    async def analysis_stopped(engine):
        analysis = await engine.analysis(Board(), multipv=2)
        analysis.stop()
        return await analysis.wait()

    async def quit_at_once(engine):
        await asyncio.gather(*(engine.quit() for _ in range(_QUITTERS)))

    return [*_on_either_front_end(check), analysis_waited, analysis_stopped, lambda engine: engine.quit(), quit_at_once]


async def cancel_stress(open_engine, rounds, check, seed, extra_calls=()):
    """`rounds` rounds on engines `await open_engine()` opens, each call a task cancelled at a
    random moment (mostly within its first few hundred microseconds), an open now and then too,
    each followed by a search that must answer in time; the figures (`interrupts`: the calls
    cancelled)."""
    rng = random.Random(seed)
    figures = Figures()
    kinds = _async_calls(check) + list(extra_calls)
    loop = asyncio.get_running_loop()
    engine = await open_engine()
    try:
        for _ in range(rounds):
            figures.rounds += 1
            delay = rng.uniform(0, _LATE_S if rng.random() < 0.25 else _EARLY_S)
            reopening = rng.random() < 0.04
            if reopening:
                await engine.quit()
            task = loop.create_task(open_engine() if reopening else rng.choice(kinds)(engine))
            loop.call_later(delay, task.cancel)
            done, _ = await asyncio.wait([task], timeout=HANG_S)
            if not done:
                figures.hangs += 1
                task.cancel()
                await asyncio.wait([task])
            if task.cancelled():
                figures.interrupts += 1
            elif (error := task.exception()) is not None:
                # An engine ended by an earlier round refuses the call: nothing else may come.
                if not isinstance(error, EngineError):
                    raise error
            elif reopening:
                engine = task.result()
            if engine._ended:
                await engine.quit()
                figures.reopened += 1
                engine = await open_engine()
            try:
                result = await asyncio.wait_for(engine.play(Board(), check, timeout=HANG_S), HANG_S)
                assert Board().is_legal_move(result.move)
            except TimeoutError:
                figures.hangs += 1
                await engine.quit()
                engine = await open_engine()
    finally:
        await engine.quit()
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

"""Signals that end a run as Ctrl-C does: SIGTERM (a service stopped, `kill`) and SIGHUP (the
terminal closed). A signal ignored when the command starts (SIGHUP under nohup, SIGINT in a
shell's background job) stays ignored. The first signal to arrive decides how a run ends, and a
stop waits for the steps it must not split (`unbroken`, `held`); a later signal only cuts the stop
short. And Ctrl-C held off around the steps of a blocking call that an interrupt must not split
(`ctrl_c_held`)."""

import contextlib
import dataclasses
import functools
import os
import signal
import sys
import threading
import time
from collections.abc import Callable, Coroutine, Iterable, Iterator
from types import CodeType, FrameType
from typing import Any, ParamSpec, TypeVar

from tavlon._startup import STOPPING, arrivals, handled as _handled, stop_at_once as _stop_at_once, told

T = TypeVar("T")
P = ParamSpec("P")


class Stopped(KeyboardInterrupt):
    """The run was told to stop by the signal `number`."""

    def __init__(self, number: int) -> None:
        super().__init__(number)
        self.number = number


@dataclasses.dataclass(slots=True)
class _Stop:
    """A run's stop as it stands: the stopping signals received, in the order they arrived; whether
    the first was raised (none is after it); whether the run's outcome is decided (nothing raised any
    more); how many `held` blocks are open."""

    received: list[int] = dataclasses.field(default_factory=list)
    raised: bool = False
    decided: bool = False
    holding: int = 0

    def due(self) -> bool:
        """Whether a stop has come that is yet to be raised."""
        return bool(self.received) and not self.raised and not self.decided

    def raise_first(self) -> None:
        self.raised = True
        raise Stopped(self.received[0])

    def raise_if_due(self, frame: FrameType | None) -> None:
        """The first raised if it is yet to be, and no step that a stop waits for runs: a `held`
        block open, or the code of one on the stack from `frame` up."""
        if self.due() and not self.holding and not _in_a_step(frame):
            self.raise_first()


# The run of the command in progress, while it stops on signals.
_stop: _Stop | None = None

# The code in which no stop is raised: the steps a stop waits for (`unbroken`), and the
# finalizers, which would only report it. Every `__del__` is one, whoever's it is (a Dask
# future's, say), and is told by its name.
_NEVER_STOPPED_IN: set[CodeType] = set()


def never_stopped_in(functions: Iterable[Callable[..., Any]]) -> None:
    """No stop raised while one of `functions` runs (finalizers other than a `__del__`, whose
    exceptions are only reported): it is raised as the next step ends, or where the run next looks."""
    _NEVER_STOPPED_IN.update(function.__code__ for function in functions)


def _in_a_step(frame: FrameType | None) -> bool:
    """Whether the frame, or one that called it, runs code no stop is raised in."""
    while frame is not None:
        code = frame.f_code
        if code in _NEVER_STOPPED_IN or code.co_name == "__del__":
            return True
        frame = frame.f_back
    return False


def _take(number: int, frame: FrameType | None) -> None:
    """A stopping signal during a run: the first to arrive raised as Stopped, unless a step runs
    that a stop waits for (then as the step ends); a later one recorded only. The handler runs at a
    point of the interpreter's own choosing, but the steps are code it looks for on the stack, or
    a count of the blocks open: none is entered or left without it."""
    stop = _stop
    if stop is None:
        return
    stop.received.extend(arrivals().arrived(number))
    stop.raise_if_due(frame)


def unbroken(function: Callable[P, T]) -> Callable[P, T]:
    """`function` a step that a stop waits for, such as the ending of workers, the removal of
    temporary files, the renames of a chunk: a stop that comes while it runs is raised as the
    outermost step ends. Nothing changes outside a run that stops on signals."""
    def step(*arguments: P.args, **options: P.kwargs) -> T:
        try:
            return function(*arguments, **options)
        finally:
            stop = _stop
            if stop is not None:
                stop.raise_if_due(sys._getframe(1))

    _NEVER_STOPPED_IN.update((function.__code__, step.__code__))
    return functools.update_wrapper(step, function)


def reader_left() -> None:
    """Standard error's reader gone (a pipe into `head`): the run stops as a Unix command whose
    reader left, by SIGPIPE, unless a stop came first, and what it has left to tell goes nowhere
    (the interpreter's own flush of it at exit would fail too). Outside a run, Stopped at once."""
    tell_nowhere()
    stop = _stop
    if stop is None:
        raise Stopped(signal.SIGPIPE)
    stop.received.append(signal.SIGPIPE)
    stop.raise_if_due(sys._getframe(1))


def tell_nowhere() -> None:
    """Standard error sent nowhere, its reader gone: what is left to tell, the interpreter's own
    flush at exit among it, would fail."""
    nowhere = os.open(os.devnull, os.O_WRONLY | os.O_CLOEXEC)
    try:
        os.dup2(nowhere, sys.stderr.fileno())
    except (OSError, ValueError):  # a standard error that is no file's
        pass
    finally:
        os.close(nowhere)


READER_LEFT = 128 + signal.SIGPIPE
"""The exit status of a command whose standard error lost its reader, as the shell reports one
that SIGPIPE ended."""


def raise_if_stopped() -> None:
    """Where a run may stop: the first signal raised when it was received but not raised yet
    (or lost: raised where something swallowed it)."""
    stop = _stop
    if stop is not None and stop.received and not stop.decided:
        stop.raise_first()


def decide() -> None:
    """The run's outcome is its own from here: a stop received before is raised now, one after
    changes nothing."""
    stop = _stop
    if stop is not None and not stop.decided:
        stop.decided = True
        if stop.received:
            stop.raise_first()


_NEVER_STOPPED_IN.update((raise_if_stopped.__code__, decide.__code__))


@contextlib.contextmanager
def stopping_on_signals() -> Iterator[None]:
    """The stopping signals taken up by the block's run, so that its outputs are left as Ctrl-C
    leaves them: the first raised as Stopped, but never within a step that a stop waits for
    (`unbroken`), and its outcome decided by then; a later one only recorded. The handlers before
    are put back after, but in the command, which ends with the block: there a later signal is
    ignored. Only the main thread receives signals: elsewhere nothing changes."""
    global _stop
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    # Recorded only while the handlers are set: each is put back after, whatever comes.
    stop = _stop = _Stop(raised=True)
    with _watching_arrivals():
        previous = {number: signal.signal(number, _take) for number in _handled()}
        try:
            stop.raised = False
            raise_if_stopped()
            yield
        finally:
            stop.decided = True
            _put_back(previous)
            _stop = None


@contextlib.contextmanager
def _watching_arrivals() -> Iterator[None]:
    """The order the signals arrive in known while the block runs; in the command, it is from its
    first instruction on, and stays so."""
    previous = arrivals().watch()
    try:
        yield
    finally:
        signal.set_wakeup_fd(previous)


def _put_back(previous: dict[int, Any]) -> None:
    for number, handler in previous.items():
        # The run has decided the command's exit status. The start-up handler would end the
        # process with a later signal's, and Python's shutdown gives a handler of its own the
        # signal's default action back: a later signal is ignored instead.
        signal.signal(number, signal.SIG_IGN if handler is _stop_at_once else handler)


@contextlib.contextmanager
def stops_received() -> Iterator[list[int]]:
    """The stopping signals received while the block runs, in order, recorded rather than raised:
    for a run that takes them up where it can stop cleanly (`run_until_stopped`), the first
    deciding how it ends and a later one only cutting its stop short. The handlers before are put
    back after, but in the command, which ends with the block: there a later signal is ignored.
    Only the main thread receives signals: elsewhere nothing is received."""
    received: list[int] = []
    if threading.current_thread() is not threading.main_thread():
        yield received
        return

    def receive(number: int, _: FrameType | None) -> None:
        received.extend(arrivals().arrived(number))

    with _watching_arrivals():
        previous = {number: signal.signal(number, receive) for number in _handled()}
        try:
            yield received
        finally:
            _put_back(previous)


def run_until_stopped(main: Coroutine[Any, Any, T], stop: Callable[[KeyboardInterrupt], None],
                      received: list[int]) -> T:
    """`main` run by asyncio.run, where Ctrl-C, SIGTERM and SIGHUP call `stop` on the loop rather
    than interrupt it at any point: `stop` has `main` end soon, its cleanup done, and once it has
    the first signal is raised as Ctrl-C raises it (KeyboardInterrupt, Stopped for the others);
    `stop` is given what will be raised. `received` holds the signals received before
    (`stops_received`), and the loop adds its own: `stop` is called at the first (as the loop
    starts, for one received before), and a later one cancels `main`. Only the main thread
    receives signals: elsewhere it is asyncio.run."""
    # Here rather than above: the commands that stop on signals without a loop need no asyncio.
    import asyncio

    if threading.current_thread() is not threading.main_thread():
        return asyncio.run(main)

    async def stoppable() -> T:
        loop = asyncio.get_running_loop()
        task = asyncio.current_task()
        assert task is not None
        taken = 0

        def take_up() -> None:
            # On the loop, the signals received since it last looked: `stop` at the first, and a
            # cancel at a later one.
            nonlocal taken
            if taken == len(received):
                return
            if taken == 0:
                stop(_interrupt(received[0]))
            if len(received) > 1:
                task.cancel()
            taken = len(received)

        # The loop's own handlers would take the signals by their numbers: these take them in the
        # order they arrived, and wake the loop.
        def receive(number: int, _: FrameType | None) -> None:
            received.extend(arrivals().arrived(number))
            loop.call_soon_threadsafe(take_up)

        # Setting a handler first handles a signal pending with the one it replaces, which records
        # it in `received` too.
        previous = {number: signal.signal(number, receive) for number in _handled()}
        try:
            take_up()
            return await main
        finally:
            for number, handler in previous.items():
                signal.signal(number, signal.SIG_DFL if handler is None else handler)

    try:
        result = asyncio.run(stoppable())
    except asyncio.CancelledError:
        if not received:
            raise
    if received:
        raise _interrupt(received[0])
    return result


def _interrupt(number: int) -> KeyboardInterrupt:
    """What the signal `number` raises: KeyboardInterrupt for Ctrl-C, as Python has it."""
    return KeyboardInterrupt() if number == signal.SIGINT else Stopped(number)


def exit_status(interrupt: KeyboardInterrupt) -> int:
    """What the shell reports for a process ended by the signal: 128 and its number."""
    return 128 + (interrupt.number if isinstance(interrupt, Stopped) else signal.SIGINT)


def describe(interrupt: KeyboardInterrupt) -> str:
    return told(interrupt.number if isinstance(interrupt, Stopped) else signal.SIGINT)


@contextlib.contextmanager
def held() -> Iterator[None]:
    """A step that a stop waits for, as a block: a stop that comes while it runs, whatever thread
    the system hands the signal to, is raised as the block ends, for the steps whose result must be
    recorded before a stop, such as a worker started (the interpreter waits at exit for any child
    left running) or a temporary file made (to be removed on a stop). Nothing changes outside a
    run that stops on signals."""
    stop = _stop
    if stop is None:
        yield
        return
    stop.holding += 1
    try:
        yield
    finally:
        stop.holding -= 1
        stop.raise_if_due(sys._getframe())


@contextlib.contextmanager
def blocked() -> Iterator[None]:
    """The stopping signals blocked in this thread while the block runs, and handled as it ends,
    the higher number first: for the fork of a process, whose child keeps them blocked until it has
    set its own handling (with the parent's handler, it would take a stop for the parent's)."""
    previous = signal.pthread_sigmask(signal.SIG_BLOCK, STOPPING)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, previous)


# A signal that comes just before a wait blocks, or that another thread takes, is handled only
# once the wait returns: a wait held by `ctrl_c_held` returns this often to let it.
_WAIT_SLICE_S = 0.05


class Wakeup:
    """A wake-up one thread waits for in a single call, which nothing can leave half done: set by
    the thread it waits for, or by Ctrl-C (`ctrl_c_held.wait`). Setting it again before the wait
    has taken it changes nothing."""

    __slots__ = ("_lock",)

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._lock.acquire()

    def set(self) -> None:
        """Wakes the waiter, or the wait to come."""
        with contextlib.suppress(RuntimeError):
            self._lock.release()

    def wait(self, timeout: float = -1) -> bool:
        """Whether it was set within `timeout` seconds (-1: no bound); the setting is taken."""
        return self._lock.acquire(timeout=timeout)


class ctrl_c_held:
    """Ctrl-C held off while the block runs: a SIGINT is recorded rather than raised, ends the
    block's `wait` at once, and is handled by the handler before (KeyboardInterrupt, as a rule)
    at `raise_held()` or as the block ends, in the block's own code. For steps that an interrupt
    must not split, such as handing work to another thread with the means to cancel it, and the
    cleanup after the interrupt; no exception is raised from the signal's handler, which a
    finalizer running then would swallow. Blocks nest: an inner one hands what it holds to the
    handler before the outermost. Only the main thread runs signal handlers: elsewhere nothing is
    held."""

    __slots__ = ("_handler", "_received", "_replaced", "_waking")

    def __enter__(self) -> ctrl_c_held:
        self._handler: Callable[[int, FrameType | None], Any] | None = None
        self._received = False
        self._waking: Wakeup | None = None
        if threading.current_thread() is threading.main_thread():
            current = signal.getsignal(signal.SIGINT)
            outer = getattr(current, "__self__", None)
            handler = outer._handler if isinstance(outer, ctrl_c_held) else current
            if callable(handler):
                # One step: setting a handler first handles a pending signal with the one it replaces.
                signal.signal(signal.SIGINT, self._hold)
                self._replaced = current
                self._handler = handler
        return self

    def __exit__(self, *_: object) -> None:
        if self._handler is not None:
            signal.signal(signal.SIGINT, self._replaced)
            self.raise_held()

    def raise_held(self) -> None:
        """Handles a SIGINT held so far."""
        if self._received:
            self._received = False
            assert self._handler is not None
            self._handler(signal.SIGINT, None)

    def wait(self, wakeup: Wakeup, timeout: float = -1) -> None:
        """Waits for `wakeup` up to `timeout` seconds (-1: no bound), or until Ctrl-C; whether a
        Ctrl-C came is for `raise_held` to tell."""
        if self._handler is None:
            wakeup.wait(timeout)
            return
        deadline = None if timeout < 0 else time.monotonic() + timeout
        self._waking = wakeup
        try:
            while not self._received:
                left = _WAIT_SLICE_S if deadline is None else min(deadline - time.monotonic(), _WAIT_SLICE_S)
                if left <= 0 or wakeup.wait(left):
                    return
        finally:
            self._waking = None

    def _hold(self, number: int, _: FrameType | None) -> None:
        self._received = True
        if self._waking is not None:
            self._waking.set()

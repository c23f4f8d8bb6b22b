"""Signals that end a run as Ctrl-C does: SIGTERM (a service stopped, `kill`) and SIGHUP (the
terminal closed). A signal ignored when the command starts (SIGHUP under nohup, SIGINT in a
shell's background job) stays ignored. And Ctrl-C held off around the steps of a blocking call
that an interrupt must not split (`ctrl_c_held`)."""

import contextlib
import os
import signal
import sys
import threading
import time
from collections.abc import Callable, Coroutine, Iterator
from types import FrameType
from typing import Any, TypeVar

T = TypeVar("T")

# The signals that stop a run.
STOPPING = frozenset((signal.SIGINT, signal.SIGTERM, signal.SIGHUP))


class Stopped(KeyboardInterrupt):
    """The run was told to stop by the signal `number`."""

    def __init__(self, number: int) -> None:
        super().__init__(number)
        self.number = number


def _stop(number: int, _: FrameType | None) -> None:
    raise Stopped(number)


def _handled() -> list[int]:
    """The stopping signals not ignored."""
    return [number for number in STOPPING if signal.getsignal(number) != signal.SIG_IGN]


@contextlib.contextmanager
def stopping_on_signals() -> Iterator[None]:
    """The stopping signals raised as Stopped while the block runs, so that its outputs are left
    as Ctrl-C leaves them; the handlers before are put back after. Only the main thread receives
    signals: elsewhere nothing changes."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    previous = {number: signal.signal(number, _stop) for number in _handled()}
    try:
        yield
    finally:
        for number, handler in previous.items():
            signal.signal(number, handler)


def started_as_the_command() -> bool:
    """Whether this interpreter was started to run the command, `python -m tavlon` or the
    `tavlon` script, as the package is first imported."""
    if sys.argv[:1] == ["-m"]:
        # While the module -m names is imported, sys.argv[0] is "-m", and the module's name stands
        # before its arguments in the interpreter's own command line.
        named = sys.orig_argv[-len(sys.argv)]
        return named == "tavlon" or named.startswith("-") and named.endswith("mtavlon")
    return os.path.basename(sys.argv[0]) == "tavlon"


def _stop_at_once(number: int, _: FrameType | None) -> None:
    # Outside a run nothing is half made: there is nothing to undo.
    os.write(2, f"tavlon: {describe(Stopped(number))}\n".encode())
    os._exit(exit_status(Stopped(number)))


def stop_at_once_while_starting() -> None:
    """From the command's first instruction, before its imports, until a run handles them: a
    stopping signal ends the process at once, with its exit status and a line that says so (a
    signal's own action would end it without its status, Ctrl-C with a traceback)."""
    for number in _handled():
        signal.signal(number, _stop_at_once)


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
        received.append(number)

    previous = {number: signal.signal(number, receive) for number in _handled()}
    try:
        yield received
    finally:
        for number, handler in previous.items():
            # The run has decided the command's exit status. The start-up handler would end the
            # process with a later signal's, and Python's shutdown gives a handler of its own the
            # signal's default action back: a later signal is ignored instead.
            signal.signal(number, signal.SIG_IGN if handler is _stop_at_once else handler)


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

        def stopping(number: int) -> None:
            received.append(number)
            if len(received) == 1:
                stop(_interrupt(number))
            else:
                task.cancel()

        # Held while the loop takes them over: a signal meanwhile reaches one handler, once.
        with held():
            previous = {number: signal.getsignal(number) for number in _handled()}
            for number in previous:
                loop.add_signal_handler(number, stopping, number)
        try:
            if received:
                stop(_interrupt(received[0]))
            return await main
        finally:
            # The loop leaves the default handler behind; the one before is put back, with no
            # signal let through in between.
            with held():
                for number, handler in previous.items():
                    loop.remove_signal_handler(number)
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
    if isinstance(interrupt, Stopped) and interrupt.number != signal.SIGINT:
        return f"stopped by {signal.Signals(interrupt.number).name}"
    return "interrupted"


@contextlib.contextmanager
def held() -> Iterator[None]:
    """The stopping signals held back while the block runs, and handled as it ends: for the steps
    whose result must be recorded before a stop, such as a worker started (the interpreter waits at
    exit for any child left running) or a temporary file made (to be removed on a stop)."""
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

"""Signals that end a run as Ctrl-C does: SIGTERM (a service stopped, `kill`) and SIGHUP (the
terminal closed)."""

import contextlib
import signal
import threading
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


@contextlib.contextmanager
def stopping_on_signals() -> Iterator[None]:
    """SIGTERM and SIGHUP raised as Stopped while the block runs, so that its outputs are left
    as Ctrl-C leaves them; the handlers before are put back after. Only the main thread receives
    signals: elsewhere nothing changes."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    previous = {number: signal.signal(number, _stop) for number in (signal.SIGTERM, signal.SIGHUP)}
    try:
        yield
    finally:
        for number, handler in previous.items():
            signal.signal(number, handler)


def run_until_stopped(main: Coroutine[Any, Any, T], stop: Callable[[], None]) -> T:
    """`main` run by asyncio.run, where Ctrl-C, SIGTERM and SIGHUP call `stop` on the loop rather
    than interrupt it at any point: `stop` has `main` end soon, its cleanup done, and once it has
    the signal is raised as Ctrl-C raises it (KeyboardInterrupt, Stopped for the others). A
    second signal cancels `main`. Only the main thread receives signals: elsewhere it is
    asyncio.run."""
    # Here rather than above: the commands that stop on signals without a loop need no asyncio.
    import asyncio

    if threading.current_thread() is not threading.main_thread():
        return asyncio.run(main)
    received: list[int] = []

    async def stoppable() -> T:
        loop = asyncio.get_running_loop()
        task = asyncio.current_task()
        assert task is not None

        def stopping(number: int) -> None:
            received.append(number)
            if len(received) == 1:
                stop()
            else:
                task.cancel()

        previous = {number: signal.getsignal(number) for number in STOPPING}
        for number in STOPPING:
            loop.add_signal_handler(number, stopping, number)
        try:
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
        raise KeyboardInterrupt() if received[0] == signal.SIGINT else Stopped(received[0])
    return result


def exit_status(interrupt: KeyboardInterrupt) -> int:
    """What the shell reports for a process ended by the signal: 128 and its number."""
    return 128 + (interrupt.number if isinstance(interrupt, Stopped) else signal.SIGINT)


def describe(interrupt: KeyboardInterrupt) -> str:
    if isinstance(interrupt, Stopped):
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

"""The command's chunks as tasks on an existing Dask distributed cluster, their batches back in
task order, as the local worker pool gives them."""

import collections
import contextlib
import dataclasses
import itertools
import logging
import signal
import socket
import threading
from collections.abc import Callable, Generator, Iterable, Iterator
from concurrent.futures import CancelledError
from typing import Any

import distributed
from distributed.comm.addressing import parse_address, parse_host_port

from tavlon._files.libc import libc_function
from tavlon._files.pending import OutputError
from tavlon._files.signals import Wakeup, unbroken
from tavlon._startup import STOPPING
from tavlon.cli.pool import AHEAD, WorkerDied

# distributed carries no annotations: its client is used untyped.
_CLIENT: Any = distributed.Client

# glibc's mallopt parameters, and the thresholds the tasks run with.
_M_TRIM_THRESHOLD, _M_MMAP_THRESHOLD = -1, -3
_HEAP_THRESHOLD = 4 << 20

# How long the command waits for the scheduler to answer, and for the client to close, in seconds.
CONNECT_TIMEOUT = 10
CLOSE_TIMEOUT = 5


@dataclasses.dataclass(frozen=True, slots=True)
class Cluster:
    """The cluster whose scheduler listens at `address`. Its workers read the files themselves when
    `reads_files` (they see the paths this process sees), else this process reads them and sends
    their bytes with each task."""

    address: str
    reads_files: bool

    def map[T, R](self, function: Callable[[T], R], tasks: Iterable[T]) -> Generator[R]:
        """`function(task)` for each task on the cluster, yielded in task order, with at most AHEAD
        tasks per worker thread in flight. WorkerDied when the scheduler gave a task up because
        the workers that ran it died; OutputError, in a line, when the scheduler cannot be
        reached or is lost."""
        with _quiet_client_logs():
            connecting = _Connecting(self.address)
            try:
                client = connecting.client()
                try:
                    yield from _in_order(client, function, tasks)
                # A task cancelled as the client lost the scheduler, or its connection failing.
                except (CancelledError, OSError):
                    raise OutputError(f"lost the Dask scheduler at {self.address}") from None
            finally:
                connecting.close()


class _Connecting:
    """A client connecting to the scheduler at `address` in a thread of its own, which the command
    waits for at most CONNECT_TIMEOUT seconds: the client bounds the connection, but not the wait
    for the scheduler's answer, and a scheduler that accepts it and says nothing (a wedged host, a
    wrong port's listener) would have its making wait forever. The address is probed first
    (`_probe`), within the same wait. Whoever comes last closes the client: the command, or the
    thread as the client is made after the command gave up on it."""

    def __init__(self, address: str) -> None:
        self._address = address
        self._client = _CLIENT.__new__(_CLIENT)
        self._failures: list[BaseException] = []
        self._made = Wakeup()
        self._lock = threading.Lock()
        self._ended = self._left = False

    def _connect(self) -> None:
        # The stopping signals left to the command's thread, whose waits they end; the client's
        # loop thread, started from this one, keeps them blocked too.
        signal.pthread_sigmask(signal.SIG_BLOCK, STOPPING)
        try:
            _probe(self._address)
            self._client.__init__(self._address, timeout=CONNECT_TIMEOUT, set_as_default=False)
        except BaseException as failure:
            self._failures.append(failure)
        finally:
            with self._lock:
                self._ended = True
                left = self._left
            if left:
                _close_now(self._client)
            self._made.set()

    def client(self) -> Any:
        """The client connected; OutputError, in a line, when the scheduler cannot be reached (the
        system's words), its address does not read, or it does not answer in time."""
        # A daemon: one the scheduler never answers is left to wait until the process ends.
        threading.Thread(target=self._connect, name="tavlon: Dask client connecting", daemon=True).start()
        if not self._made.wait(CONNECT_TIMEOUT):
            raise self._unreachable(_NO_ANSWER.format(CONNECT_TIMEOUT))
        for failure in self._failures:
            if isinstance(failure, TimeoutError):
                raise self._unreachable(_NO_ANSWER.format(CONNECT_TIMEOUT)) from None
            if isinstance(failure, socket.gaierror):
                raise self._unreachable(f"the host name does not resolve ({failure.strerror})") from None
            # An address the client cannot read, or whose transport is not installed (ucx), is a
            # line too, where it would be its traceback.
            if isinstance(failure, (OSError, ValueError, ImportError)):
                raise self._unreachable(_line(failure)) from None
            raise failure
        return self._client

    def _unreachable(self, why: str) -> OutputError:
        return OutputError(f"cannot reach the Dask scheduler at {self._address}: {why}")

    @unbroken
    def close(self) -> None:
        """The client closed now when its making has ended, else by its thread once it has (nothing
        is made when it never began): a stop waits for it, which would leave it half closed, its
        loop telling the tracebacks of its calls cut short."""
        with self._lock:
            self._left = not self._ended
        if not self._left:
            _close_now(self._client)


def _in_order[T, R](client: Any, function: Callable[[T], R], tasks: Iterable[T]) -> Generator[R]:
    threads = max(1, sum(client.nthreads(callback_timeout=CONNECT_TIMEOUT).values()))
    tasks = iter(tasks)
    pending: collections.deque[Any] = collections.deque()
    try:
        for task in tasks:
            pending.append(client.submit(_in_worker, function, task, pure=False))
            if len(pending) >= AHEAD * threads:
                break
        while pending:
            result = _result(client, pending.popleft())
            pending.extend(client.submit(_in_worker, function, task, pure=False)
                           for task in itertools.islice(tasks, 1))
            yield result
    finally:
        _cancel(client, pending)


@unbroken
def _cancel(client: Any, pending: collections.deque[Any]) -> None:
    """The tasks in flight cancelled: a stop waits for it."""
    if pending:
        client.cancel(list(pending))


def _close_now(client: Any) -> None:
    """The client closed within CLOSE_TIMEOUT seconds. One whose making failed before it had a
    loop has nothing to close, and says so with an AttributeError."""
    with contextlib.suppress(TimeoutError, AttributeError):
        client.close(timeout=CLOSE_TIMEOUT)


_NO_ANSWER = "no answer within {} s"

# The schemes whose connections are TCP's.
_OVER_TCP = ("tcp", "tls", "ws", "wss")


def _probe(address: str) -> None:
    """The scheduler's host and port connected to and let go: an OSError at once for a port that
    refuses or a host name that does not resolve, where the client would try again until its
    deadline, as if the scheduler did not answer; a ValueError for an address that does not read.
    Whether what listens answers is the client's to find."""
    scheme, location = parse_address(address)
    if scheme not in _OVER_TCP:
        return
    host, port = parse_host_port(location)
    if not 0 <= port <= 0xFFFF:
        raise ValueError(f"the port {port} is out of range")
    with socket.create_connection((host, port), timeout=CONNECT_TIMEOUT):
        pass


def _line(failure: Exception) -> str:
    """The failure's words in one line: the system's own for an OSError that has them."""
    if isinstance(failure, OSError) and failure.strerror:
        return failure.strerror
    return " ".join(str(failure).split())


# The loggers the client's loop tells through: Dask's, and those of the loop's libraries, which
# tell a call of the client's cut short by a stop as "Exception in callback".
_QUIET = ("distributed", "tornado", "asyncio")


@contextlib.contextmanager
def _quiet_client_logs() -> Iterator[None]:
    """The client's loggers silent while the command's client runs: a lost scheduler is told in
    one line, not as the client's tracebacks of each try to reconnect, and a stop in the one line
    of the stop alone."""
    loggers = [logging.getLogger(name) for name in {*_QUIET, *logging.root.manager.loggerDict}
               if any(name == quiet or name.startswith(quiet + ".") for quiet in _QUIET)]
    levels = [logger.level for logger in loggers]
    for logger in loggers:
        logger.setLevel(logging.CRITICAL + 1)
    try:
        yield
    finally:
        for logger, level in zip(loggers, levels):
            logger.setLevel(level)


def _in_worker[T, R](function: Callable[[T], R], task: T) -> R:
    """The task, run on a cluster's worker with the C library's memory thresholds raised. Dask's
    nanny starts its workers with MALLOC_TRIM_THRESHOLD_=65536, which also fixes the size from which
    glibc maps memory for a block at 128 KiB: the module's larger blocks are then mapped and given
    back anew for every record, and a chunk took 7 times as long as in a process of the command's
    own."""
    mallopt = libc_function("mallopt")
    if mallopt is not None:
        mallopt(_M_TRIM_THRESHOLD, _HEAP_THRESHOLD)
        mallopt(_M_MMAP_THRESHOLD, _HEAP_THRESHOLD)
    return function(task)


def _result(client: Any, future: Any) -> Any:
    """The task's result, however long it takes, while the scheduler answers: one that stops
    answering (its host wedged or stopped) is lost, told by a TimeoutError within twice the wait
    for its answer."""
    while True:
        try:
            return future.result(timeout=CONNECT_TIMEOUT)
        except distributed.KilledWorker:
            raise WorkerDied() from None
        except TimeoutError:
            if future.done():  # the task's own
                raise
            client.sync(client.scheduler.identity, callback_timeout=CONNECT_TIMEOUT)

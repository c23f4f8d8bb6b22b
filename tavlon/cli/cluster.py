"""The command's chunks as tasks on an existing Dask distributed cluster, their batches back in
task order, as the local worker pool gives them."""

import collections
import ctypes
import dataclasses
import itertools
from collections.abc import Callable, Generator, Iterable
from typing import Any

import distributed

from tavlon.cli.pool import AHEAD, WorkerDied

# distributed carries no annotations: its client is used untyped.
_CLIENT: Any = distributed.Client

# glibc's mallopt parameters, and the thresholds the tasks run with.
_M_TRIM_THRESHOLD, _M_MMAP_THRESHOLD = -1, -3
_HEAP_THRESHOLD = 4 << 20

# How long the client waits for the scheduler to answer, in seconds.
CONNECT_TIMEOUT = 10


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
        the workers that ran it died."""
        with _CLIENT(self.address, timeout=CONNECT_TIMEOUT, set_as_default=False) as client:
            threads = max(1, sum(client.nthreads().values()))
            tasks = iter(tasks)
            pending: collections.deque[Any] = collections.deque()
            try:
                for task in tasks:
                    pending.append(client.submit(_in_worker, function, task, pure=False))
                    if len(pending) >= AHEAD * threads:
                        break
                while pending:
                    result = _result(pending.popleft())
                    pending.extend(client.submit(_in_worker, function, task, pure=False)
                                   for task in itertools.islice(tasks, 1))
                    yield result
            finally:
                if pending:
                    client.cancel(list(pending))


def _in_worker[T, R](function: Callable[[T], R], task: T) -> R:
    """The task, run on a cluster's worker with the C library's memory thresholds raised. Dask's
    nanny starts its workers with MALLOC_TRIM_THRESHOLD_=65536, which also fixes the size from which
    glibc maps memory for a block at 128 KiB: the module's larger blocks are then mapped and given
    back anew for every record, and a chunk took 7 times as long as in a process of the command's
    own."""
    libc = ctypes.CDLL(None)
    if hasattr(libc, "mallopt"):
        libc.mallopt(_M_TRIM_THRESHOLD, _HEAP_THRESHOLD)
        libc.mallopt(_M_MMAP_THRESHOLD, _HEAP_THRESHOLD)
    return function(task)


def _result(future: Any) -> Any:
    try:
        return future.result()
    except distributed.KilledWorker:
        raise WorkerDied() from None

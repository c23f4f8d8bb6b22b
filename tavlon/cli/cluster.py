"""The command's chunks as tasks on an existing Dask distributed cluster, their batches back in
task order, as the local worker pool gives them."""

import collections
import dataclasses
import itertools
from collections.abc import Callable, Generator, Iterable
from typing import Any

import distributed

from tavlon.cli.pool import AHEAD, WorkerDied

# distributed carries no annotations: its client is used untyped.
_CLIENT: Any = distributed.Client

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
                    pending.append(client.submit(function, task, pure=False))
                    if len(pending) >= AHEAD * threads:
                        break
                while pending:
                    result = _result(pending.popleft())
                    pending.extend(client.submit(function, task, pure=False) for task in itertools.islice(tasks, 1))
                    yield result
            finally:
                if pending:
                    client.cancel(list(pending))


def _result(future: Any) -> Any:
    try:
        return future.result()
    except distributed.KilledWorker:
        raise WorkerDied() from None

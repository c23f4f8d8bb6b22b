"""The worker pool: a function over items in worker processes, its results back in item order."""

import collections
import concurrent.futures
import multiprocessing
import multiprocessing.context
import multiprocessing.forkserver
import os
import signal
from collections.abc import Callable, Iterator, Sequence


def default_jobs() -> int:
    """The CPUs this process may use."""
    return os.process_cpu_count() or 1


def _context() -> multiprocessing.context.ForkServerContext:
    # Workers fork from a server process, which imports what they need once (start_server),
    # rather than each starting an interpreter and importing it.
    return multiprocessing.get_context("forkserver")


def start_server(preload: Sequence[str]) -> None:
    """Starts the process the workers fork from, importing the modules named, so that it boots
    while the caller lists its work."""
    _context().set_forkserver_preload(["__main__", *preload])
    multiprocessing.forkserver.ensure_running()


def _ignore_interrupts() -> None:
    # Ctrl-C reaches the whole process group: the parent stops the run, the workers only end.
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def _run_chunk[T, R](work: Callable[[T], R], chunk: Sequence[T]) -> list[R]:
    return [work(item) for item in chunk]


def chunk_size(items: int, jobs: int) -> int:
    """Items per task: enough tasks to keep every worker busy to the end, few enough that a task's
    trip between processes costs little beside its work."""
    return max(1, min(64, items // (jobs * 8)))


def ordered_map[T, R](work: Callable[[T], R], items: Sequence[T], jobs: int) -> Iterator[R]:
    """`work(item)` for each item, yielded in item order, from `jobs` worker processes (in this
    process for one job). `work` and the items go to the workers by pickling.

    At most a few tasks per worker are in flight, so results wait in memory only while an earlier
    one is being made: memory does not grow with the number of items.
    """
    if jobs <= 1 or len(items) <= 1:
        for item in items:
            yield work(item)
        return
    size = chunk_size(len(items), jobs)
    chunks: Iterator[Sequence[T]] = (items[start:start + size] for start in range(0, len(items), size))
    tasks = -(-len(items) // size)
    pool = concurrent.futures.ProcessPoolExecutor(max_workers=min(jobs, tasks), mp_context=_context(),
                                                initializer=_ignore_interrupts)
    try:
        pending: collections.deque[concurrent.futures.Future[list[R]]] = collections.deque()
        for chunk in chunks:
            pending.append(pool.submit(_run_chunk, work, chunk))
            if len(pending) == 4 * jobs:
                break
        while pending:
            results = pending.popleft().result()
            if (following := next(chunks, None)) is not None:
                pending.append(pool.submit(_run_chunk, work, following))
            yield from results
    finally:
        pool.shutdown(wait=True, cancel_futures=True)

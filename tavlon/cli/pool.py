"""The worker pool: a function over items in worker processes, its results back in item order."""

import collections
import concurrent.futures
import itertools
import multiprocessing
import multiprocessing.context
import multiprocessing.forkserver
import os
import signal
from collections.abc import Callable, Iterable, Iterator, Sequence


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


# Tasks in flight per worker: enough that none waits for the next while the parent takes a result,
# few enough that results wait in memory only while an earlier one is made.
AHEAD = 4


def ordered_map[T, R](function: Callable[[T], R], tasks: Iterable[T], jobs: int) -> Iterator[R]:
    """`function(task)` for each task, yielded in task order, from `jobs` worker processes (in this
    process for one job or a single task). `function` and the tasks go to the workers by pickling;
    the tasks are taken as they are submitted, so they may be made while the workers run.

    At most AHEAD tasks per worker are in flight: memory does not grow with the number of tasks.
    """
    tasks = iter(tasks)
    head = list(itertools.islice(tasks, 2))
    if jobs <= 1 or len(head) <= 1:
        yield from map(function, itertools.chain(head, tasks))
        return
    tasks = itertools.chain(head, tasks)
    # Workers fork from the server as tasks arrive, never more than there are tasks to run.
    pool = concurrent.futures.ProcessPoolExecutor(max_workers=jobs, mp_context=_context(),
                                                initializer=_ignore_interrupts)
    try:
        pending = collections.deque(pool.submit(function, task) for task in itertools.islice(tasks, AHEAD * jobs))
        while pending:
            result = pending.popleft().result()
            pending.extend(pool.submit(function, task) for task in itertools.islice(tasks, 1))
            yield result
    finally:
        pool.shutdown(wait=True, cancel_futures=True)

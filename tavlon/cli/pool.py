"""The worker pool: a function over items in worker processes, its results back in item order."""

import collections
import concurrent.futures
import itertools
import multiprocessing
import multiprocessing.context
import os
import signal
import threading
from collections.abc import Callable, Iterable, Iterator


def default_jobs() -> int:
    """The CPUs this process may use."""
    return os.process_cpu_count() or 1


def _context() -> multiprocessing.context.BaseContext:
    # Workers fork from this process, which has imported all they need: a server to fork from
    # would first have to start an interpreter and import it all again, which costs more than a
    # short run's work. The executor forks every worker at its first task, before it starts a
    # thread of its own, and the command runs no other thread (the progress bar keeps none). A
    # program that calls the command line while it runs threads of its own gets the fork server,
    # since a fork would copy locks those threads may hold.
    return multiprocessing.get_context("fork" if threading.active_count() == 1 else "forkserver")


def _ignore_interrupts() -> None:
    # Ctrl-C reaches the whole process group: the parent stops the run, the workers only end.
    signal.signal(signal.SIGINT, signal.SIG_IGN)


# Tasks in flight per worker: enough that none waits for the next while the parent takes a result,
# few enough that results wait in memory only while an earlier one is made (4 per worker ran no
# faster than 2 over 10,000 and 50,000 files, and held twice the chunks in memory).
AHEAD = 2


def ordered_map[T, R](function: Callable[[T], R], tasks: Iterable[T], jobs: int) -> Iterator[R]:
    """`function(task)` for each task, yielded in task order, from `jobs` worker processes (in this
    process for one job or a single task). `function` and the tasks go to the workers by pickling;
    the tasks are taken as they are submitted, so they may be made while the workers run.

    At most AHEAD tasks per worker are in flight: memory does not grow with the number of tasks.
    """
    tasks = iter(tasks)
    # The first tasks in flight, made before any worker starts: never more workers than tasks.
    head = list(itertools.islice(tasks, AHEAD * jobs if jobs > 1 else 1))
    if jobs <= 1 or len(head) <= 1:
        yield from map(function, itertools.chain(head, tasks))
        return
    pool = concurrent.futures.ProcessPoolExecutor(max_workers=min(jobs, len(head)), mp_context=_context(),
                                                initializer=_ignore_interrupts)
    try:
        pending = collections.deque(pool.submit(function, task) for task in head)
        while pending:
            result = pending.popleft().result()
            pending.extend(pool.submit(function, task) for task in itertools.islice(tasks, 1))
            yield result
    finally:
        pool.shutdown(wait=True, cancel_futures=True)

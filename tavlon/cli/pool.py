"""The worker pool: a function over items in worker processes, its results back in item order.

Each worker has a pipe of its own. A pool whose workers share one result pipe hangs when a worker
is killed in the middle of a result (the reader waits for the rest, which never comes, and the
dead writer holds the pipe's lock); a pipe of one's own gives end-of-file instead, so a worker
that dies at any moment ends the map with WorkerDied at once.
"""

import collections
import contextlib
import dataclasses
import itertools
import multiprocessing
import multiprocessing.connection
import multiprocessing.context
import multiprocessing.reduction
import multiprocessing.util
import os
import signal
import threading
import weakref
from collections.abc import Callable, Generator, Iterable
from typing import Any

from tavlon._files.libc import libc_function
from tavlon._files.signals import blocked, held, never_stopped_in, unbroken
from tavlon._startup import STOPPING
from tavlon.cli import spool

# A stop raised in a finalizer would only be reported, and the finalizer lost.
never_stopped_in((weakref.finalize.__call__, multiprocessing.util.Finalize.__call__))


class WorkerDied(Exception):
    """A worker process ended while it held tasks: killed, or out of memory."""

    def __init__(self) -> None:
        super().__init__("a worker process ended abruptly")


def default_jobs() -> int:
    """The CPUs this process may use."""
    return os.process_cpu_count() or 1


def _context() -> multiprocessing.context.BaseContext:
    # Workers fork from this process, which has imported all they need: a server to fork from
    # would first have to start an interpreter and import it all again, which costs more than a
    # short run's work. The command runs no other thread (the progress bar keeps none). A program
    # that calls the command line while it runs threads of its own gets the fork server, since a
    # fork would copy locks those threads may hold.
    return multiprocessing.get_context("fork" if threading.active_count() == 1 else "forkserver")


_PR_SET_PDEATHSIG = 1


def _end_with_parent(parent: int | None) -> None:
    """The worker is killed when the process that started it ends, however it ends (SIGKILL too).
    That is the command, `parent`, for a forked worker; for one of the fork server, the server,
    which ends with the command."""
    # The process's own symbols hold the C library's; only Linux has prctl.
    prctl = libc_function("prctl")
    if prctl is not None:
        prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    # The parent may have ended before the request was made.
    if parent is not None and os.getppid() != parent:
        os._exit(1)


def _serve(connection: multiprocessing.connection.Connection, function: Callable[[Any], Any],
           parent: int | None, spooled: tuple[int, str] | None) -> None:
    """A worker's life: tasks in, results (or the exception raised) out, until told to stop.
    `spooled`: the parent's descriptor of this worker's spool, which comes first through the
    pipe, and the output named when it finds no room."""
    _end_with_parent(parent)
    # Ctrl-C, a hangup or SIGTERM reach the parent, which ends the run and then its workers: a
    # worker that died first would be reported as lost instead.
    for number in STOPPING:
        signal.signal(number, signal.SIG_IGN)
    # The parent's record of their arrivals is the parent's.
    signal.set_wakeup_fd(-1)
    # Forked while the parent blocked them.
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPPING)
    if spooled is not None:
        try:
            descriptor = multiprocessing.reduction.recv_handle(connection)
        except (EOFError, OSError):
            return
        spool.adopt(spool.Writer(descriptor, *spooled))
    while True:
        try:
            task = connection.recv()
        except EOFError:
            return
        if task is None:
            return
        try:
            reply = (True, function(task))
        except Exception as failure:
            reply = (False, failure)
        try:
            connection.send(reply)
        except OSError:  # the parent is gone
            return
        except Exception as failure:  # a value that does not pickle: nothing was sent
            connection.send((False, RuntimeError(f"{reply[1]!r} cannot be sent back: {failure}")))


class _Worker:
    """A worker process, its end of their pipe, its spool when it has one, and the tasks it holds,
    oldest first."""

    def __init__(self, context: multiprocessing.context.BaseContext, function: Callable[[Any], Any],
                 output: str | None) -> None:
        self.spool = None if output is None else spool.open_spool(output)
        try:
            self.connection, theirs = context.Pipe()
            parent = os.getpid() if context.get_start_method() == "fork" else None
            spooled = None if self.spool is None else (self.spool, output)
            self.process: multiprocessing.process.BaseProcess = context.Process(  # type: ignore[attr-defined]
                target=_serve, args=(theirs, function, parent, spooled), daemon=True)
            with blocked():
                self.process.start()
        except BaseException:
            if self.spool is not None:
                os.close(self.spool)
            raise
        # Only the worker holds its end now: its death is end-of-file here.
        theirs.close()
        self.tasks: collections.deque[int] = collections.deque()
        if self.spool is not None:
            # A worker that is already dead is found so at its first task; one that dies before
            # it acknowledges the spool fails the handing over with a RuntimeError.
            with contextlib.suppress(OSError, RuntimeError):
                multiprocessing.reduction.send_handle(self.connection, self.spool, self.process.pid)

    def send(self, index: int, task: object) -> None:
        try:
            self.connection.send(task)
        except OSError:
            raise WorkerDied() from None
        self.tasks.append(index)

    def receive(self) -> tuple[int, tuple[bool, Any]]:
        try:
            reply = self.connection.recv()
        except (EOFError, OSError):
            raise WorkerDied() from None
        return self.tasks.popleft(), reply

    def stop(self) -> None:
        try:
            self.connection.send(None)
        except OSError:
            pass

    def end(self) -> None:
        if self.process.is_alive():
            self.process.kill()
        self.process.join()
        self.connection.close()
        if self.spool is not None:
            os.close(self.spool)


# Tasks in flight per worker: enough that none waits for the next while the parent takes a result,
# few enough that results wait in memory only while an earlier one is made (4 per worker ran no
# faster than 2 over 10,000 and 50,000 files, and held twice the chunks in memory).
AHEAD = 2

_END = object()

# How long workers told to stop may take to leave before they are killed, in seconds.
_LEAVING = 5.0


def ordered_map[T, R](function: Callable[[T], R], tasks: Iterable[T], jobs: int,
                      output: str | None = None) -> Generator[R]:
    """`function(task)` for each task, yielded in task order, from `jobs` worker processes (in this
    process for one job or a single task). `function` and the tasks go to the workers by pickling;
    the tasks are taken as they are submitted, so they may be made while the workers run. Given
    the `output` file, each worker has a spool beside it (see tavlon.cli.spool), valid until the
    next result is asked for.

    At most AHEAD tasks per worker are in flight: memory does not grow with the number of tasks.
    WorkerDied when a worker ends while it holds a task; the workers are ended when the map is
    (closed, interrupted or done), and when this process ends, however it ends.
    """
    tasks = iter(tasks)
    # The first tasks in flight, taken before any worker starts: never more workers than tasks.
    head = list(itertools.islice(tasks, AHEAD * jobs if jobs > 1 else 1))
    if jobs <= 1 or len(head) <= 1:
        yield from map(function, itertools.chain(head, tasks))
        return
    context = _context()
    workers: list[_Worker] = []
    finished = False
    try:
        for _ in range(min(jobs, len(head))):
            with held():
                workers.append(_Worker(context, function, output))
        by_handle: dict[object, _Worker] = {}
        for worker in workers:
            by_handle[worker.connection] = by_handle[worker.process.sentinel] = worker
        pending = itertools.chain(head, tasks)
        done: dict[int, tuple[bool, Any]] = {}
        submitted = wanted = 0

        def top_up() -> None:
            # Never more than AHEAD tasks per worker between the one wanted and the last submitted,
            # whichever workers hold them: a slow task does not let the others run far ahead.
            nonlocal submitted
            for worker in sorted(workers, key=lambda worker: len(worker.tasks)):
                while len(worker.tasks) < AHEAD and submitted - wanted < AHEAD * len(workers):
                    task = next(pending, _END)
                    if task is _END:
                        return
                    worker.send(submitted, task)
                    submitted += 1

        top_up()
        while wanted < submitted:
            while wanted not in done:
                busy = [worker for worker in workers if worker.tasks]
                ready = multiprocessing.connection.wait(
                    [worker.connection for worker in busy] + [worker.process.sentinel for worker in busy])
                for handle in ready:
                    worker = by_handle[handle]
                    # A worker that ended after its last result gives that result first.
                    if handle is not worker.connection and worker.connection.poll():
                        continue
                    index, reply = worker.receive()
                    done[index] = reply
            succeeded, value = done.pop(wanted)
            wanted += 1
            if not succeeded:
                raise value
            top_up()
            yield value
        finished = True
    finally:
        _end(workers, finished)


@unbroken
def _end(workers: list[_Worker], finished: bool) -> None:
    """The workers ended and reaped, told to leave when their work is done, else killed: a stop
    waits for it, so that none is left for the interpreter to wait for at exit."""
    if finished:
        for worker in workers:
            worker.stop()
        for worker in workers:
            worker.process.join(_LEAVING)
    for worker in workers:
        worker.end()


@dataclasses.dataclass(frozen=True, slots=True)
class Processes:
    """The command's chunks on `jobs` worker processes of this machine; their rows spooled beside
    the file `output` when one is given."""

    jobs: int
    output: str | None = None

    @property
    def reads_files(self) -> bool:
        return True

    def map[T, R](self, function: Callable[[T], R], tasks: Iterable[T]) -> Generator[R]:
        return ordered_map(function, tasks, self.jobs, self.output)

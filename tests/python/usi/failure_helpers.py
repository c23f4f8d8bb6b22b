"""What a failing call may leave behind: lines it would print (asyncio's, the layer's, exceptions
unraisable or uncaught in a thread), and the caller's frame kept alive by what it raised."""

import asyncio
import contextlib
import gc
import logging
import sys
import threading
import weakref

from tavlon import Board


@contextlib.contextmanager
def printed():
    """What would be printed while the block runs: warnings and errors logged by asyncio or the
    layer, exceptions reported as unraisable or raised uncaught in a thread."""
    lines = []

    class Kept(logging.Handler):
        def emit(self, record):
            lines.append(f"{record.name}: {record.getMessage()}")

    handler = Kept(logging.WARNING)
    loggers = [logging.getLogger("asyncio"), logging.getLogger("tavlon.usi")]
    for logger in loggers:
        logger.addHandler(handler)
    hooks = sys.unraisablehook, threading.excepthook
    sys.unraisablehook = lambda unraisable: lines.append(f"unraisable: {unraisable.exc_value!r}")
    threading.excepthook = lambda raised: lines.append(f"thread {raised.thread.name}: {raised.exc_value!r}")
    try:
        yield lines
    finally:
        sys.unraisablehook, threading.excepthook = hooks
        for logger in loggers:
            logger.removeHandler(handler)


class Held:
    """An object of the caller's frame: alive after the frame has returned, something keeps the frame."""


@contextlib.contextmanager
def errors_kept_by_the_loop(engine):
    """The blocking `engine`'s thread keeps every error its tasks raised while the block runs, as
    it may for any time; it lets go of them, on that thread, once the block has ended."""
    kept = []

    def keeping(loop, coroutine, **kwargs):
        task = asyncio.Task(coroutine, loop=loop, **kwargs)
        task.add_done_callback(lambda done: done.cancelled() or kept.append(done.exception()))
        return task

    engine._thread.loop.set_task_factory(keeping)
    try:
        yield
    finally:
        engine._thread.call(kept.clear)


def frame_outlived(engine, call, kind):
    """Whether the frame that ran `call(board)` on the blocking `engine`, which must raise `kind`
    (caught, nothing of it kept), with a board and a `Held` of its own, is still alive once it has
    returned, the engine's thread keeping what its tasks raised."""

    def frame():
        board = Board()
        held = Held()
        try:
            call(board)
        except kind:
            return weakref.ref(held)
        raise AssertionError(f"{kind.__name__} not raised")

    with errors_kept_by_the_loop(engine):
        return frame()() is not None


@contextlib.contextmanager
def collection_held():
    """Garbage collection held off while the block runs: a cycle is freed only by a collection the
    test runs, on the thread it chooses."""
    gc.collect()
    gc.disable()
    try:
        yield
    finally:
        gc.enable()


def collect_on_another_thread_then_this():
    """A collection on a thread of its own (where a board freed in a cycle would be reported), then
    one here."""
    collector = threading.Thread(target=gc.collect)
    collector.start()
    collector.join()
    gc.collect()

"""Work for the pool's tests, importable by its worker processes."""

import os
import pathlib
import signal


def started(folder, item):
    """Leaves a mark for each item begun, then gives the item and the worker's process id."""
    (pathlib.Path(folder) / str(item)).touch()
    return item, os.getpid()


def fails_on_three(item):
    if item == 3:
        raise ValueError("three")
    return item


def parent(item):
    """The item and the process the worker was started from."""
    return item, os.getppid()


def dies_on_three(item):
    """The worker killed as the out-of-memory killer kills it, in the middle of its tasks."""
    if item == 3:
        os.kill(os.getpid(), signal.SIGKILL)
    return item


def unpicklable_on_two(item):
    return (lambda: item) if item == 2 else item


def spooled_bytes(item):
    """`item + 1` bytes of value `item`, left in the worker's spool when it has one."""
    from tavlon.cli.spool import spooled

    return spooled(bytes([item]) * (item + 1))

"""Engines end with the program that started them. Each engine's process group is killed once: by
the layer as it ends the engine, else as the program ends, at the interpreter's exit or, in a
multiprocessing child, which ends by os._exit after multiprocessing's own exit functions, among
them. Whichever front end started it, an engine's group is killed from the exiting thread,
adding no wait to the exit: a loop that would reap it may have stopped, or be a daemon thread's."""

from __future__ import annotations

import atexit
import os
import signal
import sys

# The groups of the engines this process started, not killed yet.
_groups: set[int] = set()
_ending = False
# The process that has had its end registered with multiprocessing, if any.
_ends_registered_in: int | None = None


def started(group: int) -> None:
    """Records the process group of an engine just started."""
    _groups.add(group)
    _end_with_a_multiprocessing_child()


def kill(group: int) -> None:
    """Kills the process group of an engine, unless it has been killed: after the kill the group's
    number may be free for another process to take."""
    try:
        _groups.remove(group)
    except KeyError:
        return
    try:
        os.killpg(group, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def ending() -> bool:
    """Whether the program's end has begun: no call is answered from then on, and a daemon thread
    still in one is left waiting rather than woken to raise the end of its engine as the program
    ends."""
    return _ending


@atexit.register
def _end() -> None:
    global _ending
    _ending = True
    for group in list(_groups):
        kill(group)


def _end_with_a_multiprocessing_child() -> None:
    """Has a multiprocessing child end its engines with it: it runs no exit hook of the interpreter
    registered before it started. A program that is none has not loaded multiprocessing, or has
    no parent there."""
    global _ends_registered_in
    process = sys.modules.get("multiprocessing.process")
    if process is None or process.parent_process() is None or _ends_registered_in == os.getpid():
        return
    from multiprocessing.util import Finalize

    _ends_registered_in = os.getpid()
    Finalize(None, _end, exitpriority=0)


def _forget_the_parents() -> None:
    # A forked child's end must leave its parent's engines alone.
    global _ending
    _groups.clear()
    _ending = False


os.register_at_fork(after_in_child=_forget_the_parents)

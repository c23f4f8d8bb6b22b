"""Engines end with the program that started them. Each engine's process group is killed once: by
the layer as it ends the engine, else as the program ends, at the interpreter's exit or, in a
multiprocessing child, which ends by os._exit after multiprocessing's own exit functions, among
them. Whichever front end started it, an engine's group is killed from the exiting thread,
adding no wait to the exit: a loop that would reap it may have stopped, or be a daemon thread's.
A group is kept here until its engine's process is reaped, which only the layer does, after the
kill: until then its number cannot be another process's."""

from __future__ import annotations

import atexit
import os
import sys
import threading

from tavlon.usi.process_group import ProcessGroup

# Guards the two sets, which the threads of any number of engines change. Reentrant: a collection
# while it is held may run the finalizer of an engine, which lets go of its group.
_lock = threading.RLock()
# The groups of the engines this process started whose process is not reaped yet.
_groups: set[ProcessGroup] = set()
# Of those, the ones their engine has let go of, killed, whose process had not exited by then.
_let_go: set[ProcessGroup] = set()
_ending = False
# The process that has had its end registered with multiprocessing, if any.
_ends_registered_in: int | None = None


def started(group: ProcessGroup) -> None:
    """Records the process group of an engine just started; reaps those let go of that have
    exited since."""
    with _lock:
        _groups.add(group)
        for done in list(_let_go):
            if done.reap():
                _let_go.discard(done)
                _groups.discard(done)
    _end_with_a_multiprocessing_child()


def let_go(group: ProcessGroup) -> None:
    """Its engine is done with the group: killed, unless it has been, and its process reaped now
    if it has exited, else as a later engine starts."""
    group.kill()
    with _lock:
        if group.reap():
            _groups.discard(group)
            _let_go.discard(group)
        else:
            _let_go.add(group)


def ending() -> bool:
    """Whether the program's end has begun: no call is answered from then on, and a daemon thread
    still in one is left waiting rather than woken to raise the end of its engine as the program
    ends."""
    return _ending


@atexit.register
def _end() -> None:
    global _ending
    _ending = True
    with _lock:
        groups = list(_groups)
    for group in groups:
        group.kill()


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
    global _ending, _lock
    _lock = threading.RLock()
    _groups.clear()
    _let_go.clear()
    _ending = False


os.register_at_fork(after_in_child=_forget_the_parents)

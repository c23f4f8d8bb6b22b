"""Starting the project's test engine from the tests, and finding what an engine left behind."""

import contextlib
import faulthandler
import gc
import logging
import os
import pathlib
import shlex
import signal
import sys
import threading
import time

from tavlon.usi import AsyncEngine, Engine

from process_helpers import processes_with

_ROOT = pathlib.Path(__file__).resolve().parents[3]
_ENGINE = _ROOT / "tests" / "engines" / "usi_test_engine.py"
_PLAIN_MODULES = _ROOT / "build" / "python"
_SANITIZER_VARIABLES = ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "PYTHONMALLOC")


def engine_command(*flags):
    """The argv of the test engine with `flags`."""
    return [sys.executable, str(_ENGINE), *flags]


def engine_env():
    """The environment the test engine needs: where the tests find tavlon. The engine is a peer of
    the code under test, not part of it: in the sanitized run it uses the plain build when there
    is one (a sanitized interpreter takes seconds to start), else the inherited variables preload
    the sanitizer's runtime for it."""
    env = dict(os.environ)
    paths = [path for path in sys.path if path]
    if os.environ.get("TAVLON_SANITIZED") == "1" and any(_PLAIN_MODULES.glob("_tavlon*.so")):
        for name in _SANITIZER_VARIABLES:
            env.pop(name, None)
        paths = [str(_PLAIN_MODULES), str(_ROOT)]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    return env


def open_test_engine(*flags, timeout=30.0, options=None):
    """The blocking front end on the test engine started with `flags`."""
    return Engine.open(engine_command(*flags), env=engine_env(), timeout=timeout, options=options)


async def open_async_test_engine(*flags, timeout=30.0, options=None):
    """The asyncio front end on the test engine started with `flags`."""
    return await AsyncEngine.open(engine_command(*flags), env=engine_env(), timeout=timeout, options=options)


def launcher(folder, *flags, before=""):
    """A shell script in `folder` that runs the shell lines `before`, then the test engine with
    `flags` as its child (not by exec, and not as its last command, which a shell may exec); it
    appends its process group, the engine's, to the file `groups` beside it."""
    path = pathlib.Path(folder) / "launcher.sh"
    groups = shlex.quote(str(path.parent / "groups"))
    path.write_text(f"#!/bin/sh\ncut -d' ' -f5 /proc/$$/stat >> {groups}\n{before}\n"
                    f"{shlex.join(engine_command(*flags))}\nexit $?\n")
    path.chmod(0o755)
    return path


def launched_groups(folder):
    """The process groups of the engines the launcher in `folder` started."""
    groups = pathlib.Path(folder) / "groups"
    return [int(line) for line in groups.read_text().split()] if groups.exists() else []


def group_members(group):
    """The processes of the process group `group` that are alive (zombies left out)."""
    return processes_with("group", group)


def groups_left(groups, bound_s=30.0):
    """The groups of `groups` that still have a live process once `bound_s` seconds (a hang
    guard: killed processes take a moment to go, longer on a busy machine) have passed without
    them all gone."""
    deadline = time.monotonic() + bound_s
    while (left := [group for group in groups if group_members(group)]) and time.monotonic() < deadline:
        time.sleep(0.02)
    return left


@contextlib.contextmanager
def groups_killed_after(folder):
    """Kills whatever the launcher in `folder` left running when the block ends, so that a test
    that finds its fault leaves no process behind."""
    try:
        yield
    finally:
        for group in set(launched_groups(folder)) - {os.getpgrp()}:
            with contextlib.suppress(OSError):
                os.killpg(group, signal.SIGKILL)


def child_processes():
    """The ids of this process's children, reaped or not."""
    children = set()
    for task in pathlib.Path("/proc/self/task").iterdir():
        try:
            children.update(int(pid) for pid in (task / "children").read_text().split())
        except OSError:
            pass
    return children


def layer_threads():
    """The layer's event-loop threads still running."""
    return [thread for thread in threading.enumerate() if thread.name == "tavlon.usi" and thread.is_alive()]


class _Reported(logging.Handler):
    """What asyncio logs (a task destroyed pending, an exception never retrieved) and what the
    interpreter reports as unraisable (a board dropped on another thread), as text."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.lines = []

    def emit(self, record):
        self.lines.append(f"asyncio: {record.getMessage()}")

    def unraisable(self, unraisable):
        self.lines.append(f"unraisable: {unraisable.exc_value!r} ({unraisable.err_msg})")


@contextlib.contextmanager
def checked_for_leftovers(bound_s):
    """Fails when the block leaves an engine process behind (not even unreaped) or a thread of the
    layer running, or asyncio or the interpreter reported something on the way; a block that
    outlives `bound_s` seconds has hung, and the run ends with every thread's stack printed."""
    # A board belongs to its thread: cycles left by earlier tests are collected here, not on a
    # loop thread that happens to allocate. What survives is frozen, never to be collected: a
    # collection then reads only what the block made, not everything the run has made.
    gc.collect()
    gc.freeze()
    before = child_processes()
    reported = _Reported()
    asyncio_logger = logging.getLogger("asyncio")
    asyncio_logger.addHandler(reported)
    hook, sys.unraisablehook = sys.unraisablehook, reported.unraisable
    # To the process's own standard error: pytest may have replaced sys.stderr by a buffer.
    faulthandler.dump_traceback_later(bound_s, exit=True, file=sys.__stderr__)
    try:
        yield
    finally:
        faulthandler.cancel_dump_traceback_later()
        gc.collect()
        sys.unraisablehook = hook
        asyncio_logger.removeHandler(reported)
    assert child_processes() - before == set()
    assert layer_threads() == []
    assert reported.lines == []

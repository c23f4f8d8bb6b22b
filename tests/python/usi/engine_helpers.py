"""Starting the project's test engine from the tests, and finding what an engine left behind."""

import os
import pathlib
import sys
import threading

from tavlon.usi import AsyncEngine, Engine

_ENGINE = pathlib.Path(__file__).resolve().parents[2] / "engines" / "usi_test_engine.py"


def engine_command(*flags):
    """The argv of the test engine with `flags`."""
    return [sys.executable, str(_ENGINE), *flags]


def engine_env():
    """The environment the test engine needs: where the tests find tavlon (and, in the sanitized
    run, the sanitizer's runtime, which the inherited variables preload)."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(path for path in sys.path if path)
    return env


def open_test_engine(*flags, timeout=30.0, options=None):
    """The blocking front end on the test engine started with `flags`."""
    return Engine.open(engine_command(*flags), env=engine_env(), timeout=timeout, options=options)


async def open_async_test_engine(*flags, timeout=30.0):
    """The asyncio front end on the test engine started with `flags`."""
    return await AsyncEngine.open(engine_command(*flags), env=engine_env(), timeout=timeout)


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

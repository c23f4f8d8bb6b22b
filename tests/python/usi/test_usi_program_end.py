"""A program that ends without `quit` ends its engines: in each way a program ends, its engine, deaf
in a search or as it opens (it reads nothing more and never ends on its own), started directly or
by a launcher that does not `exec` it, has no process left a moment later, and nothing is printed
but what the program's own end prints. So for an `AsyncEngine` left searching as `asyncio.run`
returns, and for a multiprocessing child's engine, whichever way the child was started, a pool's
worker among them; a forked child leaves its parent's engine alone."""

import contextlib
import os
import signal
import subprocess
import sys

import pytest

from engine_helpers import engine_command, engine_env, group_members, groups_left

# Each program leaves its engine searching, then ends in its own way: what it prints last and
# its exit status (Python ends a program an uncaught Ctrl-C ended by SIGINT itself).
PROGRAM = """
import atexit, os, signal, sys, threading, time

way, *command = sys.argv[1:]
if way == "daemon thread in a call":
    # Exit work that runs after the engine's end (registered before the layer's, run after it),
    # time enough for a thread woken by the end of its engine to raise.
    atexit.register(time.sleep, 0.3)

from tavlon import Board
from tavlon.usi import Engine, Limit, program_end

if way == "daemon thread in open":
    threading.Thread(target=lambda: Engine.open(command, timeout=30), daemon=True).start()
    while not program_end._groups:
        time.sleep(0.005)
    print(*(group.pid for group in program_end._groups), flush=True)
    sys.exit(0)

engine = Engine.open(command, timeout=30)
print(engine._engine._process.pid, flush=True)
searching = lambda: engine._engine._running is not None
infinite = Limit(infinite=True)

def after_search_starts(then):
    def run():
        while not searching():
            time.sleep(0.005)
        then()
    threading.Thread(target=run, daemon=True).start()

if way == "ctrl-c in a call":
    after_search_starts(lambda: os.kill(os.getpid(), signal.SIGINT))
    engine.play(Board(), infinite)
elif way == "daemon thread in a call":
    threading.Thread(target=lambda: engine.play(Board(), infinite), daemon=True).start()
    while not searching():
        time.sleep(0.005)
else:
    engine.analysis(Board())
    if way == "sys.exit":
        sys.exit(3)
    if way == "uncaught exception":
        raise RuntimeError("the program failed")
"""
# With the command the test engine is deaf at (a search's, or one of the handshake's).
WAYS = {
    "normal end": ("", 0, "go"),
    "sys.exit": ("", 3, "go"),
    "uncaught exception": ("RuntimeError: the program failed", 1, "go"),
    "ctrl-c in a call": ("KeyboardInterrupt", -signal.SIGINT, "go"),
    "daemon thread in a call": ("", 0, "go"),
    "daemon thread in open": ("", 0, "isready"),
}
LAUNCHER = ["sh", "-c", '"$@"; true', "sh"]
# Each engine's command, given where the test engine is to be deaf.
ENGINES = {
    "direct": lambda deaf: engine_command("--deaf-at", deaf),
    "launched": lambda deaf: [*LAUNCHER, *engine_command("--deaf-at", deaf)],
}
# A real engine built from source, when one is named: it ends at the end of its input, but its
# group is killed all the same.
REAL_ENGINE = os.environ.get("TAVLON_TEST_ENGINE")
if REAL_ENGINE:
    ENGINES.update({"real": lambda _: [REAL_ENGINE], "real launched": lambda _: [*LAUNCHER, REAL_ENGINE]})
# The engines only the layer's kill ends: deaf in a search, which reads no end of its input, and
# behind a launcher, which asyncio's kill of its direct child as its loop closes does not reach.
LEFT_RUNNING = {name: engine for name, engine in ENGINES.items() if name != "direct"}
# Hang guards: a program that does not end, an engine group killed but slow to go.
PROGRAM_BOUND_S = 30.0
GONE_BOUND_S = 2.0


def _ended(*argv):
    """The program run to its end, once the engines whose process groups it printed have gone."""
    program = subprocess.run([sys.executable, *argv], env=engine_env(), capture_output=True, text=True,
                             timeout=PROGRAM_BOUND_S)
    groups = [int(group) for group in program.stdout.split()]
    try:
        assert groups and groups_left(groups, GONE_BOUND_S) == []
    finally:
        for group in groups:
            if group_members(group):
                with contextlib.suppress(OSError):
                    os.killpg(group, signal.SIGKILL)
    return program


@pytest.mark.parametrize("engine", ENGINES.values(), ids=ENGINES.keys())
@pytest.mark.parametrize("way", WAYS.keys())
def test_a_program_ended_without_quit_leaves_no_engine(way, engine):
    last_line, status, deaf = WAYS[way]
    program = _ended("-c", PROGRAM, way, *engine(deaf))
    assert program.returncode == status
    if last_line:
        # The traceback of the program's own end, nothing before or after it.
        assert program.stderr.startswith("Traceback") and program.stderr.count("Traceback") == 1
        assert program.stderr.rstrip().endswith(last_line)
        assert "Exception ignored" not in program.stderr and "Exception in" not in program.stderr
    else:
        assert program.stderr == ""


# An engine left running with asyncio's own loop, which kills no more than the engine's launcher
# as it closes.
ASYNC_PROGRAM = """
import asyncio, sys
from tavlon import Board
from tavlon.usi import AsyncEngine, Limit

way, *command = sys.argv[1:]

async def main():
    engine = await AsyncEngine.open(command, timeout=30)
    print(engine._process.pid, flush=True)
    if way == "a pending play":
        asyncio.create_task(engine.play(Board(), Limit(infinite=True)))
        while engine._running is None:
            await asyncio.sleep(0.005)
    elif way == "a running analysis":
        await engine.analysis(Board())
    else:
        try:
            await asyncio.wait_for(engine.play(Board(), Limit(infinite=True)), 0.1)
        except TimeoutError:
            pass

asyncio.run(main())
"""


@pytest.mark.parametrize("engine", LEFT_RUNNING.values(), ids=LEFT_RUNNING.keys())
@pytest.mark.parametrize("way", ["a pending play", "a running analysis", "a timed-out wait_for"])
def test_an_asyncio_program_that_never_quit_leaves_no_engine(way, engine):
    assert _ended("-c", ASYNC_PROGRAM, way, *engine("go")).returncode == 0


# A multiprocessing child leaves its engine searching as it ends, which it does by os._exit; a
# pool's worker opened its engine as it started, and ends as the pool is closed and joined; a
# daemonic child, which multiprocessing ends with SIGTERM as the program ends, ends as Python does
# on that signal, as the README has it do.
MULTIPROCESSING_PROGRAM = """
import multiprocessing, signal, sys, time
from tavlon import Board
from tavlon.usi import Engine

engines = []

def opened(command):
    engines.append(Engine.open(command, timeout=30))

def searching(_=None):
    engines[0].analysis(Board())
    return engines[0]._engine._process.pid

def child(command):
    opened(command)
    print(searching(), flush=True)

def daemon(command, started):
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    opened(command)
    started.put(searching())
    time.sleep(300)

if __name__ == "__main__":
    way, *command = sys.argv[1:]
    if way == "pool":
        pool = multiprocessing.Pool(1, initializer=opened, initargs=(command,))
        print(pool.apply(searching), flush=True)
        pool.close()
        pool.join()
    elif way == "daemon":
        started = multiprocessing.SimpleQueue()
        multiprocessing.Process(target=daemon, args=(command, started), daemon=True).start()
        print(started.get(), flush=True)
    else:
        process = multiprocessing.get_context(way).Process(target=child, args=(command,))
        process.start()
        process.join()
"""


@pytest.mark.parametrize("engine", LEFT_RUNNING.values(), ids=LEFT_RUNNING.keys())
@pytest.mark.parametrize("way", ["fork", "forkserver", "spawn", "pool", "daemon"])
def test_a_multiprocessing_child_leaves_no_engine(tmp_path, way, engine):
    # A file: a child that is not forked imports the program's functions from it.
    program = tmp_path / "program.py"
    program.write_text(MULTIPROCESSING_PROGRAM)
    ended = _ended(str(program), way, *engine("go"))
    assert (ended.returncode, ended.stderr) == (0, "")


# A child forked from a program with an engine ends as a program does, its exit hooks run, or as
# a multiprocessing child does, having left an engine of its own searching: its parent's engine
# is left alone.
FORKED = """
import multiprocessing, os, sys
from tavlon import Board
from tavlon.usi import Engine

way, *command = sys.argv[1:]
engine = Engine.open(command, timeout=30)

def child():
    Engine.open([*command, "--deaf-at", "go"], timeout=30).analysis(Board())

if way == "os.fork":
    if os.fork() == 0:
        sys.exit(0)
    os.wait()
else:
    process = multiprocessing.get_context("fork").Process(target=child)
    process.start()
    process.join()
engine.ready()
engine.quit()
print("ready")
"""


@pytest.mark.parametrize("way", ["os.fork", "multiprocessing"])
def test_a_forked_child_ending_leaves_its_parents_engine(way):
    # Forking a program with threads is deprecated, and the warning printed: not what is tested.
    program = subprocess.run([sys.executable, "-W", "ignore::DeprecationWarning", "-c", FORKED, way,
                              *engine_command()], env=engine_env(), capture_output=True, text=True,
                             timeout=PROGRAM_BOUND_S)
    assert (program.stdout, program.stderr, program.returncode) == ("ready\n", "", 0)

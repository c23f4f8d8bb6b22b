"""A program that ends without `quit` ends its engines: in each way a program ends, its engine, deaf
in a search or as it opens (it reads nothing more and never ends on its own), started directly or
by a launcher that does not `exec` it, has no process left a moment later, and nothing is printed
but what the program's own end prints."""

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
from tavlon.usi import Engine, Limit
from tavlon.usi.loop_thread import _loops

if way == "daemon thread in open":
    threading.Thread(target=lambda: Engine.open(command, timeout=30), daemon=True).start()
    while not any(loop.killing for loop in _loops):
        time.sleep(0.005)
    print(next(iter(_loops)).killing.__self__._process.pid, flush=True)
    sys.exit(0)

engine = Engine.open(command, timeout=30)
print(engine._engine._process._process.pid, flush=True)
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
# Hang guards: a program that does not end, an engine group killed but slow to go.
PROGRAM_BOUND_S = 30.0
GONE_BOUND_S = 2.0


@pytest.mark.parametrize("engine", ENGINES.values(), ids=ENGINES.keys())
@pytest.mark.parametrize("way", WAYS.keys())
def test_a_program_ended_without_quit_leaves_no_engine(way, engine):
    last_line, status, deaf = WAYS[way]
    program = subprocess.run([sys.executable, "-c", PROGRAM, way, *engine(deaf)], env=engine_env(),
                             capture_output=True, text=True, timeout=PROGRAM_BOUND_S)
    group = int(program.stdout.split()[0])
    try:
        assert groups_left([group], GONE_BOUND_S) == []
    finally:
        if group_members(group):
            with contextlib.suppress(OSError):
                os.killpg(group, signal.SIGKILL)
    assert program.returncode == status
    if last_line:
        # The traceback of the program's own end, nothing before or after it.
        assert program.stderr.startswith("Traceback") and program.stderr.count("Traceback") == 1
        assert program.stderr.rstrip().endswith(last_line)
        assert "Exception ignored" not in program.stderr and "Exception in" not in program.stderr
    else:
        assert program.stderr == ""


# A child forked from a program with an engine ends as a program does, its exit hooks run.
FORKED = """
import os, sys
from tavlon.usi import Engine

engine = Engine.open(sys.argv[1:], timeout=30)
if os.fork() == 0:
    sys.exit(0)
os.wait()
engine.ready()
engine.quit()
print("ready")
"""


def test_a_forked_child_ending_leaves_its_parents_engine():
    # Forking a program with threads is deprecated, and the warning printed: not what is tested.
    program = subprocess.run([sys.executable, "-W", "ignore::DeprecationWarning", "-c", FORKED, *engine_command()],
                             env=engine_env(), capture_output=True, text=True, timeout=PROGRAM_BOUND_S)
    assert (program.stdout, program.stderr, program.returncode) == ("ready\n", "", 0)

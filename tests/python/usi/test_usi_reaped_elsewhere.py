"""A program that ignores SIGCHLD has its engines' processes reaped by the system, outside the
layer, which then never signals their groups again. It is warned that what is left of a group is
not killed only when something is left: a launcher's child still running. Clean quits, and an
engine killed from outside with nothing behind it, print nothing."""

import subprocess
import sys

import pytest

from engine_helpers import engine_command, engine_env, groups_killed_after, launcher

PROGRAM = """
import asyncio, os, signal, sys
from tavlon import Board
from tavlon.usi import AsyncEngine, Engine, EngineTerminated, Limit

way, *command = sys.argv[1:]
signal.signal(signal.SIGCHLD, signal.SIG_IGN)
DEPTH = Limit(depth=1)

async def asyncio_round():
    async with await AsyncEngine.open(command, timeout=30) as engine:
        await engine.play(Board(), DEPTH)

if way == "three clean quits":
    for _ in range(3):
        with Engine.open(command, timeout=30) as engine:
            engine.play(Board(), DEPTH)
elif way == "three asyncio clean quits":
    for _ in range(3):
        asyncio.run(asyncio_round())
else:
    # Its process killed from outside: the engine itself, or the launcher it runs under.
    with Engine.open(command, timeout=30) as engine:
        os.kill(engine._engine._process.pid, signal.SIGKILL)
        try:
            engine.play(Board(), DEPTH)
        except EngineTerminated:
            pass
"""
WARNING = "{}: its process was reaped outside the layer: what is left of its group is not killed"


@pytest.mark.parametrize(("way", "launched", "warned"), [
    ("three clean quits", False, False),
    ("three asyncio clean quits", False, False),
    ("three clean quits", True, False),
    ("killed from outside", False, False),
    ("killed from outside", True, True),
], ids=["clean quits", "asyncio clean quits", "clean quits, launched", "killed, nothing left",
        "killed, a launcher's child left"])
def test_a_warning_only_when_something_of_the_group_is_left(tmp_path, way, launched, warned):
    command = [str(launcher(tmp_path))] if launched else engine_command()
    with groups_killed_after(tmp_path):
        ran = subprocess.run([sys.executable, "-c", PROGRAM, way, *command], env=engine_env(),
                             capture_output=True, text=True, timeout=120)
    assert ran.returncode == 0, ran.stderr
    assert ran.stderr.splitlines() == ([WARNING.format(command[0])] if warned else [])

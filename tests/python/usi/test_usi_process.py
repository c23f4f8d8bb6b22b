"""The engine's process: ended with its whole process group, whatever runs under it (a launcher
that does not exec the engine, a helper the engine left behind), and every line both ways traced
at DEBUG with the engine's name and the time."""

import asyncio
import logging
import re
import time

import pytest

from tavlon import Board
from tavlon.usi import AsyncEngine, Engine, EngineTerminated, EngineTimeout, Limit

from engine_helpers import (engine_command, engine_env, groups_killed_after, groups_left, launched_groups,
                            launcher)

DEADLINE_S = 0.5
# The engine ignores stop, quit and the end of its input: only a kill ends it, and while it
# lives it holds the pipes its launcher was given.
DEAF = ("--ignore-quit", "--ignore-eof")


def _timed_out_after(call):
    """The seconds `call` took to fail with the engine killed for missing its deadline."""
    started = time.monotonic()
    with pytest.raises(EngineTimeout, match="killed"):
        call()
    return time.monotonic() - started


def _open(command):
    return _timed_out_after(lambda: Engine.open(command, env=engine_env(), timeout=DEADLINE_S))


def _play(command):
    with Engine.open(command, env=engine_env()) as engine:
        return _timed_out_after(lambda: engine.play(Board(), Limit(byoyomi_ms=300), timeout=DEADLINE_S))


def _play_async(command):
    async def run():
        async with await AsyncEngine.open(command, env=engine_env()) as engine:
            started = time.monotonic()
            with pytest.raises(EngineTimeout, match="killed"):
                # Bounded here too, so that the fault fails the test rather than hanging it.
                await asyncio.wait_for(engine.play(Board(), Limit(byoyomi_ms=300), timeout=DEADLINE_S),
                                       DEADLINE_S + 1)
            return time.monotonic() - started

    return asyncio.run(run())


@pytest.mark.parametrize(("call", "hang_at"), [(_open, "usi"), (_play, "go"), (_play_async, "go")])
def test_an_engine_behind_a_launcher_is_killed_at_its_deadline_with_its_group(tmp_path, call, hang_at):
    command = [str(launcher(tmp_path, "--hang-at", hang_at, *DEAF))]
    with groups_killed_after(tmp_path):
        assert call(command) < DEADLINE_S + 1
        groups = launched_groups(tmp_path)
        assert groups and groups_left(groups) == []


@pytest.mark.parametrize(("flags", "before"), [
    (DEAF, ""),              # quit ignored: killed once its time is up
    ((), "sleep 1000 &"),    # a helper still running after the engine obeyed quit
])
def test_quit_ends_the_whole_group(tmp_path, flags, before):
    with groups_killed_after(tmp_path):
        # Started without haste (a loaded machine starts the engine slowly); the wait for quit is
        # what is bounded.
        engine = Engine.open([str(launcher(tmp_path, *flags, before=before))], env=engine_env())
        assert engine.play(Board(), Limit(depth=1)).move is not None
        started = time.monotonic()
        engine.quit(DEADLINE_S)
        assert time.monotonic() - started < DEADLINE_S + 1
        groups = launched_groups(tmp_path)
        assert groups and groups_left(groups) == []


# A traced line: the monotonic time in seconds with its milliseconds, the engine's name and
# process id, the direction (<< to the engine, >> from it) and the line.
_TRACED = re.compile(r"(\d+\.\d{3}) traced\[(\d+)\] (<<|>>) (.*)")


def test_every_line_both_ways_is_traced_with_the_name_and_time(caplog):
    caplog.set_level(logging.DEBUG, logger="tavlon.usi")
    # With lines outside the protocol among the search's, which are traced as read and no more,
    # and a line that holds what a reader of the trace would take for a line break.
    odd = ("--declare", "name Odd\rName\u2028type check default true")
    with Engine.open(engine_command("--noise", *odd), env=engine_env(), label="traced") as engine:
        result = engine.play(Board(), Limit(depth=1))
    debug = [record.getMessage() for record in caplog.records if record.levelno == logging.DEBUG]
    assert all(_TRACED.fullmatch(message) and len(message.splitlines()) == 1 for message in debug)
    assert any(message.endswith(" >> option name Odd\\rName\\u2028type check default true") for message in debug)
    traced = [found.groups() for message in debug if (found := _TRACED.fullmatch(message))]
    protocol = [(direction, line) for _, _, direction, line in traced
                if line.split()[0] not in ("id", "option", "info", "hello")]
    assert protocol == [("<<", "usi"), (">>", "usiok"), ("<<", "isready"), (">>", "readyok"),
                        ("<<", "usinewgame"), ("<<", "position startpos"), ("<<", "go depth 1"),
                        (">>", f"bestmove {result.move.to_usi()} ponder {result.ponder.to_usi()}"), ("<<", "quit")]
    assert any(direction == ">>" and line.startswith("info ") for _, _, direction, line in traced)
    times = [float(time_s) for time_s, _, _, _ in traced]
    assert times == sorted(times) and len({pid for _, pid, _, _ in traced}) == 1


def test_an_engine_that_exits_leaving_a_helper_ends_the_call(tmp_path):
    command = [str(launcher(tmp_path, "--exit-at", "go", before="sleep 1000 &"))]
    with groups_killed_after(tmp_path):
        with Engine.open(command, env=engine_env()) as engine:
            # The helper holds the engine's output open: only the engine's exit can end the wait,
            # which the timeout bounds as a hang guard.
            with pytest.raises(EngineTerminated) as raised:
                engine.play(Board(), Limit(infinite=True), timeout=60)
        assert raised.value.returncode == 3
        groups = launched_groups(tmp_path)
        assert groups and groups_left(groups) == []


def test_an_engine_that_closes_its_output_and_runs_on_is_said_to_have_closed_it(tmp_path):
    # The status the layer's own kill gives it is no end of its own.
    command = [str(launcher(tmp_path, before="exec >&-\nsleep 1000"))]
    with groups_killed_after(tmp_path):
        with pytest.raises(EngineTerminated, match="closed its output and was killed") as raised:
            Engine.open(command, env=engine_env())
        assert raised.value.returncode is None
        groups = launched_groups(tmp_path)
        assert groups and groups_left(groups) == []

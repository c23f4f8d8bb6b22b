"""tavlon match stopped by signals that come at chosen moments, from the command line being read to
the process's exit: the first signal's exit status and line, the results and records it promises,
no traceback, and no engine left, however close a second signal comes."""

import json
import pathlib
import signal
import subprocess
import sys

import pytest

from engine_helpers import engine_env, groups_killed_after, groups_left, launched_groups, launcher

from _tavlon import Record

# The command, sending itself signals at the moments it is given.
_COMMAND = pathlib.Path(__file__).with_name("signalled_command.py")

_TOLD = {signal.SIGINT: "interrupted", signal.SIGTERM: "stopped by SIGTERM", signal.SIGHUP: "stopped by SIGHUP"}


def stopped_match(folder, *moments):
    """tavlon match of four two-ply games between two test engines behind a launcher in `folder`,
    with records and --json there, sending itself signals at `moments` (MOMENT=SIGNAL words); the
    finished process, once no engine it started is left."""
    engine = launcher(folder)
    argv = [sys.executable, str(_COMMAND), *moments, "--", "match", "--engine", f"cmd={engine}", "name=A",
            "--engine", f"cmd={engine}", "name=B", "--each", "tc=nodes=100", "--games", "4", "--max-plies", "2",
            "--out", str(folder / "out"), "--json", str(folder / "results.json"), "--quiet"]
    with groups_killed_after(folder):
        # The timeout is a hang guard.
        ran = subprocess.run(argv, env=engine_env(), capture_output=True, text=True, timeout=60,
                             start_new_session=True)
        assert groups_left(launched_groups(folder)) == []
    return ran


# The first signal once the first game has ended; the second at each moment of the stop, up to the
# process's exit.
@pytest.mark.parametrize(("first", "second", "moment"), [
    (signal.SIGTERM, signal.SIGINT, "quitting"),
    (signal.SIGINT, signal.SIGTERM, "returning"),
    (signal.SIGHUP, signal.SIGINT, "exiting"),
    (signal.SIGTERM, signal.SIGHUP, "shutting-down"),
], ids=lambda value: getattr(value, "name", value))
def test_a_second_signal_keeps_the_first_ones_exit_status(tmp_path, first, second, moment):
    ran = stopped_match(tmp_path, f"game-ended={first.name}", f"{moment}={second.name}")
    assert ran.returncode == 128 + first, ran.stderr
    assert ran.stderr.splitlines() == [f"sent {first.name} at game-ended",
                                       f"tavlon: {_TOLD[first]}; the games in progress were not written",
                                       f"sent {second.name} at {moment}"]
    assert ran.stdout.splitlines()[0] == "Games: 1"
    [game] = json.loads((tmp_path / "results.json").read_text(encoding="utf-8"))["results"]
    assert sorted((tmp_path / "out").iterdir()) == [pathlib.Path(game["record"])]
    record = Record.from_kif_str(pathlib.Path(game["record"]).read_text(encoding="utf-8"))
    assert (game["game"], game["plies"], record.move_count) == (1, 2, 2)


@pytest.mark.parametrize(("first", "second"), [(signal.SIGTERM, signal.SIGINT), (signal.SIGINT, signal.SIGTERM)],
                         ids=lambda value: value.name)
def test_two_signals_handled_together_decided_by_their_arrival(tmp_path, first, second):
    """Both arrived, a few milliseconds apart, before the loop's thread handles either: the first
    to arrive decides, whatever the numbers."""
    ran = stopped_match(tmp_path, f"game-ended={first.name}+{second.name}")
    assert ran.returncode == 128 + first, ran.stderr
    assert ran.stderr.splitlines() == [f"sent {first.name}+{second.name} at game-ended",
                                       f"tavlon: {_TOLD[first]}; the games in progress were not written"]


def test_a_signal_while_the_command_line_is_read_ends_it_with_no_outputs(tmp_path):
    ran = stopped_match(tmp_path, "reading=SIGTERM")
    assert ran.returncode == 128 + signal.SIGTERM
    assert ran.stderr.splitlines() == ["sent SIGTERM at reading", "tavlon: stopped by SIGTERM"]
    assert ran.stdout == ""
    assert sorted(path.name for path in tmp_path.iterdir()) == ["launcher.sh"]


def test_a_stop_once_the_outputs_are_made_writes_the_results_of_no_game(tmp_path):
    ran = stopped_match(tmp_path, "starting=SIGHUP")
    assert ran.returncode == 128 + signal.SIGHUP
    assert ran.stderr.splitlines() == ["sent SIGHUP at starting",
                                       "tavlon: stopped by SIGHUP; the games in progress were not written"]
    assert ran.stdout.splitlines()[0] == "Games: 0"
    assert json.loads((tmp_path / "results.json").read_text(encoding="utf-8"))["results"] == []
    assert list((tmp_path / "out").iterdir()) == []

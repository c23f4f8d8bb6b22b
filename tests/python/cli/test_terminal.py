"""The command line as a user runs it: python -m tavlon, with a progress bar only on a terminal."""

import shlex
import subprocess
import sys

import pytest

from cli_helpers import FIXTURES, environment, run_module


# Why hcpe and psv skip some of the fixtures, as the summary tells it.
HCPE_SKIPS = ["  13 skipped: no ending, so no result for the rows", "  5 skipped: a position a row cannot hold",
              "  3 skipped: interrupted or an unknown ending, so no result for the rows"]
PSV_SKIPS = ["  19 skipped: a move without an evaluation", "  9 skipped: a game without moves"]


def test_not_a_terminal(tmp_path, capsys):
    """Standard error a pipe: the failures and the summary, no bar and no traceback."""
    missing = tmp_path / "gone.kif"
    done = run_module(["hcpe", FIXTURES, missing, "-o", tmp_path / "rows", "--jobs", 2])
    assert done.returncode == 1
    assert done.stdout == ""
    assert done.stderr.splitlines() == [f"{missing}: No such file or directory", *HCPE_SKIPS,
                                        "30 files read, 1 failed, 21 skipped, 1079 rows written"]
    assert (tmp_path / "rows").stat().st_size == 1079 * 38


def on_terminal(argv, columns):
    """The screen's bytes of python -m tavlon run in a pseudo-terminal of that width."""
    command = shlex.join([sys.executable, "-m", "tavlon", *map(str, argv)])
    done = subprocess.run(["script", "-qefc", f"stty cols {columns} rows 24; {command}", "/dev/null"],
                          env=environment(), capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
    return done.returncode, done.stdout.decode()


@pytest.mark.parametrize("columns", [60, 120])
def test_progress_bar_on_a_terminal(tmp_path, columns):
    missing = tmp_path / "gone.kif"
    status, screen = on_terminal(["hcpe", FIXTURES, missing, "-o", tmp_path / "rows", "--jobs", 2], columns)
    assert status == 1
    # The bar is redrawn in place, within the terminal's width; its last state shows the files
    # done of the total, the rate and the rows written.
    states = [state for state in screen.replace("\r\n", "\r").split("\r") if "/31 " in state]
    assert states, screen
    assert all(len(state) <= columns for state in states)
    assert "31/31" in states[-1] and "1079 rows" in states[-1] and "file/s" in states[-1]
    # The failure is a line of its own, and the summary comes last.
    lines = screen.split("\r\n")
    assert any(line.endswith(f"{missing}: No such file or directory") for line in lines), screen
    assert lines[-2:] == ["30 files read, 1 failed, 21 skipped, 1079 rows written", ""], screen


def test_quiet_on_a_terminal(tmp_path):
    status, screen = on_terminal(["psv", FIXTURES, "-o", tmp_path / "rows", "--quiet", "--jobs", 1], 120)
    assert (status, screen) == (0, "\r\n".join([*PSV_SKIPS, "30 files read, 0 failed, 28 skipped, 301 rows written\r\n"]))

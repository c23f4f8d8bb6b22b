"""A standard error that cannot be written never costs a run its outputs or its status: closed,
full, a terminal that hangs up; and a hang-up to the whole group is the command's one line."""

import fcntl
import os
import pathlib
import select
import signal
import struct
import subprocess
import sys
import termios
import time

import pytest

from cli_helpers import environment, run
from fault_helpers import RUN_TIMEOUT, fill, games, handled, start, temporaries, wait_for

COMMANDS = [("hcpe", []), ("psv", []), ("book", []), ("convert", ["--to", "kif"])]
SIGNALLED = pathlib.Path(__file__).with_name("signalled_command.py")


def contents(output):
    """The output's bytes, a folder's by relative path; None when there is none."""
    if output.is_dir():
        return {path.relative_to(output): path.read_bytes() for path in output.rglob("*") if path.is_file()}
    return output.read_bytes() if output.exists() else None


def _close_standard_error():
    os.close(2)


# How standard error cannot be written: closed as `2>&-` leaves it (with and without the bar's
# look at it), and full as a log on a full disk is.
UNWRITABLE = {"closed": [], "closed, quiet": ["--quiet"], "full": []}


def run_unwritable(argv, how):
    """python -m tavlon with standard error unwritable as `how` says: the completed process."""
    with open(os.devnull if how.startswith("closed") else "/dev/full", "wb") as stderr:
        return subprocess.run([sys.executable, "-m", "tavlon", *map(str, argv), *UNWRITABLE[how]], env=environment(),
                              stdout=subprocess.PIPE, stderr=stderr, timeout=RUN_TIMEOUT,
                              preexec_fn=_close_standard_error if how.startswith("closed") else None)


@pytest.mark.parametrize(("command", "options"), COMMANDS, ids=[command for command, _ in COMMANDS])
def test_a_standard_error_that_cannot_be_written_costs_nothing(tmp_path, capsys, command, options):
    """The same outputs and exit status as with standard error written, nothing on standard
    output; files fail, so that there are lines to tell before the outputs are written."""
    folder = games(tmp_path / "games", 20)
    (folder / "0005x.csa").write_text("not a record")
    argv = [command, folder, tmp_path / "gone.kif", *options, "--jobs", 2]
    status, err = run([*argv, "-o", tmp_path / "told"], capsys)
    expected = (status, contents(tmp_path / "told"))
    assert status == 1 and len(err) == 3 and expected[1]
    for how in UNWRITABLE:
        done = run_unwritable([*argv, "-o", tmp_path / how], how)
        assert (done.returncode, contents(tmp_path / how), done.stdout) == (*expected, b""), how


@pytest.mark.parametrize("how", ["closed", "full"])
def test_a_usage_error_that_cannot_be_told(how):
    """Its status all the same, and its usage not on standard output instead."""
    done = run_unwritable(["hcpe", "--no-such-option"], how)
    assert (done.returncode, done.stdout) == (2, b"")


def terminal(columns=100):
    """A pseudo-terminal of that width: its master and slave ends."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    return master, slave


def screen_of(master):
    """What the terminal shows until the last process that holds it ends."""
    chunks = []
    deadline = time.monotonic() + RUN_TIMEOUT
    while select.select([master], [], [], max(0.0, deadline - time.monotonic()))[0]:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO: no process holds the terminal any more
            break
        if not chunk:
            break
        chunks.append(chunk)
    else:
        raise AssertionError("the terminal was held too long")
    os.close(master)
    return b"".join(chunks).decode()


def test_a_terminal_that_hangs_up_then_sighup(tmp_path):
    """The terminal is full as the command starts, so that its first line (the bar) waits until the
    terminal hangs up under it, and fails then; the stop's line fails too. The signal decides the
    status, the stop leaves the earlier output and no temporary file."""
    folder = games(tmp_path / "games", 100)
    output = tmp_path / "rows.hcpe"
    output.write_bytes(b"earlier")
    master, slave = terminal()
    fill(slave)
    try:
        process = start(["chunk-done=SIGHUP", "--", "hcpe", folder, "-o", output, "--jobs", 2], launcher=[SIGNALLED],
                        stderr=slave)
    finally:
        os.close(slave)
    wait_for(lambda: handled(process.pid))
    os.close(master)
    assert process.wait(timeout=RUN_TIMEOUT) == 128 + signal.SIGHUP
    assert output.read_bytes() == b"earlier"
    assert temporaries(tmp_path) == []


def test_a_hang_up_to_the_group_while_the_bar_is_drawn_is_one_line(tmp_path):
    """As a closed terminal sends it to its foreground group: nothing the command started tells
    anything after the command's line."""
    folder = games(tmp_path / "games", 100)
    master, slave = terminal()
    try:
        process = start(["chunk-done=-SIGHUP", "--", "hcpe", folder, "-o", tmp_path / "rows", "--jobs", 2],
                        launcher=[SIGNALLED], stderr=slave)
    finally:
        os.close(slave)
    screen = screen_of(master)
    assert process.wait(timeout=RUN_TIMEOUT) == 128 + signal.SIGHUP
    assert "/100 " in screen and "sent -SIGHUP at chunk-done" in screen, screen
    assert screen.endswith("\ntavlon: stopped by SIGHUP\r\n"), screen

"""A standard error that cannot be written never costs a run its outputs or its status: closed,
full, a terminal that hangs up; and a hang-up to the whole group is the command's one line."""

import fcntl
import os
import pathlib
import select
import signal
import struct
import termios
import time

from fault_helpers import RUN_TIMEOUT, games, start

SIGNALLED = pathlib.Path(__file__).with_name("signalled_command.py")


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

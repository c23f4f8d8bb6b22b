"""Running the command as a user does, and stopping it from outside: its process, its workers, and
what it leaves in a folder."""

import contextlib
import os
import pathlib
import signal
import subprocess
import sys
import time

from cli_helpers import csa_game, environment
from process_helpers import processes_with

# Every wait of these tests is bounded: a run that hangs fails the test instead.
RUN_TIMEOUT = 60
WAIT_STEP = 0.01


def games(folder, count, plies=9):
    """`count` short finished CSA games as folder/NNNN.csa."""
    folder.mkdir(parents=True, exist_ok=True)
    text = csa_game(plies, "%TORYO")
    for number in range(count):
        (folder / f"{number:04d}.csa").write_text(text)
    return folder


def start(argv, launcher=("-m", "tavlon"), env=None, **options):
    """python -m tavlon (or the launcher given) in a session of its own (signals sent to it reach
    nothing else)."""
    options = {"stderr": subprocess.PIPE, "text": True, **options}
    return subprocess.Popen([sys.executable, *map(str, launcher), *map(str, argv)], env=env or environment(),
                            stdout=subprocess.DEVNULL, start_new_session=True, **options)


def fill(descriptor):
    """The pipe or terminal written to until it takes no more, with empty lines (which the tests'
    readers pass over): the next write to it waits until it is read, or a terminal hangs up."""
    os.set_blocking(descriptor, False)
    with contextlib.suppress(BlockingIOError):
        while True:
            os.write(descriptor, b"\n" * 4096)
    os.set_blocking(descriptor, True)


def finish(process, timeout=RUN_TIMEOUT):
    """The exit status and the lines of standard error; the session's processes are killed if it
    hangs."""
    try:
        _, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise AssertionError("the command hung") from None
    return process.returncode, err.splitlines()


def children(pid):
    """The process ids of the processes whose parent is `pid`."""
    return processes_with("parent", pid, zombies=True)


def in_session(session):
    """The live processes of the session."""
    return processes_with("session", session)


def alive(pid):
    """Whether the process exists and is not a zombie."""
    try:
        state = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state != "Z"


def handled(pid):
    """The stopping signals the process has handlers for: once it has, the command's first
    instruction has run."""
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    mask = int(next(line for line in status.splitlines() if line.startswith("SigCgt:")).split()[1], 16)
    return {number for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP) if mask >> (number - 1) & 1}


def wait_for(condition, timeout=RUN_TIMEOUT):
    """Polls until condition() gives a true value, which it returns; AssertionError after timeout."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if value := condition():
            return value
        time.sleep(WAIT_STEP)
    raise AssertionError(f"{condition} never held")


def temporaries(folder):
    """The command's temporary files left anywhere under folder."""
    return [path for path in folder.rglob(".*.tmp")]


def tree_of(folder):
    """Every file and link under the folder, with its bytes or its target."""
    return {path: os.readlink(path) if path.is_symlink() else path.read_bytes() if path.is_file() else None
            for path in folder.rglob("*")}

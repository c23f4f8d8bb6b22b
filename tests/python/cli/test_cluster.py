"""--scheduler: the same bytes, failure lines and order on a Dask cluster as on the local workers,
its workers reading the files (--shared-paths) or sent their bytes."""

import contextlib
import filecmp
import os
import pathlib
import shutil
import signal
import socket

import pytest

from cli_helpers import FIXTURES, run_module
from cluster_helpers import dask_commands, idle_scheduler, local_cluster, silent_scheduler
from fault_helpers import RUN_TIMEOUT, finish, games, start, temporaries

pytestmark = pytest.mark.cluster

COMMANDS = [("hcpe", []), ("psv", []), ("book", []), ("convert", ["--to", "kif"])]


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    """The fixtures, more games than one chunk holds, and files that fail in every way: missing, a
    FIFO, one larger than the limit given, one that does not parse."""
    folder = tmp_path_factory.mktemp("inputs")
    shutil.copytree(FIXTURES, folder / "fixtures")
    games(folder / "games", 100)
    odd = folder / "odd"
    odd.mkdir()
    os.mkfifo(odd / "fifo.kif")
    (odd / "large.csa").write_bytes(b"'" + b"x" * 70_000 + b"\n")
    (odd / "broken.csa").write_text("V2.2\nPI\n+\n+7776FU\n-3334FU\n+7776FU\n%TORYO\n")
    return [folder / "fixtures", folder / "games", odd, folder / "gone.kif", folder / "games" / "0007.csa"]


def told(argv, output):
    done = run_module(argv, timeout=RUN_TIMEOUT)
    return done.returncode, [line.replace(str(output), "OUT") for line in done.stderr.splitlines()]


def same_output(left, right):
    if left.is_dir():
        comparison = filecmp.dircmp(left, right)
        return not comparison.diff_files and comparison.left_list == comparison.right_list and all(
            same_output(left / name, right / name) for name in comparison.common_dirs)
    return left.read_bytes() == right.read_bytes()


def check_against_local(tmp_path, inputs, address, shared):
    for command, options in COMMANDS:
        argv = [command, *inputs, *options, "--max-file-size", "64K"]
        local = told([*argv, "-o", tmp_path / f"{command}-local", "--jobs", 1], tmp_path / f"{command}-local")
        remote = told([*argv, "-o", tmp_path / f"{command}-cluster", "--scheduler", address, *shared],
                      tmp_path / f"{command}-cluster")
        assert local[0] == 1 and len(local[1]) >= 5, local  # four failures at least, the summary
        # The skips are told by reason (games without moves give a book none), which crosses from the
        # cluster's workers as from local ones.
        assert any(line.startswith("  ") for line in local[1]) == (command != "convert"), local
        assert remote == local, command
        assert same_output(tmp_path / f"{command}-local", tmp_path / f"{command}-cluster"), command


@pytest.mark.parametrize("shared", [[], ["--shared-paths"]])
def test_a_local_cluster_gives_the_local_bytes(tmp_path, inputs, shared):
    with local_cluster() as address:
        check_against_local(tmp_path, inputs, address, shared)


def test_a_cluster_started_with_the_dask_commands(tmp_path, inputs):
    if shutil.which("dask") is None:
        pytest.skip("no dask command")
    with dask_commands(tmp_path) as address:
        check_against_local(tmp_path, inputs, address, [])


@contextlib.contextmanager
def refusing_port():
    """A loopback address where nothing listens: its port held by a socket bound and not listening,
    so that no other process takes it meanwhile."""
    with socket.socket() as bound:
        bound.bind(("127.0.0.1", 0))
        yield f"tcp://127.0.0.1:{bound.getsockname()[1]}"


# Addresses told at once, as what they are, rather than after the wait for an answer; a name in the
# reserved .invalid domain never resolves, and the system words why ("Name or service not known",
# or "Temporary failure in name resolution" without a name server).
UNREACHABLE = {
    "refused": (refusing_port, "Connection refused"),
    "no such name": (lambda: contextlib.nullcontext("tcp://nowhere.invalid:8786"), "the host name does not resolve ("),
    "no port": (lambda: contextlib.nullcontext("tcp://127.0.0.1"), "missing port number in address '127.0.0.1'"),
    "port out of range": (lambda: contextlib.nullcontext("tcp://127.0.0.1:99999"), "the port 99999 is out of range"),
    "unknown scheme": (lambda: contextlib.nullcontext("udp://127.0.0.1:8786"), "unknown address scheme 'udp'"),
    "transport not installed": (lambda: contextlib.nullcontext("ucx://127.0.0.1:8786"), "No module named "),
}


@pytest.mark.parametrize(("address_of", "why"), UNREACHABLE.values(), ids=UNREACHABLE.keys())
def test_no_scheduler_at_the_address(tmp_path, address_of, why):
    folder = games(tmp_path / "games", 2)
    with address_of() as address:
        done = run_module(["hcpe", folder, "-o", tmp_path / "rows", "--scheduler", address], timeout=RUN_TIMEOUT)
    assert done.returncode == 1
    [line] = done.stderr.splitlines()
    assert line.startswith(f"tavlon: cannot reach the Dask scheduler at {address}: {why}"), line
    assert not (tmp_path / "rows").exists()


def test_a_scheduler_killed_mid_run_is_told_in_one_line(tmp_path):
    folder = games(tmp_path / "games", 2)
    with idle_scheduler() as (address, kill_once_tasks_came):
        process = start(["hcpe", folder, "-o", tmp_path / "rows", "--scheduler", address])
        kill_once_tasks_came()
        assert finish(process) == (1, [f"tavlon: lost the Dask scheduler at {address}"])
    assert not (tmp_path / "rows").exists() and temporaries(tmp_path) == []


# A stop's bound, as a hang guard.
STOP_TIMEOUT = 5


@pytest.mark.parametrize("second", [None, "SIGINT"])
def test_a_stop_while_tasks_wait_is_told_in_one_line(tmp_path, second):
    """The client waits for a task's result when the signals come: the stop's line alone, nothing
    of the client's; of two sent one after the other, the first decides."""
    folder = games(tmp_path / "games", 2)
    with idle_scheduler() as (address, kill_once_tasks_came):
        process = start(["hcpe", folder, "-o", tmp_path / "rows", "--scheduler", address])
        kill_once_tasks_came(kill=False)
        os.kill(process.pid, signal.SIGTERM)
        if second is not None:
            os.kill(process.pid, signal.Signals[second])
        # Within a few seconds: the client's threads leave the signals to the command's, whose wait
        # they end.
        assert finish(process, timeout=STOP_TIMEOUT) == (128 + signal.SIGTERM, ["tavlon: stopped by SIGTERM"])
    assert not (tmp_path / "rows").exists() and temporaries(tmp_path) == []


# The command with the wait for the scheduler's answer shortened, sending itself signals at the
# cluster's moments.
_COMMAND = pathlib.Path(__file__).with_name("cluster_command.py")
CONNECT_TIMEOUT = 2
_TOLD = {"SIGINT": "interrupted", "SIGTERM": "stopped by SIGTERM"}


@pytest.mark.parametrize("name", [None, "SIGTERM", "SIGINT"])
def test_a_scheduler_that_never_answers(tmp_path, name):
    """It accepts the connection and says nothing: the run ends within the wait for its answer, in
    one line naming it, or with the stop's line when a signal comes as the client waits for it;
    nothing of the client's, at exit neither."""
    folder = games(tmp_path / "games", 2)
    with silent_scheduler() as (address, connected):
        process = start(["--", "hcpe", folder, "-o", tmp_path / "rows", "--scheduler", address], launcher=[_COMMAND])
        if name is not None:
            connected()
            os.kill(process.pid, signal.Signals[name])
        status, err = finish(process, timeout=CONNECT_TIMEOUT + STOP_TIMEOUT)
    if name is None:
        assert (status, err) == (1, [f"tavlon: cannot reach the Dask scheduler at {address}: "
                                     f"no answer within {CONNECT_TIMEOUT} s"])
    else:
        assert (status, err) == (128 + signal.Signals[name], [f"tavlon: {_TOLD[name]}"])
    assert not (tmp_path / "rows").exists() and temporaries(tmp_path) == []


def test_a_scheduler_that_stops_answering_mid_run_is_told_in_one_line(tmp_path):
    """Its process stopped as the tasks wait: the connection stays open, the answers stop. The run
    ends as for a scheduler lost, within the waits for its answers."""
    folder = games(tmp_path / "games", 2)
    with idle_scheduler() as (address, kill_once_tasks_came):
        process = start(["--", "hcpe", folder, "-o", tmp_path / "rows", "--scheduler", address], launcher=[_COMMAND])
        kill_once_tasks_came(number=signal.SIGSTOP)
        assert finish(process) == (1, [f"tavlon: lost the Dask scheduler at {address}"])
    assert not (tmp_path / "rows").exists() and temporaries(tmp_path) == []


@pytest.fixture(scope="module")
def cluster():
    with local_cluster() as address:
        yield address


@pytest.mark.parametrize(("nth", "kept"), [(3, 0), (12, 8)])
def test_a_stop_as_convert_makes_a_file_on_a_cluster(tmp_path, cluster, nth, kept):
    """The signal as a temporary file is made (the first chunk's third, the second's fourth), while
    the client's threads run: whichever thread the system hands it to, the file is removed, and
    the chunks renamed before stay whole."""
    folder = games(tmp_path / "games", 30)
    out = tmp_path / "out"
    out.mkdir()
    (out / "0029.kif").write_bytes(b"earlier")
    process = start([f"making:{nth}=SIGTERM", "--", "convert", folder, "--to", "kif", "-o", out,
                     "--scheduler", cluster], launcher=[_COMMAND])
    assert finish(process) == (128 + signal.SIGTERM, [f"sent SIGTERM at making:{nth}", "tavlon: stopped by SIGTERM"])
    assert temporaries(tmp_path) == []
    assert (out / "0029.kif").read_bytes() == b"earlier"
    assert sorted(path.name for path in out.iterdir()) == [*(f"{n:04d}.kif" for n in range(kept)), "0029.kif"]


def test_a_stop_as_a_dropped_future_is_released(tmp_path, cluster):
    """The signal in a future's finalizer, which could only report an exception: the stop comes
    after it, told in its one line."""
    folder = games(tmp_path / "games", 20)
    process = start(["releasing=SIGINT", "--", "hcpe", folder, "-o", tmp_path / "rows", "--scheduler", cluster],
                    launcher=[_COMMAND])
    assert finish(process, timeout=RUN_TIMEOUT) == (128 + signal.SIGINT, ["sent SIGINT at releasing", "tavlon: interrupted"])
    assert not (tmp_path / "rows").exists() and temporaries(tmp_path) == []


def test_a_stop_as_the_client_closes(tmp_path, cluster):
    """The work done, the client closing: the close ends, then the stop, the output not written."""
    folder = games(tmp_path / "games", 20)
    process = start(["closing=SIGINT", "--", "hcpe", folder, "-o", tmp_path / "rows", "--scheduler", cluster],
                    launcher=[_COMMAND])
    assert finish(process, timeout=RUN_TIMEOUT) == (128 + signal.SIGINT, ["sent SIGINT at closing", "tavlon: interrupted"])
    assert not (tmp_path / "rows").exists() and temporaries(tmp_path) == []

"""Dask clusters on the loopback address for the tests: a LocalCluster of process workers, and a
scheduler and workers started as the `dask` commands a user runs. Each in a session of its own,
ended whole, with every wait bounded."""

import contextlib
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import textwrap
import time

from cli_helpers import environment

START_TIMEOUT = 120

LOCAL_CLUSTER = textwrap.dedent("""
    import sys
    import distributed

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster:
        print(cluster.scheduler_address, flush=True)
        sys.stdin.read()  # until the test closes it
""")


# A scheduler without workers: the tasks it is given wait until it is killed or stopped, once it said
# they came.
IDLE_SCHEDULER = textwrap.dedent("""
    import sys, time
    import distributed

    with distributed.LocalCluster(n_workers=0, host="127.0.0.1", dashboard_address=None) as cluster:
        print(cluster.scheduler_address, flush=True)
        while not cluster.scheduler.tasks:
            time.sleep(0.01)
        print("tasks", flush=True)
        sys.stdin.read()  # until the test kills it
""")


def _end(process):
    """The session the process leads, ended: asked first, then killed."""
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)
        os.killpg(process.pid, signal.SIGCONT)  # one stopped by its test
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGKILL)
    process.wait(timeout=10)


def _line(process, timeout):
    """The first line the process writes, waited for at most `timeout` seconds."""
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    if not ready:
        raise AssertionError("the cluster did not start")
    return process.stdout.readline().strip()


@contextlib.contextmanager
def _cluster_process(script):
    process = subprocess.Popen([sys.executable, "-c", script], env=environment(), stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    try:
        yield process
    finally:
        process.stdin.close()
        _end(process)


@contextlib.contextmanager
def local_cluster():
    """The address of a LocalCluster of two single-thread process workers."""
    with _cluster_process(LOCAL_CLUSTER) as process:
        yield _line(process, START_TIMEOUT)


@contextlib.contextmanager
def idle_scheduler():
    """The address of a scheduler without workers, and a call that waits until it has tasks, then
    kills it (unless told not to) or sends it the signal it is given (SIGSTOP: it answers no more)."""
    with _cluster_process(IDLE_SCHEDULER) as process:
        def kill_once_tasks_came(kill=True, number=signal.SIGKILL):
            assert _line(process, START_TIMEOUT) == "tasks"
            if kill:
                os.killpg(process.pid, number)

        yield _line(process, START_TIMEOUT), kill_once_tasks_came


def _wait_for_workers(address, count):
    code = (f"import distributed; c = distributed.Client({address!r}, timeout={START_TIMEOUT}); "
            f"c.wait_for_workers({count}, timeout={START_TIMEOUT}); c.close()")
    subprocess.run([sys.executable, "-c", code], env=environment(), check=True, capture_output=True,
                   timeout=2 * START_TIMEOUT)


def _address(scheduler_file):
    """The address the scheduler writes into its file once it listens."""
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        with contextlib.suppress(OSError, ValueError, KeyError):
            return json.loads(scheduler_file.read_text())["address"]
        time.sleep(0.05)
    raise AssertionError("the scheduler did not start")


@contextlib.contextmanager
def dask_commands(folder, workers=2):
    """The address of a scheduler started with `dask scheduler` and `workers` single-thread workers
    started with `dask worker`, all on 127.0.0.1."""
    scheduler_file = folder / "scheduler.json"
    started = []
    try:
        started.append(subprocess.Popen(
            [shutil.which("dask"), "scheduler", "--host", "127.0.0.1", "--port", "0",
             "--no-dashboard", "--scheduler-file", scheduler_file],
            env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        address = _address(scheduler_file)
        started.append(subprocess.Popen(
            [shutil.which("dask"), "worker", address, "--host", "127.0.0.1",
             "--nworkers", str(workers), "--nthreads", "1", "--no-dashboard"],
            env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        _wait_for_workers(address, workers)
        yield address
    finally:
        for process in reversed(started):
            _end(process)


@contextlib.contextmanager
def silent_scheduler():
    """The address of a listener that accepts connections and never answers, as a wedged scheduler
    or a wrong port's listener does, and a call that waits for its first connection."""
    with socket.create_server(("127.0.0.1", 0)) as listener:
        accepted = []

        def connected():
            listener.settimeout(START_TIMEOUT)
            accepted.append(listener.accept()[0])

        try:
            yield f"tcp://127.0.0.1:{listener.getsockname()[1]}", connected
        finally:
            for connection in accepted:
                connection.close()

"""convert, hcpe, psv and book stopped by signals at each step of a run and of its stop, however
close a second one comes: the first signal's exit status and one line, no traceback, no temporary
file, no process left, the outputs whole or the earlier ones kept; and once the outcome is decided,
a signal changes nothing. Then signals from outside at random moments."""

import collections
import contextlib
import io
import math
import os
import pathlib
import random
import shutil
import signal
import time

import pytest

from cli_helpers import FIXTURES
from fault_helpers import finish, games, handled, in_session, start, temporaries, wait_for

from tavlon.cli import main

# The command, sending itself signals at the moments it is given.
_COMMAND = pathlib.Path(__file__).with_name("signalled_command.py")

OPTIONS = {"convert": ["--to", "kif"], "hcpe": [], "psv": [], "book": []}
OUTPUTS = {"convert": "out", "hcpe": "rows.hcpe", "psv": "rows.psv", "book": "book.db"}
_TOLD = {"SIGINT": "interrupted", "SIGTERM": "stopped by SIGTERM", "SIGHUP": "stopped by SIGHUP"}

# Enough games for five chunks (8, 16, 32, 64 and 10 files), so that four workers start.
GAMES = 130
CHUNKS = [8, 16, 32, 64, 10]
# A stop within a few seconds; the rest of the bound is the slowness of a loaded machine.
STOP_TIMEOUT = 30


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    return games(tmp_path_factory.mktemp("stops") / "games", GAMES)


def complete_outputs(inputs, folder):
    """Each command's output of a complete run: a file's bytes, or convert's files by path."""
    outputs = {}
    for command, options in OPTIONS.items():
        output = folder / OUTPUTS[command]
        with contextlib.redirect_stderr(io.StringIO()):
            assert main([command, str(inputs), *options, "-o", str(output), "--jobs", "1"]) in (0, 1)
        outputs[command] = converted(output) if command == "convert" else output.read_bytes()
    return outputs


@pytest.fixture(scope="module")
def complete(inputs, tmp_path_factory):
    return complete_outputs(inputs, tmp_path_factory.mktemp("complete"))


def converted(folder):
    return {str(path.relative_to(folder)): path.read_bytes() for path in folder.rglob("*") if path.is_file()}


# The last file convert writes, written before the run: kept unless the run completes.
EARLIER = f"{GAMES - 1:04d}.kif"


def stopped(tmp_path, inputs, command, jobs, words):
    """The command run over the inputs, sending itself signals at `words` (MOMENT[:N]=SIGNAL), an
    earlier output in place; its exit status and lines of standard error, once no process of its
    session is left."""
    output = tmp_path / OUTPUTS[command]
    earlier = output / EARLIER if command == "convert" else output
    earlier.parent.mkdir(exist_ok=True)
    earlier.write_bytes(b"earlier")
    argv = [*words, "--", command, inputs, *OPTIONS[command], "-o", output, "--jobs", jobs]
    process = start(argv, launcher=[_COMMAND])
    status, err = finish(process, timeout=STOP_TIMEOUT)
    wait_for(lambda: not in_session(process.pid))
    return status, err


def check_outputs(tmp_path, command, complete, status, chunks=None):
    """A run that ended with its own status wrote the complete outputs; a stopped one kept the
    earlier ones, and convert's files of whole chunks (`chunks` of them when given), each whole."""
    assert temporaries(tmp_path) == []
    output = tmp_path / OUTPUTS[command]
    if command != "convert":
        assert output.read_bytes() == (complete[command] if status == 0 else b"earlier")
        return
    found = converted(output)
    if status == 0:
        assert found == complete[command]
        return
    assert found.pop(EARLIER) == b"earlier"
    names = sorted(complete[command])
    kept = next(count for count in range(len(CHUNKS) + 1) if len(found) == sum(CHUNKS[:count]))
    assert found == {name: complete[command][name] for name in names[:sum(CHUNKS[:kept])]}
    if chunks is not None:
        assert kept == chunks


def signals_of(case, command, jobs):
    """The signals of a case, by the moments they are sent at; the signal that decides the exit
    status (None: the run's own); the chunks convert keeps when it is stopped."""
    if case.startswith("together-at-a-worker-start"):
        # Both as a worker starts, the command holding the stop until the worker is recorded: the
        # first to arrive decides, whatever the numbers.
        first, second = ("SIGINT", "SIGTERM") if case.endswith("lower-first") else ("SIGTERM", "SIGINT")
        return [f"worker-start={first}", f"worker-start={second}"], first, 0
    if case == "mid-run":
        # Then at each worker's end, the stop's line, the exit and the teardown.
        ends = [f"worker-end:{n}={name}" for n, name in enumerate(("SIGINT", "SIGTERM", "SIGINT", "SIGTERM"), 1)]
        return (["chunk-done=SIGHUP", *(ends if jobs > 1 else []), "stop-line=SIGINT", "exiting=SIGTERM",
                 "shutting-down=SIGINT"], "SIGHUP", 1)
    if case == "each-removal":
        # As a temporary file is made (convert's second chunk at its fourth file; the row file or
        # book), then at each removal.
        if command == "convert":
            return ["making:12=SIGTERM", *(f"removing:{n}=SIGINT" for n in range(1, 5))], "SIGTERM", 1
        return ["making=SIGTERM", "removing=SIGINT"], "SIGTERM", None
    if case == "each-rename":
        # Amid the first chunk's renames, then at each of the others; the row file's or book's
        # rename comes once the outcome is decided.
        if command == "convert":
            return ["renaming:3=SIGTERM", *(f"renaming:{n}=SIGINT" for n in range(4, 9))], "SIGTERM", 1
        return ["renaming=SIGTERM"], None, None
    assert case == "after-the-summary"
    return ["summary=SIGINT", "exiting=SIGTERM", "shutting-down=SIGHUP"], None, None


CASES = ["together-at-a-worker-start", "together-at-a-worker-start-lower-first", "mid-run", "each-removal",
         "each-rename", "after-the-summary"]


@pytest.mark.parametrize(("case", "command", "jobs"), [
    (case, command, jobs) for case in CASES for command in OPTIONS for jobs in (1, 4)
    if jobs > 1 or not case.startswith("together-at-a-worker-start")])
def test_signals_at_each_step(tmp_path, inputs, complete, case, command, jobs):
    words, first, chunks = signals_of(case, command, jobs)
    status, err = stopped(tmp_path, inputs, command, jobs, words)
    sent = [line for line in err if line.startswith("sent ")]
    told = [line for line in err if not line.startswith("sent ")]
    # Every moment reached, each signal sent.
    assert sorted(sent) == sorted(f"sent {word.partition('=')[2]} at {word.partition('=')[0]}" for word in words)
    if first is None:
        assert status == 0, err
        assert len(told) == 1 and told[0].startswith(f"{GAMES} files read, 0 failed"), err
    else:
        assert (status, told) == (128 + signal.Signals[first], [f"tavlon: {_TOLD[first]}"])
    check_outputs(tmp_path, command, complete, status, chunks)


@pytest.mark.parametrize("pair", [("SIGTERM", "SIGINT"), ("SIGINT", "SIGTERM")])
@pytest.mark.parametrize("command", ["hcpe", "convert"])
def test_two_signals_handled_together_decided_by_their_arrival(tmp_path, inputs, complete, command, pair):
    """Both arrived, a few milliseconds apart, before the command's thread handles either (the
    interpreter then runs their handlers by number): the first to arrive decides."""
    first, second = pair
    status, err = stopped(tmp_path, inputs, command, 1, [f"chunk-done={first}+{second}"])
    assert (status, err) == (128 + signal.Signals[first],
                             [f"sent {first}+{second} at chunk-done", f"tavlon: {_TOLD[first]}"])
    check_outputs(tmp_path, command, complete, status, 1)


# Runs of the stress: a handful over a short run in every test run; on request, as many as
# TAVLON_TEST_STOP_STRESS asks for, over runs fifty times as long (some seconds each, so that most
# signals come amid the work rather than at its start or end).
STRESS_RUNS = int(os.environ.get("TAVLON_TEST_STOP_STRESS", "0")) or 6
COPIES = 8 if "TAVLON_TEST_STOP_STRESS" not in os.environ else 400


@pytest.fixture(scope="module")
def records(tmp_path_factory):
    """Copies of the record fixtures, with games: a short run on four workers, five times as long
    on request; the outputs of a complete run, and how long a run takes."""
    folder = tmp_path_factory.mktemp("records")
    for copy in range(COPIES):
        shutil.copytree(FIXTURES, folder / f"{copy}", ignore=shutil.ignore_patterns("*.json", "*.md", "*.txt"))
    games(folder / "games", 300 * COPIES // 8)
    # On the disk first: the run flushes its file system, and would be timed writing the copies out.
    os.sync()
    # How long a run takes, from the command's first instruction to its end: the moments the
    # signals are drawn from, until a run of each command shows its own.
    process = start(["hcpe", folder, "-o", tmp_path_factory.mktemp("timed") / "rows", "--jobs", 4])
    wait_for(lambda: process.poll() is not None or signal.SIGTERM in handled(process.pid))
    began = time.monotonic()
    finish(process)
    run_time = time.monotonic() - began
    return folder, complete_outputs(folder, tmp_path_factory.mktemp("records-complete")), run_time


def test_signals_from_outside_at_random_moments(tmp_path, records):
    """Each run: one command, one or four workers, a signal at a random moment from the command's
    first instruction to a little after its end, and in half the runs a second one 1 to 150 ms
    later. The exit status is the first signal's, with its one line as the last (or the run's own
    when it had told its summary first); no traceback, no temporary file, no process left, the
    output complete or the earlier one kept."""
    records, complete, run_time = records
    # Each command's run time on one and four workers, as its last complete run took it.
    run_times = {}
    seed = int(os.environ.get("TAVLON_TEST_STOP_SEED", time.time_ns()))
    draw = random.Random(seed)
    tally = collections.Counter()
    for attempt in range(STRESS_RUNS):
        command = draw.choice(list(OPTIONS))
        signals = draw.sample([signal.SIGINT, signal.SIGTERM, signal.SIGHUP], draw.choice([1, 2]))
        gap = draw.uniform(0.001, 0.150)
        jobs = draw.choice([1, 4])
        where = f"seed {seed}, run {attempt}: {command} --jobs {jobs}, {signals} {gap * 1000:.0f} ms apart"
        folder = tmp_path / str(attempt)
        folder.mkdir()
        output = folder / OUTPUTS[command]
        earlier = output / "earlier.kif" if command == "convert" else output
        earlier.parent.mkdir(exist_ok=True)
        earlier.write_bytes(b"earlier")
        process = start([command, records, *OPTIONS[command], "-o", output, "--jobs", jobs, "-q"])
        # From the command's first instruction: before it, the interpreter's own start.
        wait_for(lambda: process.poll() is not None or signal.SIGTERM in handled(process.pid))
        began = time.monotonic()
        time.sleep(draw.uniform(0, 1.2 * run_times.get((command, jobs), run_time)))
        for number in signals:
            with contextlib.suppress(ProcessLookupError):
                os.kill(process.pid, number)
            time.sleep(gap)
        status, err = finish(process, timeout=STOP_TIMEOUT)
        if status in (0, 1):
            # The shortest complete run: one whose signals came after its summary took longer.
            run_times[command, jobs] = min(time.monotonic() - began, run_times.get((command, jobs), math.inf))
        wait_for(lambda: not in_session(process.pid))
        assert temporaries(folder) == [], where
        assert not any("Traceback" in line or "Exception ignored" in line for line in err), (where, err)
        if status in (0, 1):
            assert err[-1].endswith("written"), (where, err)
        else:
            # The first to arrive, however soon the second follows; two pending at once (sent as a
            # worker process is forked, the signals blocked for it, as convert's flush of a chunk
            # holds the command in the system, or while a busy machine keeps the command from a
            # core, for however long) are taken by the system's order, the higher number first.
            assert status - 128 in (signals[0], max(signals)), (where, status, err)
            assert err[-1] == f"tavlon: {_TOLD[signal.Signals(status - 128).name]}", (where, err)
        tally[f"status {status}"] += 1
        if command == "convert":
            found = converted(output)
            assert found.pop("earlier.kif") == b"earlier", where
            assert found == {name: complete[command][name] for name in found}, where
            assert status > 1 or found == complete[command], where
        else:
            assert output.read_bytes() == (complete[command] if status in (0, 1) else b"earlier"), where
        tally["runs"] += 1
        tally[f"{len(signals)} signal{'s' if len(signals) > 1 else ''}"] += 1
    print(f"stop stress: {tally} (seed {seed})")

"""The command under faults, run as a user runs it: an input is never written, outputs appear whole
or not at all, nothing hangs, and every way a run can end ends its workers."""

import fcntl
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import time

import pytest

from tavlon._files.pending import Pending

from cli_helpers import csa_game, environment, run, run_module
from fault_helpers import (RUN_TIMEOUT, alive, children, fill, finish, games, handled, in_session, start,
                           temporaries, tree_of, wait_for)

ROW_COMMANDS = ["hcpe", "psv", "book"]
# A run long enough to be stopped in its middle: some seconds on two workers.
LONG_RUN = 3000


@pytest.fixture(scope="module")
def long_folder(tmp_path_factory):
    return games(tmp_path_factory.mktemp("long") / "games", LONG_RUN)


@pytest.fixture(scope="module")
def held_folder(tmp_path_factory):
    """LONG_RUN games and, in their middle, a FIFO: a file that fails, whose telling holds a run
    whose standard error is full."""
    folder = games(tmp_path_factory.mktemp("held") / "games", LONG_RUN)
    os.mkfifo(folder / f"{LONG_RUN // 2:04d}z.csa")
    return folder


def finished(argv):
    done = run_module(argv, timeout=RUN_TIMEOUT)
    return done.returncode, done.stderr.splitlines()


@pytest.mark.parametrize("command", ROW_COMMANDS)
def test_an_output_that_is_an_input_is_a_usage_error(tmp_path, command):
    keep = tmp_path / "keep.csa"
    keep.write_text(csa_game(5, "%TORYO"))
    (tmp_path / "link.bin").symlink_to(keep)
    original = keep.read_bytes()
    for output in (keep, tmp_path / "link.bin", f"{tmp_path}/./keep.csa"):
        assert finished([command, keep, "-o", output]) == (2, [f"tavlon: the output {output} is the input {keep}"])
        assert keep.read_bytes() == original
    assert sorted(os.listdir(tmp_path)) == ["keep.csa", "link.bin"]


# An output naming a record file that the walk of an input folder finds, and that record as the
# walk names it: by the folder's own name, by a link to the folder ("alias"), through a link in the
# folder to the output ("games/zz.csa" to "rows.csa"). convert writes a folder: there it is the
# output folder named so.
RECORD_OUTPUTS = [("games/b.kif", "games/b.kif"), ("alias/a.csa", "games/a.csa"), ("rows.csa", "games/zz.csa")]


@pytest.mark.parametrize(("command", "output", "found"), [
    *((command, *case) for command in ROW_COMMANDS for case in RECORD_OUTPUTS),
    *(("convert", *case) for case in RECORD_OUTPUTS[:2])])
def test_an_output_that_names_a_record_the_walk_finds_is_a_usage_error(tmp_path, capsys, command, output, found):
    """Refused before any work, nothing written, where the record was written over."""
    folder = games(tmp_path / "games", 1)
    (folder / "a.csa").write_text(csa_game(5, "%TORYO"))
    (folder / "b.kif").write_text(csa_game(3, "%TORYO"))
    (tmp_path / "rows.csa").write_text(csa_game(7, "%TORYO"))
    (folder / "zz.csa").symlink_to(tmp_path / "rows.csa")
    (tmp_path / "alias").symlink_to(folder)
    before = tree_of(tmp_path)
    options = ["--to", "kif"] if command == "convert" else []
    status, err = run([command, folder, *options, "-o", tmp_path / output], capsys)
    told = (f"the output folder {tmp_path / output} is inside the input folder {folder}" if command == "convert"
            else f"the output {tmp_path / output} is the input {tmp_path / found}")
    assert (status, err) == (2, [f"tavlon: {told}"])
    assert tree_of(tmp_path) == before


def test_convert_into_its_own_input_folder(tmp_path):
    """a.csa's output would replace the input a.kif: refused before anything is written, also when
    the output folder is named by a link to it."""
    folder = tmp_path / "games"
    folder.mkdir()
    (folder / "a.csa").write_text(csa_game(5, "%TORYO"))
    (folder / "a.kif").write_text(csa_game(3, "%TORYO"))
    (tmp_path / "alias").symlink_to(folder)
    before = {name: (folder / name).read_bytes() for name in os.listdir(folder)}
    for output in (folder, tmp_path / "alias"):
        status, err = finished(["convert", folder / "a.csa", folder / "a.kif", "--to", "kif", "-o", output])
        assert (status, err) == (2, [f"tavlon: the output {output / 'a.kif'} would replace the input {folder / 'a.kif'}"])
        assert {name: (folder / name).read_bytes() for name in os.listdir(folder)} == before
    assert finished(["convert", folder / "a.csa", "--to", "kif", "-o", folder / "a.csa"]) == (
        2, [f"tavlon: the output folder {folder / 'a.csa'} is the input {folder / 'a.csa'}"])


# The output folder named as an input folder: by its own name, another spelling, a link to it.
@pytest.mark.parametrize("output", ["games", "games/../games/.", "alias"])
def test_convert_into_an_input_folder_is_a_usage_error_from_the_first_run(tmp_path, capsys, output):
    """Its new files would be read back by the next run, where it wrote them once with status 0."""
    folder = games(tmp_path / "games", 2)
    (tmp_path / "alias").symlink_to(folder)
    before = tree_of(tmp_path)
    assert run(["convert", folder, "--to", "kif", "-o", tmp_path / output], capsys) == (
        2, [f"tavlon: the output folder {tmp_path / output} is the input {folder}"])
    assert tree_of(tmp_path) == before


@pytest.mark.parametrize("jobs", [1, 3])
def test_a_row_file_written_inside_the_input_tree_is_an_input_of_the_next_run(tmp_path, jobs):
    """The first run writes it where the walk will find it; the next is refused rather than write
    over a file it would read."""
    tree = games(tmp_path / "tree" / "games", 60).parent
    output = tree / "rows.kif"
    assert finished(["hcpe", tree, "-o", output, "--jobs", jobs]) == (
        0, ["60 files read, 0 failed, 0 skipped, 540 rows written"])
    before = tree_of(tree)
    assert finished(["hcpe", tree, "-o", output, "--jobs", jobs]) == (
        2, [f"tavlon: the output {output} is the input {output}"])
    assert tree_of(tree) == before


# The output folder, and the input folder it is inside, by the names given; "alias" is a link to
# "games", "away" a folder outside it, "games/exit" a link to "away".
INSIDE = [
    ("games/out", "games"),
    ("games/2024", "games"),  # a folder of inputs, which would have been left out
    ("games/2024/out", "games"),
    ("alias/out", "games"),
    ("games/2024", "alias"),
    ("into", "games"),  # a link to games/2024
]


@pytest.mark.parametrize(("outdir", "folder"), INSIDE)
def test_convert_into_a_folder_inside_an_input_folder_is_a_usage_error(tmp_path, outdir, folder):
    games(tmp_path / "games" / "2024", 2)
    games(tmp_path / "games", 1)
    (tmp_path / "alias").symlink_to(tmp_path / "games")
    (tmp_path / "into").symlink_to(tmp_path / "games" / "2024")
    (tmp_path / "away").mkdir()
    (tmp_path / "games" / "exit").symlink_to(tmp_path / "away")
    before = sorted(tmp_path.rglob("*"))
    status, err = finished(["convert", tmp_path / folder, "--to", "kif", "-o", tmp_path / outdir])
    assert (status, err) == (2, [f"tavlon: the output folder {tmp_path / outdir} is inside the input folder "
                                 f"{tmp_path / folder}"])
    assert sorted(tmp_path.rglob("*")) == before


# A folder within the output folder that a link leads out of it: into the input folder's own
# folder of the same name, or to the input folder itself.
LINKED_WITHIN = [("games/2024", "is inside the input folder"), ("games", "is the input")]


@pytest.mark.parametrize(("target", "told"), LINKED_WITHIN, ids=[target for target, _ in LINKED_WITHIN])
def test_convert_into_a_folder_whose_link_leads_into_an_input_folder_is_a_usage_error(tmp_path, capsys, target,
                                                                                       told):
    """out/2024 a link: the files convert writes there would land among the inputs."""
    games(tmp_path / "games" / "2024", 2)
    (tmp_path / "out").mkdir()
    (tmp_path / "out" / "2024").symlink_to(tmp_path / target)
    before = tree_of(tmp_path)
    assert run(["convert", tmp_path / "games", "--to", "kif", "-o", tmp_path / "out"], capsys) == (
        2, [f"tavlon: the output folder {tmp_path / 'out' / '2024'} {told} {tmp_path / 'games'}"])
    assert tree_of(tmp_path) == before


def test_convert_into_a_folder_reached_by_a_link_the_walk_does_not_follow(tmp_path):
    """Every input is converted: the walk does not follow the link to the output folder."""
    games(tmp_path / "games" / "2024", 2)
    (tmp_path / "away").mkdir()
    (tmp_path / "games" / "exit").symlink_to(tmp_path / "away")
    status, err = finished(["convert", tmp_path / "games", "--to", "kif", "-o", tmp_path / "games" / "exit" / "out"])
    assert (status, err) == (0, ["2 files read, 0 failed, 0 skipped, 2 files written"])
    assert sorted(path.name for path in (tmp_path / "away" / "out" / "2024").iterdir()) == ["0000.kif", "0001.kif"]


def special_files(folder):
    """A FIFO no process reads, a socket, and links to /dev/null and to the FIFO."""
    os.mkfifo(folder / "fifo")
    listening = socket.socket(socket.AF_UNIX)
    listening.bind(str(folder / "socket"))
    (folder / "null").symlink_to(os.devnull)
    (folder / "to-fifo").symlink_to(folder / "fifo")
    return listening


# Each kind of file for the two checks (the file a command writes, each file convert writes), and
# the other commands' files on the FIFO.
NOT_REGULAR = [(command, name) for command in ("hcpe", "convert") for name in ("fifo", "socket", "null", "to-fifo")]


@pytest.mark.parametrize(("command", "name"), [*NOT_REGULAR, ("psv", "fifo"), ("book", "fifo")])
def test_an_output_that_is_not_a_regular_file_is_a_usage_error(tmp_path, command, name):
    """Refused before any work, where a FIFO without a reader was waited on for ever."""
    games(tmp_path / "games", 2)
    (tmp_path / "out").mkdir()
    with special_files(tmp_path / "out"):
        if command == "convert":
            (tmp_path / "out" / name).rename(tmp_path / "out" / "0001.kif")
            argv, output = ["--to", "kif", "-o", tmp_path / "out"], tmp_path / "out" / "0001.kif"
        else:
            argv, output = ["-o", tmp_path / "out" / name], tmp_path / "out" / name
        before = sorted(os.listdir(tmp_path / "out"))
        assert finished([command, tmp_path / "games", *argv]) == (
            2, [f"tavlon: the output {output} is not a regular file"])
        assert sorted(os.listdir(tmp_path / "out")) == before


# What an output folder can be that takes no file, and how it is told: the null device, a FIFO, a
# socket, a link to the null device or to a name that is not there.
NO_FOLDER = [(os.devnull, "a device"), ("fifo", "a FIFO"), ("socket", "a socket"), ("null", "a device"),
             ("nowhere", "a link to nothing")]


@pytest.mark.parametrize(("name", "told"), NO_FOLDER, ids=[name for name, _ in NO_FOLDER])
def test_an_output_folder_that_can_be_no_folder_is_a_usage_error(tmp_path, capsys, name, told):
    """Refused before any work, where it failed as "File exists" after a walk of the inputs."""
    folder = games(tmp_path / "games", 2)
    (tmp_path / "out").mkdir()
    with special_files(tmp_path / "out"):
        (tmp_path / "out" / "nowhere").symlink_to(tmp_path / "out" / "missing")
        output = tmp_path / "out" / name
        before = tree_of(tmp_path)
        assert run(["convert", folder, "--to", "kif", "-o", output], capsys) == (
            2, [f"tavlon: the output folder {output} is {told}, not a folder"])
        assert tree_of(tmp_path) == before


def held_at_its_first_told_line(argv):
    """The command started with its standard error a full pipe: it runs until the first line it
    tells, and waits there until the pipe is read."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    fill(write_end)
    try:
        process = start(argv, stderr=write_end)
    finally:
        os.close(write_end)
    return process, read_end


def told_lines(process, read_end):
    """The exit status and the lines told, once the held pipe is read to its end; the session's
    processes are killed if it hangs."""
    lines = []
    with os.fdopen(read_end, "rb") as pipe:
        deadline = time.monotonic() + RUN_TIMEOUT
        while select.select([pipe], [], [], max(0.0, deadline - time.monotonic()))[0]:
            if not (data := pipe.read1()):
                break
            lines.append(data)
    try:
        status = process.wait(timeout=max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise AssertionError("the command hung") from None
    return status, [line for line in b"".join(lines).decode().splitlines() if line]


STOPS = [(signal.SIGINT, "interrupted"), (signal.SIGTERM, "stopped by SIGTERM"), (signal.SIGHUP, "stopped by SIGHUP")]


@pytest.mark.many_files
@pytest.mark.parametrize(("number", "told"), STOPS)
@pytest.mark.parametrize("command", ["hcpe", "convert"])
def test_a_signal_mid_run(tmp_path, held_folder, command, number, told):
    """The run ends with 128 and the signal's number, its workers with it; the output is neither
    written nor torn: an earlier file of its name is kept, and no temporary file is left. The run
    is held in its middle until the signal has been sent."""
    if command == "convert":
        output = tmp_path / "out"
        earlier = output / f"{LONG_RUN - 1:04d}.kif"
        earlier.parent.mkdir()
        options = ["--to", "kif"]
    else:
        output = earlier = tmp_path / "rows.hcpe"
        options = []
    earlier.write_bytes(b"earlier")
    process, read_end = held_at_its_first_told_line([command, held_folder, *options, "-o", output, "--jobs", 2])
    workers = wait_for(lambda: len(children(process.pid)) == 2 and children(process.pid))
    os.kill(process.pid, number)
    status, err = told_lines(process, read_end)
    assert (status, err[-1:]) == (128 + number, [f"tavlon: {told}"])
    assert earlier.read_bytes() == b"earlier"
    assert temporaries(tmp_path) == []
    assert not any(alive(pid) for pid in workers)


@pytest.mark.parametrize(("command", "jobs", "failing"), [("hcpe", 1, True), ("convert", 2, True), ("book", 1, False)])
def test_standard_error_whose_reader_left(tmp_path, command, jobs, failing):
    """As `tavlon ... 2>&1 | head -1` once head has left: the run stops at the first line it tells
    as SIGPIPE stops a command, with its exit status; an earlier output kept, no temporary file left.
    When the summary is all it tells, the outputs are complete."""
    folder = games(tmp_path / "games", 20)
    if failing:
        for name in ("0000a.csa", "0000b.csa"):
            (folder / name).write_text("not a record")
    output = tmp_path / ("out" if command == "convert" else "output")
    earlier = output / "0019.kif" if command == "convert" else output
    earlier.parent.mkdir(exist_ok=True)
    earlier.write_bytes(b"earlier")
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        process = start([command, folder, *(["--to", "kif"] if command == "convert" else []), "-o", output,
                         "--jobs", jobs], stderr=write_end)
    finally:
        os.close(write_end)
    assert process.wait(timeout=RUN_TIMEOUT) == 128 + signal.SIGPIPE
    assert temporaries(tmp_path) == []
    assert (earlier.read_bytes() == b"earlier") == failing


@pytest.mark.many_files
def test_a_worker_killed_at_any_moment_ends_the_run(tmp_path):
    """A file that fails holds the run, with its workers, from the moment it is told until the
    test reads what was told: no run ends before a worker is killed. The file moves through the
    run from one attempt to the next, so that the kill finds the workers early, amid their
    chunks, or done."""
    folder = games(tmp_path / "games", 2000)
    output = tmp_path / "rows.hcpe"
    for attempt in range(20):
        fifo = folder / f"{100 * attempt:04d}z.csa"
        os.mkfifo(fifo)
        process, read_end = held_at_its_first_told_line(["hcpe", folder, "-o", output, "--jobs", 2])
        workers = wait_for(lambda: children(process.pid))
        time.sleep(0.001 * attempt)
        os.kill(workers[0], signal.SIGKILL)
        status, err = told_lines(process, read_end)
        whole = [f"{fifo}: not a regular file", "2000 files read, 1 failed, 0 skipped, 18000 rows written"]
        assert (status, err) in ((1, ["tavlon: a worker process ended abruptly"]), (1, whole),
                                 (1, [whole[0], "tavlon: a worker process ended abruptly"])), attempt
        assert output.exists() == (err == whole)
        assert temporaries(tmp_path) == []
        output.unlink(missing_ok=True)
        fifo.unlink()


def test_workers_end_with_the_parent_killed_by_sigkill(tmp_path, long_folder):
    process = start(["psv", long_folder, "-o", tmp_path / "rows.psv", "--jobs", 2])
    workers = wait_for(lambda: len(children(process.pid)) == 2 and children(process.pid))
    process.kill()
    finish(process)
    wait_for(lambda: not any(alive(pid) for pid in workers))


# Files beside a killed run's leftover that no run removes: a user's, named almost as a temporary
# file is, and a link named as one.
NOT_LEFTOVERS = [".rows.hcpe.0123abcd.tmp", ".rows.hcpe.tavlon.tmp", "rows.hcpe.0123abcd.tavlon.tmp",
                 ".rows.hcpe.0123abcd.tavlon.tmp.kif", ".rows.hcpe.89abcdef.tavlon.tmp"]


def test_the_next_run_removes_what_a_run_killed_by_sigkill_left(tmp_path, long_folder):
    """Only the killed run's file: neither that of a live writer of the same output (this test's
    own) nor a user's."""
    output = tmp_path / "rows.hcpe"
    process = start(["hcpe", long_folder, "-o", output, "--jobs", 2])
    wait_for(lambda: temporaries(tmp_path))
    process.kill()
    finish(process)
    # Its workers hold the file open too, until the kernel ends them.
    wait_for(lambda: not in_session(process.pid))
    [left] = temporaries(tmp_path)
    live = Pending(str(output))
    [kept] = set(temporaries(tmp_path)) - {left}
    for name in NOT_LEFTOVERS[:-1]:
        (tmp_path / name).write_bytes(b"the user's")
    (tmp_path / NOT_LEFTOVERS[-1]).symlink_to(tmp_path / NOT_LEFTOVERS[0])
    try:
        assert finished(["hcpe", games(tmp_path / "games", 2), "-o", output]) == (
            0, ["2 files read, 0 failed, 0 skipped, 18 rows written"])
        assert sorted(os.listdir(tmp_path)) == sorted(["games", "rows.hcpe", kept.name, *NOT_LEFTOVERS])
    finally:
        live.discard()
    assert all((tmp_path / name).read_bytes() == b"the user's" for name in NOT_LEFTOVERS)


def test_inputs_that_are_not_regular_files_or_too_large_fail(tmp_path):
    folder = games(tmp_path / "games", 1)
    os.mkfifo(folder / "fifo.kif")
    (folder / "zero.kif").symlink_to("/dev/zero")
    (folder / "large.csa").write_text("'" + "x" * 2048 + "\n" + csa_game(9, "%TORYO"))
    with open(folder / "sparse.csa", "wb") as sparse:  # no disk taken, no memory either
        sparse.truncate(100 << 20)
    not_regular = "not a regular file"
    for options, large in ((["--max-file-size", "2K"], "2048"), ([], str(64 << 20))):
        for jobs in (1, 2):
            status, err = finished(["hcpe", folder, "-o", tmp_path / "rows", "--jobs", jobs, *options])
            too_large = f"larger than the limit of {large} bytes (--max-file-size)"
            expected = [f"{folder / 'fifo.kif'}: {not_regular}",
                        f"{folder / 'sparse.csa'}: larger than the limit of {large} bytes (--max-file-size)",
                        f"{folder / 'zero.kif'}: {not_regular}"]
            if options:
                expected.insert(1, f"{folder / 'large.csa'}: {too_large}")
            read = 1 if options else 2
            assert (status, err) == (1, [*expected, f"{read} file{'s' if read > 1 else ''} read, {len(expected)} failed, 0 skipped, "
                                                    f"{9 * read} rows written"])


def full_disk(tmp_path, script):
    """`script` (sh) run with $1 a fresh tmpfs of 512 KiB, in a mount namespace of its own."""
    disk = tmp_path / "disk"
    disk.mkdir()
    if shutil.which("unshare") is None:
        pytest.skip("no unshare")
    probe = subprocess.run(["unshare", "-m", "--propagation", "unchanged", "sh", "-c",
                            'mount -t tmpfs -o size=512k tavlon-test "$0"', disk],
                           capture_output=True, timeout=RUN_TIMEOUT)
    if probe.returncode != 0:
        pytest.skip(f"no private tmpfs here: {probe.stderr.decode().strip()}")
    command = f'mount -t tmpfs -o size=512k tavlon-test "$1" && {script}'
    done = subprocess.run(["unshare", "-m", "--propagation", "unchanged", "sh", "-c", command, "sh", disk,
                           sys.executable], env=environment(), capture_output=True, text=True, timeout=RUN_TIMEOUT)
    return done.stdout.splitlines(), done.stderr.splitlines()


@pytest.mark.many_files
def test_a_full_disk(tmp_path, long_folder):
    """The row file fails whole and keeps the earlier file; each converted file that finds no room
    fails alone; no temporary file is left."""
    script = ('printf earlier >"$1/rows.hcpe"; "$2" -m tavlon hcpe {games} -o "$1/rows.hcpe" -j 2; echo $?; '
              'cat "$1/rows.hcpe"; echo; "$2" -m tavlon convert {games} --to kif -o "$1/out" -j 2 2>/dev/null; '
              'echo $?; ls -A "$1" "$1/out" | grep -c "\\.tmp$"').format(games=long_folder)
    out, err = full_disk(tmp_path, script)
    assert out == ["1", "earlier", "1", "0"], (out, err)
    assert err == [f"tavlon: cannot write {tmp_path / 'disk' / 'rows.hcpe'}: No space left on device"]


@pytest.mark.parametrize("jobs", [1, 2])
def test_rows_that_find_the_disk_full_from_the_start(tmp_path, jobs):
    """No room even for the first chunk's rows: with workers, it is a worker's spool beside the
    output that fails first, and the run ends as when the output itself fails."""
    folder = games(tmp_path / "games", 20)
    script = ('printf earlier >"$1/rows.hcpe"; head -c 1M /dev/zero >"$1/filler" 2>/dev/null; '
              '"$2" -m tavlon hcpe {games} -o "$1/rows.hcpe" -j {jobs}; echo $?; cat "$1/rows.hcpe"; echo; '
              'ls -A "$1" | grep -c "\\.tmp$"').format(games=folder, jobs=jobs)
    out, err = full_disk(tmp_path, script)
    assert out == ["1", "earlier", "0"], (out, err)
    assert err == [f"tavlon: cannot write {tmp_path / 'disk' / 'rows.hcpe'}: No space left on device"]


# The console script as installers write it.
SCRIPT = """import re
import sys
from tavlon.cli import main
if __name__ == "__main__":
    sys.argv[0] = re.sub(r"(-script\\.pyw|\\.exe)?$", "", sys.argv[0])
    sys.exit(main())
"""


# Holds the command as it starts to import a module until a signal comes, the file the test waits
# for made first: numpy, a quarter of a second into its start, or the first module the package
# imports that is not its own, as its first instruction has run. Held in short sleeps: a signal
# that comes just after the file is made is handled as the next one ends, where pause() would
# wait for another.
HOLD_AT = """
import os, sys, time

class HoldAt:
    package_started = False

    def find_spec(self, name, path=None, target=None):
        wanted = os.environ["TAVLON_TEST_HOLD_AT"]
        if name == "tavlon":
            self.package_started = True
        elif (name == wanted if wanted != "first" else self.package_started and not name.startswith("tavlon.")):
            sys.meta_path.remove(self)
            open(os.environ["TAVLON_TEST_HELD"], "w").close()
            while True:
                time.sleep(0.01)

sys.meta_path.insert(0, HoldAt())
"""


@pytest.mark.parametrize(("entry", "at"), [("module", "numpy"), ("script", "numpy"), ("module", "first")])
@pytest.mark.parametrize(("number", "told"), STOPS)
def test_a_signal_while_the_command_starts(tmp_path, entry, at, number, told):
    """The command's exit status and one line, no traceback, nothing written."""
    folder = games(tmp_path / "games", 3)
    (tmp_path / "site").mkdir()
    (tmp_path / "site" / "sitecustomize.py").write_text(HOLD_AT)
    env = environment()
    env["PYTHONPATH"] = os.pathsep.join([str(tmp_path / "site"), env["PYTHONPATH"]])
    env["TAVLON_TEST_HOLD_AT"] = at
    env["TAVLON_TEST_HELD"] = str(tmp_path / "held")
    launcher = ["-m", "tavlon"]
    if entry == "script":
        (tmp_path / "bin").mkdir()
        (tmp_path / "bin" / "tavlon").write_text(SCRIPT)
        launcher = [tmp_path / "bin" / "tavlon"]
    process = start(["hcpe", folder, "-o", tmp_path / "rows"], launcher=launcher, env=env)
    wait_for(lambda: (tmp_path / "held").exists() or process.poll() is not None)
    os.kill(process.pid, number)
    assert finish(process) == (128 + number, [f"tavlon: {told}"])
    assert not (tmp_path / "rows").exists()


def test_a_signal_ignored_when_the_command_starts_stays_ignored(tmp_path):
    """nohup's SIGHUP: the run goes on."""
    folder = games(tmp_path / "games", 3)
    process = start(["hcpe", folder, "-o", tmp_path / "rows"],
                    preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
    wait_for(lambda: alive(process.pid) and signal.SIGTERM in handled(process.pid))
    os.kill(process.pid, signal.SIGHUP)
    assert finish(process) == (0, ["3 files read, 0 failed, 0 skipped, 27 rows written"])

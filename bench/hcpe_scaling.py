"""How tavlon hcpe scales with its workers over a floodgate-like archive of CSA games: -j 1 on one
core, -j 2 on two, -j 4 on four (each pinned to its cores), the wall time, the CPU time of the
command and its workers per row, and the rows written, which must be the same bytes for every -j.

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python:. python3 bench/hcpe_scaling.py [GAMES] [ARCHIVE]

ARCHIVE, a folder of CSA files, is used as it is (made there by bench/csa_archive.py when it does
not exist yet); without it GAMES games (default 24,000) are made in a temporary folder. Each command
runs as its own process, best of three rounds that take every -j in turn; the machine's load
average is printed before and after, since other work on the cores slows the workers most.
Goals: -j 4 at least 3x as fast as -j 1, -j 2 at least 1.7x, and no -j taking more than 1.3x the
CPU per row of -j 1.
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import csa_archive  # noqa: E402

ROUNDS = 3
JOBS = (1, 2, 4)


def timed(argv, cores):
    """The wall and CPU seconds (the process and its children) of `argv` pinned to `cores`."""
    began = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=lambda: os.sched_setaffinity(0, cores))
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - began
    err = process.stderr.read().decode()
    process.stderr.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"{argv} failed: {err}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    games = int(sys.argv[1]) if len(sys.argv) > 1 else 24_000
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) < max(JOBS):
        raise SystemExit(f"{max(JOBS)} CPUs needed, {len(cpus)} here")
    with tempfile.TemporaryDirectory() as temporary:
        archive = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else pathlib.Path(temporary) / "archive"
        if not archive.exists():
            csa_archive.make_archive(archive, games)
        # Every file read once first: a run that finds the archive out of the page cache waits on
        # the disk, which no number of workers speeds up.
        files = sum(1 for path in archive.rglob("*.csa") if path.read_bytes() is not None)
        print(f"{files} files in {archive}, {len(cpus)} CPUs; load average before {os.getloadavg()[0]:.2f}")
        seconds = dict.fromkeys(JOBS, float("inf"))
        cpu = dict.fromkeys(JOBS, float("inf"))
        written = {}
        for _ in range(ROUNDS):
            for jobs in JOBS:
                output = pathlib.Path(temporary) / f"rows{jobs}.hcpe"
                argv = [sys.executable, "-m", "tavlon", "hcpe", str(archive), "-o", str(output), "-j", str(jobs), "-q"]
                wall, used = timed(argv, set(cpus[-jobs:]))
                seconds[jobs] = min(seconds[jobs], wall)
                cpu[jobs] = min(cpu[jobs], used)
                written[jobs] = output.read_bytes()
                output.unlink()
        rows = len(written[1]) // 38
        for jobs in JOBS:
            assert written[jobs] == written[1], f"-j {jobs} wrote other rows than -j 1"
            print(f"-j {jobs} on {jobs} core{'s' if jobs > 1 else ''}: {seconds[jobs]:6.2f} s  "
                  f"{rows / seconds[jobs]:9.0f} rows/s  {seconds[1] / seconds[jobs]:5.2f}x -j 1  "
                  f"CPU {cpu[jobs]:5.2f} s, {1e6 * cpu[jobs] / rows:5.2f} us a row ({cpu[jobs] / cpu[1]:.2f}x -j 1)")
        print(f"{rows} rows, the same bytes for every -j; load average after {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()

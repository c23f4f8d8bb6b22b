"""tavlon hcpe over 50,000 CSA files on 4 local worker processes, against the same run through a
Dask cluster of 4 single-thread process workers on this machine (--scheduler), its workers sent
each file's bytes or reading the files themselves (--shared-paths).

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python:. python3 bench/cli_cluster.py [FOLDER [FILES]]

The files (default 50,000) are copies of the CSA fixtures (tests/data/records/csa), made once in
FOLDER (default /work/data/tavlon-bench/csa-50000) and kept there for the next run. Each command runs
as its own process, as a user runs it, best of three rounds that take every row in turn; the
cluster is started once, before the rounds, as a long-lived cluster would be. Every run must write
the same bytes. The machine's load average is printed before and after.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
SOURCES = sorted((ROOT / "tests" / "data" / "records" / "csa").glob("*.csa"))
ROUNDS = 3
WORKERS = 4

CLUSTER = f"""
import sys
import distributed

with distributed.LocalCluster(n_workers={WORKERS}, threads_per_worker=1, processes=True, host="127.0.0.1",
                              dashboard_address=None) as cluster:
    print(cluster.scheduler_address, flush=True)
    sys.stdin.read()
"""


def make_files(folder, count):
    """`count` CSA files in folders of 1,000, made unless the folder already holds them."""
    done = folder / ".complete"
    if done.exists() and done.read_text() == str(count):
        return
    shutil.rmtree(folder, ignore_errors=True)
    for number in range(count):
        source = SOURCES[number % len(SOURCES)]
        target = folder / f"{number // 1000:03d}" / f"{number:06d}-{source.name}"
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
    done.write_text(str(count))


def timed(argv):
    began = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - began


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path("/work/data/tavlon-bench/csa-50000")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50_000
    make_files(folder, count)
    output = folder.parent / "rows.hcpe"
    cluster = subprocess.Popen([sys.executable, "-c", CLUSTER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    try:
        address = cluster.stdout.readline().strip()
        command = [sys.executable, "-m", "tavlon", "hcpe", str(folder), "-o", str(output), "--quiet"]
        runs = {
            f"-j {WORKERS} (local processes)": [*command, "--jobs", str(WORKERS)],
            "cluster, bytes sent": [*command, "--scheduler", address],
            "cluster, --shared-paths": [*command, "--scheduler", address, "--shared-paths"],
        }
        print(f"{count} files, {os.cpu_count()} CPUs, cluster of {WORKERS} workers at {address}, "
              f"load average before {os.getloadavg()[0]:.1f}")
        seconds = dict.fromkeys(runs, float("inf"))
        expected = None
        for _ in range(ROUNDS):
            for name, argv in runs.items():
                seconds[name] = min(seconds[name], timed(argv))
                data = output.read_bytes()
                assert expected is None or data == expected, f"{name} wrote other rows"
                expected = data
        rows = len(expected) // 38
        local = seconds[next(iter(runs))]
        for name, best in seconds.items():
            print(f"{name:28s} {best:6.2f} s  {count / best:7.0f} files/s  {rows / best:8.0f} rows/s  "
                  f"{local / best:.2f}x the local run")
        print(f"load average after {os.getloadavg()[0]:.1f}")
    finally:
        cluster.stdin.close()
        cluster.wait(timeout=60)


if __name__ == "__main__":
    main()

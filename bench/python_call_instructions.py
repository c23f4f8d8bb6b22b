"""Instructions per call of the rows of python_calls.py, counted by callgrind.

Instruction counts do not depend on what else the machine runs, so they show where a row's
cost lies when timings are too noisy to tell. Each row runs in two processes under callgrind,
the same set-up and warm-up in both, then no call in one and N calls in the other; the
difference over N is the row's count, shown with its ratio to `(7).bit_length()` counted the
same way. N is 100,000 unless the row names fewer. Needs valgrind on the path (inside the dev
root: apt-get install valgrind). Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/python_call_instructions.py [ROW ...]
To compare two builds (say an older one in build-before and the current one in build):
    tools/devroot run python3 bench/python_call_instructions.py --compare build-before build [ROW ...]
"""

import os
import pathlib
import re
import subprocess
import sys
import timeit
from concurrent.futures import ThreadPoolExecutor

CALLS = 100_000


def rows():
    import python_calls

    return [("(7).bit_length()", "(7).bit_length()")] + python_calls.ROWS


def calls_of(row):
    return row[2] if len(row) > 2 else CALLS


def run_row(index, calls):
    """The statement of one row: its warm-up, then `calls` calls, in this process."""
    import python_calls

    row = rows()[index]
    timer = timeit.Timer(row[1], globals=python_calls.names())
    timer.timeit(min(10, calls_of(row)))
    timer.timeit(calls)


def instructions(build, index, calls):
    environment = dict(os.environ, PYTHONHASHSEED="0")
    if build is not None:
        environment["PYTHONPATH"] = str(pathlib.Path(build).resolve() / "python")
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable, __file__,
               "--run", str(index), str(calls)]
    output = subprocess.run(command, env=environment, capture_output=True, text=True, check=True).stderr
    return int(re.search(r"Collected : (\d+)", output).group(1))


def per_call(pool, build, indices):
    """Futures of each row's instructions per call."""
    table = rows()
    counts = {index: (pool.submit(instructions, build, index, 0),
                      pool.submit(instructions, build, index, calls_of(table[index]))) for index in indices}
    return {index: (lambda pair, n: lambda: (pair[1].result() - pair[0].result()) / n)(pair, calls_of(table[index]))
            for index, pair in counts.items()}


def main():
    arguments = sys.argv[1:]
    if arguments[:1] == ["--run"]:
        run_row(int(arguments[1]), int(arguments[2]))
        return
    builds = [None]
    if arguments[:1] == ["--compare"]:
        builds = arguments[1:3]
        arguments = arguments[3:]
        # The rows' names need a module; the first build's serves.
        sys.path.insert(0, str(pathlib.Path(builds[0]).resolve() / "python"))
    table = rows()
    indices = [0] + ([int(arg) for arg in arguments] or list(range(1, len(table))))
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        results = [per_call(pool, build, indices) for build in builds]
        counts = [{index: result[index]() for index in indices} for result in results]
    if len(builds) == 1:
        floor = counts[0][0]
        for index in indices:
            count = counts[0][index]
            print(f"{table[index][0]:<40} {count:>12.0f} instructions {count / floor:>7.2f}x")
        return
    print(f"{'instructions per call':<40}" + "".join(f"{build:>14}" for build in builds) + "    ratio")
    for index in indices:
        before, after = counts[0][index], counts[1][index]
        print(f"{table[index][0]:<40}{before:>14.0f}{after:>14.0f}   {after / before:.3f}x")


if __name__ == "__main__":
    main()

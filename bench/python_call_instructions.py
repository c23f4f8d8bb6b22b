"""Instructions per call of the rows of python_calls.py, counted by callgrind.

Instruction counts do not depend on what else the machine runs, so they show where a row's
cost lies when timings are too noisy to tell. Each row runs in its own process under callgrind
with 0 and with N calls; the difference over N is the row's count, shown with its ratio to
`(7).bit_length()` counted the same way. Needs valgrind on the path (inside the dev root:
apt-get install valgrind). Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/python_call_instructions.py [ROW ...]
"""

import os
import re
import subprocess
import sys
import timeit
from concurrent.futures import ThreadPoolExecutor

import python_calls

CALLS = 100_000
FLOOR = ("(7).bit_length()", "(7).bit_length()")
ROWS = [FLOOR] + python_calls.ROWS


def run_row(index, calls):
    """The statement of one row, called `calls` times in this process."""
    timer = timeit.Timer(ROWS[index][1], globals=python_calls.names())
    timer.timeit(10)
    timer.timeit(calls)


def instructions(index, calls):
    environment = dict(os.environ, PYTHONHASHSEED="0")
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable, __file__,
               "--run", str(index), str(calls)]
    output = subprocess.run(command, env=environment, capture_output=True, text=True, check=True).stderr
    return int(re.search(r"Collected : (\d+)", output).group(1))


def main():
    if sys.argv[1:2] == ["--run"]:
        run_row(int(sys.argv[2]), int(sys.argv[3]))
        return
    rows = [int(arg) for arg in sys.argv[1:]] or list(range(1, len(ROWS)))
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        start = pool.submit(instructions, 0, 0)
        counts = {index: pool.submit(instructions, index, CALLS) for index in [0] + rows}
        base = start.result()
        per_call = {index: (count.result() - base) / CALLS for index, count in counts.items()}
    floor = per_call[0]
    print(f"{FLOOR[0]:<32} {floor:>9.0f} instructions   1.00x")
    for index in rows:
        print(f"{ROWS[index][0]:<32} {per_call[index]:>9.0f} instructions {per_call[index] / floor:>6.2f}x")


if __name__ == "__main__":
    main()

"""Instructions per solve_mate_in_one call on the sets of bench/mate_in_one.cpp, by callgrind.

Each set runs in its own process under callgrind with 0 and with N rounds; the difference over
N rounds of the set is the count per call, which repeats exactly on a busy machine. Given two or
more build directories, it prints each build's counts and the last one's ratio to the first's:
    tools/devroot run python3 bench/mate_in_one_instructions.py build-before/build build [SET ...]
Needs valgrind on the path (it is in the dev root) and the bench program built in each build.
"""

import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Rounds per set: enough for the per-call count to settle, few enough for callgrind's pace.
SETS = {
    "fixtures-none": 20,
    "fixtures-mate": 200,
    "midgame": 20000,
    "random-none": 2,
    "random-mate": 40,
    "walk": 1,
}
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "records")


def instructions(build, name, rounds):
    """Instructions of a whole run and the set's size as the program prints it."""
    program = os.path.join(build, "bench", "mate_in_one")
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program, name, str(rounds), FIXTURES]
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    size = int(re.match(r"(\d+) positions", done.stdout).group(1))
    return int(re.search(r"Collected : (\d+)", done.stderr).group(1)), size, done.stdout.strip()


def per_call(build, name):
    rounds = SETS[name]
    with ThreadPoolExecutor(max_workers=2) as pool:
        empty = pool.submit(instructions, build, name, 0)
        full = pool.submit(instructions, build, name, rounds)
        (base, size, _), (total, _, summary) = empty.result(), full.result()
    return (total - base) / (rounds * size), summary


def main():
    builds = [arg for arg in sys.argv[1:] if arg not in SETS]
    names = [arg for arg in sys.argv[1:] if arg in SETS] or list(SETS)
    if not builds:
        sys.exit(__doc__)
    with ThreadPoolExecutor(max_workers=max(1, (os.cpu_count() or 2) // 2)) as pool:
        counts = {(build, name): pool.submit(per_call, build, name) for build in builds for name in names}
        header = "".join(f"{build:>22}" for build in builds)
        print(f"{'set':<16}{header}{'ratio':>8}  positions, mates")
        for name in names:
            results = [counts[build, name].result() for build in builds]
            row = "".join(f"{count:>22.1f}" for count, _ in results)
            ratio = results[-1][0] / results[0][0]
            summaries = {summary for _, summary in results}
            agreement = results[0][1] if len(summaries) == 1 else "DIFFER: " + " / ".join(sorted(summaries))
            print(f"{name:<16}{row}{ratio:>8.3f}  {agreement}")


if __name__ == "__main__":
    main()

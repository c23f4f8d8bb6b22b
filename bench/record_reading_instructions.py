"""Instructions per document of Record.from_kif_str, from_ki2_str and from_csa_str over the
fixture records, counted by callgrind.

Instruction counts repeat exactly on a busy machine, so they show a reader's cost where timings
(bench/record_formats.py) are too noisy to tell. The texts are every record of
tests/data/records in the format, decoded as the tests read them: .kif and .ki2 as cp932 (the
Windows form of Shift_JIS, which some of them need), .kifu, .ki2u and .csa as UTF-8. Reading a
file turns its line breaks into "\n"; the row KIF-CRLF ends the KIF texts' lines with "\r\n",
as a text decoded from a file's bytes keeps them. Each row runs in its own process under
callgrind, reading every text 0 and N times; the difference over N times the number of texts is
the row's count per document, Python call included. Needs valgrind on the path (the dev root has
it). Run from the repository:
    tools/devroot run env PYTHONPATH=build/python python3 bench/record_reading_instructions.py [ROW ...]

To compare two builds (say the unchanged code in build-before and the current one in build):
    tools/devroot run python3 bench/record_reading_instructions.py --compare build-before build
"""

import argparse
import os
import pathlib
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "tests" / "data" / "records"
READS = 20
# Row name, reader, and the fixture files with their encodings.
ROWS = {
    "KIF": ("from_kif_str", [("kif", "*.kif", "cp932"), ("kif", "*.kifu", "utf-8")]),
    "KIF-CRLF": ("from_kif_str", [("kif", "*.kif", "cp932"), ("kif", "*.kifu", "utf-8")]),
    "KI2": ("from_ki2_str", [("ki2", "*.ki2", "cp932"), ("ki2", "*.ki2u", "utf-8")]),
    "CSA": ("from_csa_str", [("csa", "*.csa", "utf-8")]),
}


def texts(row):
    found = []
    for folder, pattern, encoding in ROWS[row][1]:
        found += [path.read_text(encoding=encoding) for path in sorted((FIXTURES / folder).glob(pattern))]
    if row.endswith("-CRLF"):
        found = [text.replace("\n", "\r\n") for text in found]
    return found


def run_row(row, reads):
    """Reads every text of the row `reads` times in this process, after one warm-up read."""
    from _tavlon import Record

    read = getattr(Record, ROWS[row][0])
    documents = texts(row)
    for text in documents:
        read(text)
    for _ in range(reads):
        for text in documents:
            read(text)


def instructions(build, row, reads):
    environment = dict(os.environ, PYTHONHASHSEED="0")
    if build:
        environment["PYTHONPATH"] = str(pathlib.Path(build) / "python")
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable, __file__,
               "--run", row, str(reads)]
    output = subprocess.run(command, env=environment, capture_output=True, text=True, check=True).stderr
    return int(re.search(r"Collected : (\d+)", output).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", nargs=2, metavar=("ROW", "READS"))
    parser.add_argument("--compare", nargs=2, metavar="BUILD_DIR")
    parser.add_argument("rows", nargs="*", default=list(ROWS))
    arguments = parser.parse_args()
    if arguments.run:
        run_row(arguments.run[0], int(arguments.run[1]))
        return
    builds = arguments.compare or [None]
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        pending = {}
        for row in arguments.rows:
            for build in builds:
                empty = pool.submit(instructions, build, row, 0)
                full = pool.submit(instructions, build, row, READS)
                pending[row, build] = (full, empty, len(texts(row)))
        counts = {key: (full.result() - empty.result()) / (READS * documents)
                  for key, (full, empty, documents) in pending.items()}
    if not arguments.compare:
        for row in arguments.rows:
            name = f"Record.{ROWS[row][0]} ({row})"
            print(f"{name:<32} {len(texts(row)):>3} documents {counts[row, None]:>12,.0f} instructions per document")
        return
    print(f"{'instructions per document':<46}" + "".join(f"{build:>16}" for build in builds) + "   ratio")
    for row in arguments.rows:
        before, after = (counts[row, build] for build in builds)
        name = f"Record.{ROWS[row][0]} ({row}, {len(texts(row))} documents)"
        print(f"{name:<46}{before:>16,.0f}{after:>16,.0f}   {after / before:.3f}")


if __name__ == "__main__":
    main()

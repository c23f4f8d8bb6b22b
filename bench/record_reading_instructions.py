"""Instructions per document of Record.from_kif_str, from_ki2_str and from_csa_str over the
fixture records, and of the writers over the records read from them, counted by callgrind.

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
import gc
import os
import pathlib
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "tests" / "data" / "records"
READS = 20
KIF_FILES = [("kif", "*.kif", "cp932"), ("kif", "*.kifu", "utf-8")]
KI2_FILES = [("ki2", "*.ki2", "cp932"), ("ki2", "*.ki2u", "utf-8")]
CSA_FILES = [("csa", "*.csa", "utf-8")]
# Row name: the Record member, its fixture files with their encodings, and for a writer the
# reader that makes its records from them.
ROWS = {
    "KIF": ("from_kif_str", KIF_FILES, None),
    "KIF-CRLF": ("from_kif_str", KIF_FILES, None),
    "KI2": ("from_ki2_str", KI2_FILES, None),
    "CSA": ("from_csa_str", CSA_FILES, None),
    "to_kif": ("to_kif", KIF_FILES, "from_kif_str"),
    "to_ki2": ("to_ki2", KI2_FILES, "from_ki2_str"),
    "to_csa": ("to_csa", CSA_FILES, "from_csa_str"),
    "to_jkf": ("to_jkf", KIF_FILES, "from_kif_str"),
    "to_usi_position": ("to_usi_position", KIF_FILES, "from_kif_str"),
}
READERS = ["KIF", "KIF-CRLF", "KI2", "CSA"]


def texts(row):
    found = []
    for folder, pattern, encoding in ROWS[row][1]:
        found += [path.read_text(encoding=encoding) for path in sorted((FIXTURES / folder).glob(pattern))]
    if row.endswith("-CRLF"):
        found = [text.replace("\n", "\r\n") for text in found]
    return found


def run_row(row, reads):
    """Reads every text of the row, or writes every record, `reads` times in this process, after
    one warm-up round."""
    from _tavlon import Record

    # The collector would run at points that depend on every allocation before them, which
    # adds counts unrelated to the call measured.
    gc.disable()
    member, _, reader = ROWS[row]
    items = [getattr(Record, reader)(text) for text in texts(row)] if reader else texts(row)
    call = getattr(Record, member)
    for item in items:
        call(item)
    for _ in range(reads):
        for item in items:
            call(item)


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
    parser.add_argument("rows", nargs="*", default=READERS, help=f"rows among {', '.join(ROWS)}; readers by default")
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
            print(f"{name:<40} {len(texts(row)):>3} documents {counts[row, None]:>12,.0f} instructions per document")
        return
    print(f"{'instructions per document':<58}" + "".join(f"{build:>16}" for build in builds) + "   ratio")
    for row in arguments.rows:
        before, after = (counts[row, build] for build in builds)
        name = f"Record.{ROWS[row][0]} ({row}, {len(texts(row))} documents)"
        print(f"{name:<58}{before:>16,.0f}{after:>16,.0f}   {after / before:.3f}")


if __name__ == "__main__":
    main()

"""Records through their main roads, in records and plies per second, and the memory of
reading a long USI position command.

Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/records.py
"""

import random
import resource
import subprocess
import sys
import time

from _tavlon import Board, MoveEntry, Record, RecordEditor

LONG_PLIES = 20000
SHUFFLE = ["5i4h", "5a4b", "4h5i", "4b5a"]


def rate(name, records, plies, run):
    """Best of three timed runs of run(), which handles `records` records of `plies` plies each."""
    best = float("inf")
    for _ in range(3):
        began = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - began)
    print(f"{name:<44} {records / best:>10,.0f} records/s {records * plies / best:>14,.0f} plies/s")


def random_game(rng, plies):
    board = Board()
    line = []
    while len(line) < plies:
        moves = board.legal_moves()
        if not moves:
            board = Board()
            line = []
            continue
        move = rng.choice(moves)
        board.push_move(move)
        line.append(move.to_usi())
    return line


def walk_forward_and_back(record):
    editor = record.into_editor()
    while editor.go_forward():
        pass
    while editor.go_back():
        pass


def walk_every_node(record):
    """Depth-first over the whole tree with go_forward and go_back."""
    editor = record.into_editor()
    stack = [0]
    while stack:
        index = stack.pop()
        if index > 0:
            editor.go_back()
        if editor.go_forward(index):
            stack.append(index + 1)
            stack.append(0)


def with_variations(line, count, rng):
    editor = RecordEditor.from_record(Record.from_usi_position("position startpos moves " + " ".join(line)))
    main = editor.record().main_line_ids()
    for _ in range(count):
        editor.go_to(rng.choice([0] + main[:-1]))
        board = editor.position
        for _ in range(5):
            moves = board.legal_moves()
            if not moves:
                break
            move = rng.choice(moves)
            board.push_move(move)
            editor.append_move(MoveEntry(move))
    return editor.into_record()


def peak_memory_child():
    command = "position startpos moves " + " ".join(SHUFFLE[i % 4] for i in range(LONG_PLIES))
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    record = Record.from_usi_position(command)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    assert record.move_count == LONG_PLIES
    print(f"{(peak - before) * 1024 / LONG_PLIES:.0f}")


def main():
    rng = random.Random(300)
    line = random_game(rng, 300)
    command = "position startpos moves " + " ".join(line)
    record = Record.from_usi_position(command)
    evals = [rng.randint(-3000, 3000) for _ in line]
    times = [rng.randint(0, 60000) for _ in line]

    rate("USI moves -> record (from_usi_position)", 20, 300, lambda: [Record.from_usi_position(command) for _ in range(20)])
    rate("editor walk forward and back", 20, 600, lambda: [walk_forward_and_back(record) for _ in range(20)])
    rate("record -> USI position command", 20, 300, lambda: [record.to_usi_position() for _ in range(20)])
    rate("from_usi_main_line with evals and times", 20, 300,
         lambda: [Record.from_usi_main_line("startpos", line, "BLACK_WIN", times, evals) for _ in range(20)])
    annotated = Record.from_usi_main_line("startpos", line, "BLACK_WIN", times, evals)
    data = annotated.to_dict()
    rate("to_dict", 20, 300, lambda: [annotated.to_dict() for _ in range(20)])
    rate("from_dict", 20, 300, lambda: [Record.from_dict(data) for _ in range(20)])
    rate("to_dict + from_dict round trip", 20, 300, lambda: [Record.from_dict(annotated.to_dict()) for _ in range(20)])
    branched = with_variations(line, 50, rng)
    rate("editor walk of every node, 50 variations", 10, 300 + 50 * 5,
         lambda: [walk_every_node(branched) for _ in range(10)])

    child = subprocess.run([sys.executable, __file__, "--peak-memory"], capture_output=True, text=True, check=True)
    print(f"reading a {LONG_PLIES}-ply USI command: peak memory {child.stdout.strip()} bytes per ply")


if __name__ == "__main__":
    if sys.argv[1:] == ["--peak-memory"]:
        peak_memory_child()
    else:
        main()

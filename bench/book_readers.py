"""YaneuraOu DB and SBK book readers: opening, memory and lookups on generated books.

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python python3 bench/book_readers.py [entries] [states]

Generates a sorted YaneuraOu DB book (1,000,000 entries, about 100 MB, by default) and an SBK
book (200,000 states) in a temporary directory, then measures each reader in a fresh process so
that the peak memory it reports is the reader's own.
"""

import itertools
import os
import random
import subprocess
import sys
import tempfile
import time

# The SBK book is written with the tests' protocol-buffers writer.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python", "book"))
import sbk_writer  # noqa: E402

ENTRIES = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
STATES = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000


def peak_rss_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def yaneuraou_keys(count):
    """Distinct valid position keys: both kings placed, hands of every count."""
    row = lambda file, piece: (str(file) if file else "") + piece + (str(8 - file) if file != 8 else "")
    kings = [f"{row(a, 'k')}/9/9/9/9/9/9/9/{row(b, 'K')}" for a in range(9) for b in range(9)]
    hands = (f"{p}P{l}L{s}S{g}g{w}l{v}s{n}n" for p, l, s, g, w, v, n in
             itertools.product(range(1, 19), range(1, 4), range(1, 4), range(1, 5), range(1, 3), range(1, 3), range(1, 4)))
    keys = (f"{board} {side} {hand}" for hand in hands for board in kings for side in "bw")
    return sorted(itertools.islice(keys, count))


def write_yaneuraou(path, count, rng):
    with open(path, "w") as out:
        out.write("#YANEURAOU-DB2016 1.00\n")
        for key in yaneuraou_keys(count):
            out.write(f"sfen {key} {rng.randrange(1, 200)}\n")
            for _ in range(rng.randrange(1, 4)):
                out.write(f"7g7f 3c3d {rng.randrange(-500, 500)} {rng.randrange(30)} {rng.randrange(1000)}\n")


def write_sbk(path, count, rng):
    """A tree of states from the start position, each with its SFEN and up to three moves."""
    import _tavlon

    sfens = [_tavlon.Board().to_sfen()]
    children = [[]]
    frontier = 0
    while len(sfens) < count and frontier < len(sfens):
        board = _tavlon.Board(sfens[frontier])
        legal = board.legal_moves()
        for move in rng.sample(legal, min(3, len(legal))):
            if len(sfens) == count:
                break
            board.push_move(move)
            children[frontier].append((move.to_usi(), len(sfens)))
            sfens.append(board.to_sfen())
            children.append([])
            board.pop()
        frontier += 1
    with open(path, "wb") as out:
        out.write(sbk_writer.text(1, b"bench"))
        for index, sfen in enumerate(sfens):
            moves = [sbk_writer.move(usi, next_id=child, evaluation=rng.randrange(-300, 300), weight=1)
                     for usi, child in children[index]]
            out.write(sbk_writer.state(state_id=index, games=10, sfen=sfen, moves=moves))
    return sfens


def measure_yaneuraou(path):
    import _tavlon

    before = peak_rss_mb()
    start = time.perf_counter()
    book = _tavlon.YaneuraOuBook.open(path)
    opened = time.perf_counter() - start
    start = time.perf_counter()
    book.validate_full()
    validated = time.perf_counter() - start
    size = os.path.getsize(path) / 1e6
    print(f"yaneuraou: {size:.0f} MB; open {opened * 1e3:.1f} ms; validate_full {validated:.2f} s "
          f"({size / validated:.0f} MB/s); peak memory +{peak_rss_mb() - before:.1f} MB")
    rng = random.Random(2)
    keys = yaneuraou_keys(ENTRIES)
    queries = [rng.choice(keys) for _ in range(20_000)]
    start = time.perf_counter()
    found = sum(book.lookup_sfen(key) is not None for key in queries)
    seconds = time.perf_counter() - start
    print(f"yaneuraou binary search: {len(queries) / seconds:,.0f} lookups/s ({found} found)")
    start = time.perf_counter()
    for key in queries[:5]:
        book.lookup_sfen_by_scan(key)
    seconds = time.perf_counter() - start
    print(f"yaneuraou scan: {5 / seconds:,.2f} lookups/s")


def measure_sbk(path):
    import _tavlon

    before = peak_rss_mb()
    start = time.perf_counter()
    book = _tavlon.SbkBook.open(path)
    seconds = time.perf_counter() - start
    states = book.diagnostics().unresolved_next_states
    size = os.path.getsize(path) / 1e6
    grown = peak_rss_mb() - before
    print(f"sbk: {size:.1f} MB, {len(book)} positions; open {seconds:.2f} s ({STATES / seconds:,.0f} states/s); "
          f"peak memory +{grown:.1f} MB ({grown / size:.2f} x file size, goal within 2); unresolved {states}")
    start = time.perf_counter()
    for index in range(0, STATES, max(1, STATES // 10000)):
        book.lookup_state_index(index)
    seconds = time.perf_counter() - start
    print(f"sbk lookups by state index: {min(STATES, 10000) / seconds:,.0f}/s")


def main():
    if len(sys.argv) > 3:
        {"yaneuraou": measure_yaneuraou, "sbk": measure_sbk}[sys.argv[3]](sys.argv[4])
        return
    rng = random.Random(1)
    with tempfile.TemporaryDirectory() as directory:
        db = os.path.join(directory, "book.db")
        sbk = os.path.join(directory, "book.sbk")
        start = time.perf_counter()
        write_yaneuraou(db, ENTRIES, rng)
        write_sbk(sbk, STATES, rng)
        print(f"generated in {time.perf_counter() - start:.1f} s")
        for kind, path in [("yaneuraou", db), ("sbk", sbk)]:
            subprocess.run([sys.executable, __file__, str(ENTRIES), str(STATES), kind, path], check=True)


if __name__ == "__main__":
    main()

"""Reading and writing game records as CSA and JKF, in games/s and MB/s per format and direction.

Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/record_formats.py

Texts are the fixture files (tests/data/records) and a generated 300-ply CSA game with a time and
a comment on every move.
"""

import pathlib
import random
import time

from _tavlon import Board, Record

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "tests" / "data" / "records"


def best_time(run, rounds=3):
    best = float("inf")
    for _ in range(rounds):
        began = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - began)
    return best


def report(name, items, run, repeat, texts):
    """`run(item)` over every item, `repeat` times; games/s, and MB/s of the UTF-8 bytes of the
    texts read or written."""
    size = sum(len(text.encode("utf-8")) for text in texts)

    def all_texts():
        for _ in range(repeat):
            for item in items:
                run(item)

    elapsed = best_time(all_texts)
    games = len(items) * repeat
    print(f"{name:<34} {games / elapsed:>10,.0f} games/s {size * repeat / elapsed / 1e6:>8.2f} MB/s")


def generated_csa_game(plies=300, seed=300):
    """A random legal game of up to `plies` moves with a time and a comment on every move, as CSA."""
    rng = random.Random(seed)
    board = Board()
    moves = []
    for _ in range(plies):
        legal = board.legal_moves()
        if not legal:
            break
        move = rng.choice(legal).to_usi()
        board.push_usi(move)
        moves.append(move)
    text = Record.from_usi_position("startpos moves " + " ".join(moves)).to_csa()
    lines = []
    for line in text.splitlines():
        if line == "T0":
            lines.append(f"T{rng.randrange(120)}")
            lines.append("'*形勢は互角、次の一手に注目")
        else:
            lines.append(line)
    return "\n".join(lines) + "\n%TORYO\n"


def main():
    csa_texts = [p.read_text(encoding="utf-8") for p in sorted((FIXTURES / "csa").glob("*.csa"))]
    jkf_texts = [p.read_text(encoding="utf-8") for p in sorted(FIXTURES.rglob("*.json"))]
    long_game = generated_csa_game()
    long_record = Record.from_csa_str(long_game)
    long_jkf = long_record.to_jkf()

    csa_records = [Record.from_csa_str(text) for text in csa_texts]
    jkf_records = [Record.from_jkf_str(text) for text in jkf_texts]

    for name, texts, read, repeat in [
        ("CSA read, fixtures", csa_texts, Record.from_csa_str, 20),
        ("JKF read, fixtures", jkf_texts, Record.from_jkf_str, 10),
        ("CSA read, 300-ply game", [long_game], Record.from_csa_str, 50),
        ("JKF read, 300-ply game", [long_jkf], Record.from_jkf_str, 50),
    ]:
        report(name, texts, read, repeat, texts)
    for name, records, write, repeat in [
        ("CSA write, fixtures", csa_records, Record.to_csa, 20),
        ("JKF write, fixtures", jkf_records, Record.to_jkf, 10),
        ("CSA write, 300-ply game", [long_record], Record.to_csa, 50),
        ("JKF write, 300-ply game", [long_record], Record.to_jkf, 50),
    ]:
        report(name, records, write, repeat, [write(record) for record in records])


if __name__ == "__main__":
    main()

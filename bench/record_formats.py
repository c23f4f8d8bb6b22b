"""Reading and writing game records as CSA, JKF, KIF and KI2, in games/s and MB/s per format and
direction.

Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/record_formats.py

To compare two builds (say an older one in build-base and the current one in build), name their
directories: each round runs the rows once per build, alternately, in fresh processes, and the
best games/s of the rounds is kept per row and build, with the second build's ratio to the first:
    tools/devroot run python3 bench/record_formats.py --compare build-base build [--rounds 5]

Texts are the fixture files (tests/data/records), a generated 300-ply CSA game with a time and
a comment on every move, and for KIF and KI2 a generated 300-ply game with times, some comments and
20 variations of 10 plies. The peak memory of reading a 20,000-ply KIF is measured by
bench/kif_formats (a C++ program that counts heap bytes).
"""

import argparse
import os
import pathlib
import random
import re
import subprocess
import sys
import time

if "--compare" not in sys.argv:
    from _tavlon import Board, MoveEntry, Record, RecordEditor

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


def generated_game_with_variations(plies=300, variations=20, seed=300):
    """A random legal game with a time on every move, a comment on some, and `variations` lines
    of 10 plies branching at random plies."""
    rng = random.Random(seed)
    editor = RecordEditor("startpos")
    board = Board()
    nodes = [editor.current_node]

    def entry(usi):
        comment = "形勢は互角、次の一手に注目" if rng.random() < 0.2 else None
        return MoveEntry(usi, time_ms=1000 * rng.randrange(120), comment=comment)

    for _ in range(plies):
        legal = board.legal_moves()
        if not legal:
            break
        usi = rng.choice(legal).to_usi()
        board.push_usi(usi)
        nodes.append(editor.append_move(entry(usi)))
    for _ in range(variations):
        editor.go_to(rng.choice(nodes[:-1]))
        branch = Board(editor.position_sfen)
        for _ in range(10):
            legal = branch.legal_moves()
            if not legal:
                break
            usi = rng.choice(legal).to_usi()
            branch.push_usi(usi)
            editor.append_move(entry(usi))
    return editor.record()


def main():
    csa_texts = [p.read_text(encoding="utf-8") for p in sorted((FIXTURES / "csa").glob("*.csa"))]
    jkf_texts = [p.read_text(encoding="utf-8") for p in sorted(FIXTURES.rglob("*.json"))]
    long_game = generated_csa_game()
    long_record = Record.from_csa_str(long_game)
    long_jkf = long_record.to_jkf()

    kif_texts = [p.read_text(encoding="utf-8") for p in sorted(FIXTURES.rglob("*.kifu"))]
    ki2_texts = [p.read_text(encoding="utf-8") for p in sorted(FIXTURES.rglob("*.ki2u"))]
    kif_records = [Record.from_kif_str(text) for text in kif_texts]
    ki2_records = [Record.from_ki2_str(text) for text in ki2_texts]
    varied = generated_game_with_variations()
    varied_kif = varied.to_kif()
    varied_ki2 = varied.to_ki2()

    csa_records = [Record.from_csa_str(text) for text in csa_texts]
    jkf_records = [Record.from_jkf_str(text) for text in jkf_texts]

    for name, texts, read, repeat in [
        ("CSA read, fixtures", csa_texts, Record.from_csa_str, 20),
        ("JKF read, fixtures", jkf_texts, Record.from_jkf_str, 10),
        ("CSA read, 300-ply game", [long_game], Record.from_csa_str, 50),
        ("JKF read, 300-ply game", [long_jkf], Record.from_jkf_str, 50),
        ("KIF read, fixtures", kif_texts, Record.from_kif_str, 20),
        ("KI2 read, fixtures", ki2_texts, Record.from_ki2_str, 20),
        ("KIF read, 300 plies + 20 variations", [varied_kif], Record.from_kif_str, 50),
        ("KI2 read, 300 plies + 20 variations", [varied_ki2], Record.from_ki2_str, 50),
    ]:
        report(name, texts, read, repeat, texts)
    for name, records, write, repeat in [
        ("CSA write, fixtures", csa_records, Record.to_csa, 20),
        ("JKF write, fixtures", jkf_records, Record.to_jkf, 10),
        ("CSA write, 300-ply game", [long_record], Record.to_csa, 50),
        ("JKF write, 300-ply game", [long_record], Record.to_jkf, 50),
        ("KIF write, fixtures", kif_records, Record.to_kif, 20),
        ("KI2 write, fixtures", ki2_records, Record.to_ki2, 20),
        ("KIF write, 300 plies + 20 variations", [varied], Record.to_kif, 50),
        ("KI2 write, 300 plies + 20 variations", [varied], Record.to_ki2, 50),
    ]:
        report(name, records, write, repeat, [write(record) for record in records])


def compare(builds, rounds):
    """Runs this file once per build and round, alternately; prints the best games/s per row."""
    best = {}
    rows = []
    for _ in range(rounds):
        for build in builds:
            env = {**os.environ, "PYTHONPATH": str(pathlib.Path(build) / "python")}
            out = subprocess.run([sys.executable, __file__], env=env, capture_output=True, text=True, check=True).stdout
            for line in out.splitlines():
                found = re.match(r"(.*?)\s+([\d,]+) games/s", line)
                if not found:
                    continue
                name, rate = found.group(1), float(found.group(2).replace(",", ""))
                if name not in rows:
                    rows.append(name)
                best[name, build] = max(best.get((name, build), 0.0), rate)
    print(f"{'games/s, best of ' + str(rounds):<38}" + "".join(f"{build:>14}" for build in builds) + "   ratio")
    for name in rows:
        rates = [best[name, build] for build in builds]
        print(f"{name:<38}" + "".join(f"{rate:>14,.0f}" for rate in rates) + f"   {rates[1] / rates[0]:.2f}x")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--compare", nargs=2, metavar="BUILD_DIR")
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()
    if arguments.compare:
        compare(arguments.compare, arguments.rounds)
    else:
        main()

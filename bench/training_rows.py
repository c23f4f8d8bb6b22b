"""Training data through Python: label calls, PackedSfenValue rows of records, and the three formats.

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python python3 bench/training_rows.py

Label calls are timed against the interpreter's cheapest call, (7).bit_length(), in the same run.
Records come from random legal games written as pack data, so that every move carries an eval.
"""

import random
import struct
import time

import _tavlon as t

GAMES = 2000
PLIES = 120
ROUNDS = 3


def best_of(work):
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def pack_word(move):
    raw = move.value
    if raw & 0x4000:
        return (raw & 0x7F) | (80 + (raw >> 7 & 0x7F)) << 7
    return (raw & 0x3FFF) | (0x4000 if raw & 0x8000 else 0)


def random_games(rng):
    """Pack bytes of random legal games, and the moves of each for the sazpack games."""
    data = bytearray()
    lines = []
    for _ in range(GAMES):
        board = t.Board()
        line = []
        for _ in range(PLIES):
            moves = board.legal_moves()
            if not moves:
                break
            move = rng.choice(moves)
            line.append((move, [m for m in moves[:30]]))
            board.push_move(move)
        data += b"\x01" + b"".join(struct.pack("<Hh", pack_word(m), rng.randrange(-3000, 3000)) for m, _ in line)
        data += struct.pack("<HB", 0x0081, 0)
        lines.append(line)
    return bytes(data), lines


def main():
    rng = random.Random(1)
    move = t.Move.from_usi("7g7f")
    black = t.Color(0)
    calls = 200_000

    def loop(call):
        def run():
            for _ in range(calls):
                call()
        return run

    seven = 7
    base = best_of(loop(lambda: seven.bit_length()))
    for name, fn in (("move_label", t.move_label), ("compact_move_label", t.compact_move_label)):
        elapsed = best_of(loop(lambda: fn(move, black)))
        print(f"{name:20s} {calls / elapsed / 1e6:6.2f} M calls/s  {elapsed / base:.2f}x (7).bit_length() loop")
    print(f"{'(7).bit_length()':20s} {calls / base / 1e6:6.2f} M calls/s (each call made from a lambda, as above)")

    data, lines = random_games(rng)
    moves = sum(len(line) for line in lines)
    records = t.decode_pack(data)
    print(f"{GAMES} games, {moves} moves")

    def rate(label, elapsed, unit="moves"):
        print(f"{label:34s} {moves / elapsed / 1e6:6.2f} M {unit}/s")

    rate("to_psv (whole records)", best_of(lambda: [r.to_psv() for r in records]), "rows")
    packed = t.write_pack(records)
    rate("write_pack", best_of(lambda: t.write_pack(records)))
    rate("decode_pack", best_of(lambda: t.decode_pack(packed)))
    sbin = t.write_sbinpack(records)
    rate("write_sbinpack", best_of(lambda: t.write_sbinpack(records)))
    rate("decode_sbinpack", best_of(lambda: t.decode_sbinpack(sbin)))

    start = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
    games = [
        t.SazGame(start, 1, [t.SazMove(m, score_q=5, has_score_q=True,
                                       policy=[t.SazPolicyEntry(p, 1 + i) for i, p in enumerate(policy)])
                             for m, policy in line])
        for line in lines[:500]
    ]
    saz_moves = sum(len(line) for line in lines[:500])
    chunk = t.write_sazpack(games)
    for label, work in (("write_sazpack (30-entry policies)", lambda: t.write_sazpack(games)),
                        ("decode_sazpack", lambda: t.decode_sazpack(chunk))):
        print(f"{label:34s} {saz_moves / best_of(work) / 1e6:6.2f} M moves/s")
    # Each row is a list of 1496 floats, as the method returns it.
    few = games[:20]
    rows = sum(len(g.moves) for g in few)
    print(f"{'expand_policies (lists of 1496)':34s} {rows / best_of(lambda: [g.expand_policies() for g in few]):9.0f} rows/s")
    print(f"{'played_compact_labels':34s} {saz_moves / best_of(lambda: [g.played_compact_labels() for g in games]) / 1e6:6.2f} M moves/s")


if __name__ == "__main__":
    main()

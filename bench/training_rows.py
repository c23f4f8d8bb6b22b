"""Training data through Python: label calls, PackedSfenValue rows of records, and the three formats.

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python python3 bench/training_rows.py

Label calls are timed against the interpreter's cheapest call, (7).bit_length(), in the same run.
Records come from random legal games written as pack data, so that every move carries an eval.
Each row writer's out= forms are timed against each other: bytes returned, a uint8 view of a row,
a row of the module's dtype (rows[i]) and a one-row slice (rows[i:i+1]).
The whole road, text to rows, is timed as a user writes it first: read each CSA or KIF text, walk
`record.moves`, write one HuffmanCodedPosAndEval row in place and one label per position.
"""

import random
import struct
import time

import numpy

import _tavlon as t

GAMES = 2000
ROAD_GAMES = 1000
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


def road_texts(rng, games=ROAD_GAMES):
    """CSA and KIF texts of random legal games of 100 to 200 plies, resigned at the end."""
    csa, kif = [], []
    for _ in range(games):
        board = t.Board()
        usi = []
        for _ in range(rng.randrange(100, 201)):
            moves = board.legal_moves()
            if not moves:
                break
            move = rng.choice(moves)
            usi.append(move.to_usi())
            board.push_move(move)
        text = t.Record.from_usi_position("startpos moves " + " ".join(usi)).to_csa() + "%TORYO\n"
        record = t.Record.from_csa_str(text)
        csa.append(record.to_csa())
        kif.append(record.to_kif())
    return csa, kif


def road(read, texts, rows, labels):
    """The loop of a training pipeline; returns the number of positions written."""
    i = 0
    for text in texts:
        record = read(text)
        board = t.Board(record.init_position_sfen)
        for entry in record.moves:
            board.to_hcpe(best_move=entry.move, score=0, game_result=record.result, out=rows[i])
            labels[i] = t.move_label(entry.move, board.turn)
            board.push_move(entry.move)
            i += 1
    return i


def road_steps(read, texts, rows, labels):
    """The same loop cut into its steps, timed one game at a time: seconds per step over all games.
    to_hcpe is timed with push_move (each row needs the position before it) less push_move alone."""
    steps = dict.fromkeys(("read", "record.moves", "record.result", "to_hcpe", "move_label", "push_move"), 0.0)
    clock = time.perf_counter
    colors = (t.Color(0), t.Color(1))
    i = 0
    for text in texts:
        began = clock()
        record = read(text)
        steps["read"] += clock() - began
        began = clock()
        entries = record.moves
        steps["record.moves"] += clock() - began
        began = clock()
        for _ in entries:  # the loop reads it for every row
            result = record.result
        steps["record.result"] += clock() - began
        sfen = record.init_position_sfen
        moves = [entry.move for entry in entries]
        first = t.Board(sfen).turn.value
        turns = [colors[(first + ply) % 2] for ply in range(len(moves))]
        board = t.Board(sfen)
        began = clock()
        for move in moves:
            board.push_move(move)
        pushes = clock() - began
        board = t.Board(sfen)
        began = clock()
        for j, move in enumerate(moves, i):
            board.to_hcpe(best_move=move, score=0, game_result=result, out=rows[j])
            board.push_move(move)
        steps["to_hcpe"] += clock() - began - pushes
        steps["push_move"] += pushes
        began = clock()
        for j, (move, turn) in enumerate(zip(moves, turns), i):
            labels[j] = t.move_label(move, turn)
        steps["move_label"] += clock() - began
        i += len(moves)
    return steps


def out_forms():
    board = t.Board()
    for usi in ("7g7f", "3c3d", "2g2f", "8c8d"):
        board.push_usi(usi)
    move = t.Move.from_usi("2f2e")
    calls = 20_000
    writers = (
        ("to_hcpe", lambda out: board.to_hcpe(best_move=move, score=5, game_result=1, out=out),
         "HuffmanCodedPosAndEval"),
        ("to_psv", lambda out: board.to_psv(mv=move, score=5, game_result=1, out=out), "PackedSfenValue"),
        ("to_hcp", lambda out: board.to_hcp(out=out), "HuffmanCodedPos"),
        ("to_packed_sfen", lambda out: board.to_packed_sfen(out=out), "PackedSfen"),
    )
    for name, write, dtype in writers:
        rows = numpy.zeros(10, getattr(t.dtype, dtype))
        forms = {"bytes": None, "uint8 view": rows[3:4].view(numpy.uint8), "rows[3]": rows[3], "rows[3:4]": rows[3:4]}
        best = dict.fromkeys(forms, float("inf"))
        for _ in range(10):  # the forms alternate, so that a busy moment hits them alike
            for form, out in forms.items():
                began = time.perf_counter()
                for _ in range(calls):
                    write(out)
                best[form] = min(best[form], (time.perf_counter() - began) / calls * 1e9)
        ratios = "; ".join(
            f"{form} {best[form] / best['uint8 view']:.2f}x the view, {best[form] / best['bytes']:.2f}x bytes"
            for form in ("rows[3]", "rows[3:4]"))
        print(f"{name:15s} " + "  ".join(f"{form} {ns:.0f} ns" for form, ns in best.items()) + f"  | {ratios}")


def whole_road(rng):
    csa, kif = road_texts(rng)
    positions = sum(len(t.Record.from_csa_str(text).moves) for text in csa)
    rows = numpy.zeros(positions, t.dtype.HuffmanCodedPosAndEval)
    labels = numpy.zeros(positions, numpy.int16)
    seven = 7

    def floor():
        for _ in range(positions):
            seven.bit_length()

    floor_ns = best_of(floor) / positions * 1e9
    print(f"{ROAD_GAMES} games, {positions} positions; (7).bit_length() floor {floor_ns:.1f} ns per position")
    for name, read, texts in (("CSA", t.Record.from_csa_str, csa), ("KIF", t.Record.from_kif_str, kif)):
        assert road(read, texts, rows, labels) == positions
        per = best_of(lambda: road(read, texts, rows, labels)) / positions * 1e9
        steps = {}
        for _ in range(ROUNDS):
            for step, seconds in road_steps(read, texts, rows, labels).items():
                steps[step] = min(steps.get(step, float("inf")), seconds)
        # What the loop costs beyond its steps: its own bytecode, entry.move, board.turn, labels[i] =.
        steps["the loop itself"] = max(per * positions / 1e9 - sum(steps.values()), 0.0)
        total = sum(steps.values())
        shares = "  ".join(f"{step} {seconds / positions * 1e9:.0f} ns ({seconds / total:.0%})"
                           for step, seconds in steps.items())
        print(f"road {name}: {per / 1000:.2f} us per position, {per / floor_ns:.0f}x the floor")
        print(f"  steps: {shares}")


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

    out_forms()
    whole_road(rng)


if __name__ == "__main__":
    main()

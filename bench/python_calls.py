"""Cost of the Python surface per call, against the interpreter's cheapest call.

Every row is timed in this one process and shown in ns per call and as a ratio to
`(7).bit_length()` timed the same way (both include the loop). Each figure is the best of
many short repeats. Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/python_calls.py
"""

import timeit

import numpy

from _tavlon import Board, Move

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
MIDGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"
# Many short repeats: on a busy machine the best of them is still a run nobody interrupted.
REPEATS = 60
TARGET_SECONDS = 0.002


def names():
    start = Board()
    midgame = Board(MIDGAME)
    return {
        "Board": Board,
        "Move": Move,
        "numpy": numpy,
        "start": start,
        "midgame": midgame,
        "square": start.king_square(start.turn),
        "move": Move.from_usi("7g7f"),
        "out": numpy.empty(32, numpy.uint8),
        "hcp": start.to_hcp(),
    }


# (label, statement); a row of several statements reports each of them.
ROWS = [
    ("Board.is_in_check()", "start.is_in_check()"),
    ("Board.zobrist_hash()", "start.zobrist_hash()"),
    ("Board.turn", "start.turn"),
    ("Board.game_ply", "start.game_ply"),
    ("Board.piece_on(square)", "start.piece_on(square)"),
    ("Move.from_usi(text)", "Move.from_usi('7g7f')"),
    ("Move.to_usi()", "move.to_usi()"),
    ("push_move(m) + pop()", "start.push_move(move); start.pop()"),
    ("push_usi(text) + pop()", "start.push_usi('7g7f'); start.pop()"),
    ("legal_moves(), start (30)", "start.legal_moves()"),
    ("legal_moves(), midgame (207)", "midgame.legal_moves()"),
    ("solve_mate_in_one(), midgame", "midgame.solve_mate_in_one()"),
    ("to_hcp()", "start.to_hcp()"),
    ("to_hcp(out=uint8[32])", "start.to_hcp(out=out)"),
    ("set_hcp(bytes)", "start.set_hcp(hcp)"),
]


def ns_per_call(statement, namespace):
    timer = timeit.Timer(statement, globals=namespace)
    number, _ = timer.autorange()
    number = max(1, int(number * TARGET_SECONDS / 0.2))
    return min(timer.repeat(repeat=REPEATS, number=number)) / number * 1e9


def main():
    namespace = names()
    floor = ns_per_call("(7).bit_length()", namespace)
    print(f"{'(7).bit_length()':<32} {floor:>9.1f} ns   1.00x")
    for label, statement in ROWS:
        cost = ns_per_call(statement, namespace)
        print(f"{label:<32} {cost:>9.1f} ns {cost / floor:>6.2f}x")


if __name__ == "__main__":
    main()

"""Cost of the Python surface per call, against the interpreter's cheapest call.

Every row is timed in this one process and shown in ns per call and as a ratio to
`(7).bit_length()` timed the same way (both include the loop). Each figure is the best of
many short repeats. Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/python_calls.py
The same rows counted in instructions: bench/python_call_instructions.py.
"""

import functools
import pathlib
import random
import timeit

import numpy

import training_rows
from _tavlon import Board, Move, Record, dtype, move_label
from board_main_road import perft

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
MIDGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"
FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "tests" / "data" / "records"
ROAD_GAMES = 20
# Many short repeats: on a busy machine the best of them is still a run nobody interrupted.
REPEATS = 60
TARGET_SECONDS = 0.002


def push_pop_all(board, moves):
    """Every move made and taken back."""
    push, pop = board.push_move, board.pop
    for move in moves:
        push(move)
        pop()


@functools.cache
def csa_fixtures():
    return [path.read_text(encoding="utf-8") for path in sorted((FIXTURES / "csa").glob("*.csa"))]


@functools.cache
def road_texts():
    """CSA and KIF texts of ROAD_GAMES seeded random games."""
    return training_rows.road_texts(random.Random(1), ROAD_GAMES)


@functools.cache
def road_rows():
    positions = sum(len(Record.from_csa_str(text).moves) for text in road_texts()[0])
    return numpy.zeros(positions, dtype.HuffmanCodedPosAndEval), numpy.zeros(positions, numpy.int16)


def road(kind):
    """The training road of bench/training_rows.py over the road texts: read each text, walk its
    moves, write a HuffmanCodedPosAndEval row and a label per position."""
    read, texts = (Record.from_csa_str, road_texts()[0]) if kind == "csa" else (Record.from_kif_str, road_texts()[1])
    rows, labels = road_rows()
    i = 0
    for text in texts:
        record = read(text)
        board = Board(record.init_position_sfen)
        for entry in record.moves:
            board.to_hcpe(best_move=entry.move, score=0, game_result=record.result, out=rows[i])
            labels[i] = move_label(entry.move, board.turn)
            board.push_move(entry.move)
            i += 1
    return i


def names():
    start = Board()
    midgame = Board(MIDGAME)
    return {
        "Board": Board,
        "Move": Move,
        "Record": Record,
        "numpy": numpy,
        "start": start,
        "midgame": midgame,
        "square": start.king_square(start.turn),
        "move": Move.from_usi("7g7f"),
        "out": numpy.empty(32, numpy.uint8),
        "hcp": start.to_hcp(),
        "MIDGAME": MIDGAME,
        "scratch": Board(),
        "start_moves": start.legal_moves(),
        "midgame_moves": midgame.legal_moves(),
        "perft": perft,
        "push_pop_all": push_pop_all,
        "csa_fixtures": csa_fixtures,
        "road": road,
    }


# (label, statement) or (label, statement, calls): a row that costs much gives the number of
# calls its instruction count takes (bench/python_call_instructions.py), 100,000 otherwise.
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
    ("push_move + pop, start, 30 pairs", "push_pop_all(start, start_moves)", 5_000),
    ("push_move + pop, midgame, 207 pairs", "push_pop_all(midgame, midgame_moves)", 1_000),
    ("Board(sfen), midgame", "Board(MIDGAME)"),
    ("set_sfen(sfen), midgame", "scratch.set_sfen(MIDGAME)"),
    ("perft 3 via Python, start", "perft(start, 3)", 10),
    ("perft 2 via Python, midgame", "perft(midgame, 2)", 10),
    ("from_csa_str, 11 fixtures", "[Record.from_csa_str(text) for text in csa_fixtures()]", 100),
    ("training road, CSA, 20 games", "road('csa')", 5),
    ("training road, KIF, 20 games", "road('kif')", 5),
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
    for label, statement, *_ in ROWS:
        cost = ns_per_call(statement, namespace)
        print(f"{label:<32} {cost:>9.1f} ns {cost / floor:>6.2f}x")


if __name__ == "__main__":
    main()

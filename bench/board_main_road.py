"""The main road of a Python program through Board, in operations per second.

Run from the repository with the built module on the path:
    tools/devroot run env PYTHONPATH=build/python python3 bench/board_main_road.py
"""

import time

from _tavlon import Board

MIDGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"
START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"


def rate(name, operations, run, unit="ops"):
    """Best of three timed runs of run(), which performs `operations` operations."""
    best = float("inf")
    for _ in range(3):
        began = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - began)
    print(f"{name:<34} {operations / best:>14,.0f} {unit}/s")


def repeat(call, argument, count):
    def run():
        for _ in range(count):
            call(argument)
    return run


def push_pop(push, pop, moves, rounds):
    """Each move made and taken back, `rounds` times over."""
    def run():
        for _ in range(rounds):
            for move in moves:
                push(move)
                pop()
    return run


def perft(board, depth):
    moves = board.legal_moves()
    if depth == 1:
        return len(moves)
    total = 0
    push, pop = board.push_move, board.pop
    for move in moves:
        push(move)
        total += perft(board, depth - 1)
        pop()
    return total


def main():
    start = Board()
    midgame = Board(MIDGAME)
    rate("legal_moves (start, 30)", 100_000, repeat(Board.legal_moves, start, 100_000), "lists")
    rate("legal_moves (midgame, 207)", 20_000, repeat(Board.legal_moves, midgame, 20_000), "lists")
    rate("legal_moves_full (midgame, 207)", 20_000, repeat(Board.legal_moves_full, midgame, 20_000), "lists")
    start_moves = start.legal_moves()
    midgame_moves = midgame.legal_moves()
    rate("push_move + pop (start)", 30 * 5_000, push_pop(start.push_move, start.pop, start_moves, 5_000), "pairs")
    rate("push_move + pop (midgame)", 207 * 1_000, push_pop(midgame.push_move, midgame.pop, midgame_moves, 1_000),
         "pairs")
    texts = [move.to_usi() for move in midgame_moves]
    rate("push_usi + pop (midgame)", 207 * 1_000, push_pop(midgame.push_usi, midgame.pop, texts, 1_000), "pairs")
    rate("Board(sfen)", 100_000, repeat(Board, MIDGAME, 100_000), "boards")
    rate("set_sfen", 100_000, repeat(Board().set_sfen, MIDGAME, 100_000), "sets")
    rate("to_sfen (midgame)", 100_000, repeat(Board.to_sfen, midgame, 100_000), "texts")
    for name, sfen, depth in (("perft 4 (start)", START, 4), ("perft 3 (midgame)", MIDGAME, 3)):
        board = Board(sfen)
        began = time.perf_counter()
        nodes = perft(board, depth)
        took = time.perf_counter() - began
        print(f"{name:<34} {nodes / took:>14,.0f} leaves/s  ({nodes} leaves in {took:.3f} s)")


if __name__ == "__main__":
    main()

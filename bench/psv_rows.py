"""Rows per second of Board.to_psv writing PackedSfenValue rows into a preallocated numpy array.

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python python3 bench/psv_rows.py
"""

import time

import numpy

import _tavlon

DEPTH = 3
ROUNDS = 3


def boards_to_depth(depth):
    """Copies of every position of the perft tree from the start position."""
    boards = []

    def walk(board, left):
        boards.append(board.copy())
        if left == 0:
            return
        for move in board.legal_moves():
            board.push_move(move)
            walk(board, left - 1)
            board.pop()

    walk(_tavlon.Board(), depth)
    return boards


def rows_per_second(name, boards, write):
    rows = numpy.zeros(len(boards), _tavlon.dtype.PackedSfenValue)
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.perf_counter()
        write(boards, rows)
        best = min(best, time.perf_counter() - start)
    print(f"{name:<44} {len(boards) / best:>12,.0f} rows/s")
    return rows


def into_scalar_rows(boards, rows):
    for i, board in enumerate(boards):
        board.to_psv(score=i & 0x7FFF, game_result=1, out=rows[i])


def into_one_row_slices(boards, rows):
    for i, board in enumerate(boards):
        board.to_psv(score=i & 0x7FFF, game_result=1, out=rows[i : i + 1])


def into_byte_rows(boards, rows):
    raw = rows.view(numpy.uint8).reshape(len(rows), 40)
    for i, board in enumerate(boards):
        board.to_psv(score=i & 0x7FFF, game_result=1, out=raw[i])


def as_bytes_then_copied(boards, rows):
    data = b"".join(board.to_psv(score=i & 0x7FFF, game_result=1) for i, board in enumerate(boards))
    rows[:] = numpy.frombuffer(data, _tavlon.dtype.PackedSfenValue)


def main():
    boards = boards_to_depth(DEPTH)
    print(f"{len(boards)} boards (perft tree to depth {DEPTH}), best of {ROUNDS}")
    reference = rows_per_second("out=rows[i] (structured scalar)", boards, into_scalar_rows)
    for name, write in [
        ("out=rows[i:i+1] (one-row slice)", into_one_row_slices),
        ("out=uint8 view of row i (40 bytes)", into_byte_rows),
        ("bytes, joined, one copy into the array", as_bytes_then_copied),
    ]:
        assert (rows_per_second(name, boards, write) == reference).all()


if __name__ == "__main__":
    main()

"""A first look at tavlon: a board, moves in the forms a caller holds, rule answers and packed rows."""

import _tavlon
from _tavlon import Board, Move

board = Board()
print(board.to_sfen())
print("legal moves:", len(board.legal_moves()))

# USI text in, a 32-bit move (with the piece after the move) out.
for usi in "7g7f 3c3d 8h2b+".split():
    print(usi, "->", repr(board.push_usi(usi)))
print("in check:", board.is_in_check(), "| last move:", board.last_move())

# A malformed or illegal move is refused and leaves the board as it was.
try:
    board.push_usi("7g7f")
except ValueError as error:
    print("refused:", error)

# The same move in other notations, read on the board before it is played.
reply = Move.from_usi("3a2b")
print("KI2:", reply.to_ki2(board), "| CSA:", board.move32_from_move(reply).to_csa())

# Undo, then a mate in one and the packed forms training pipelines store.
board.pop()
print("after pop:", board.to_sfen())
puzzle = Board("4k4/9/4P4/9/9/9/9/9/4K4 b G 1")
print("mate in one:", puzzle.solve_mate_in_one())
print("packed position:", puzzle.to_packed_sfen().hex())

# Any move-like value converts to a 16-bit Move; the policy label space has fixed sizes.
print(_tavlon.to_move(60 << 7 | 59), _tavlon.MOVE_LABEL_COUNT, _tavlon.COMPACT_MOVE_LABEL_COUNT)

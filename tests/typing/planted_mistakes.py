"""Mistakes a type checker can see in code that uses tavlon.

mypy --strict must report each line marked `# mistake [code]` with that error code, and no other
line (tests/python/package/test_package_typing.py runs it).
"""

import numpy

import tavlon
import tavlon.usi
from tavlon import Board, BookKey, Color, GameResult, Move, Piece, PieceType, Square

board = Board()
move32 = board.push_usi("7g7f")
move = Move.from_usi("3c3d")

# The value classes raise TypeError when compared with another of them. (Compared with None, a
# str or, for MoveType and BookKey, an int, they raise too, but those operands' own __eq__ takes
# any object, so a type checker lets such comparisons pass.)
move32 == move  # mistake [operator]
move != move32  # mistake [operator]
move == tavlon.AperyMove(0)  # mistake [operator]
tavlon.AperyMove32(0) == move32  # mistake [operator]
Color.BLACK == PieceType.NO_PIECE_TYPE  # mistake [operator]
Square(0) == Piece(0)  # mistake [operator]
# An hcpe row has no result without one: the call raises ValueError.
board.to_hcpe()  # mistake [call-overload]
board.to_hcpe(move, 100)  # mistake [call-overload]
board.to_hcpe(best_move=move, score=100, out=bytearray(38))  # mistake [call-overload]
# Written into `out`, the row is not returned.
array = numpy.zeros(1, tavlon.dtype.HuffmanCodedPosAndEval)
row: bytes = board.to_hcpe(game_result=GameResult.BLACK_WIN, out=array)  # mistake [assignment]
# Keys of a book are BookKey objects, not ints.
tavlon.MemoryBook().get(board.zobrist_hash())  # mistake [arg-type]
key: BookKey = tavlon.book_key_after(board, move32)  # mistake [arg-type]
# to_move reads no text.
tavlon.to_move("7g7f")  # mistake [arg-type]
# A board's members take the class they name, never another encoding or a bare int.
board.push_move(move32)  # mistake [arg-type]
board.piece_on(0)  # mistake [arg-type]
# An engine is started by Engine.open, never by calling its class (which raises TypeError).
tavlon.usi.Engine("engine")  # mistake [call-arg]
tavlon.usi.AsyncEngine(["engine", "--threads", "1"])  # mistake [call-arg]

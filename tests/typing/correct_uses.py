"""The correct forms of the uses in planted_mistakes.py: mypy --strict reports nothing here."""

import numpy

import tavlon
from tavlon import Board, BookKey, Color, GameResult, Move, Move32, MoveType, Piece, PieceType, Square

board = Board()
move32 = board.push_usi("7g7f")
move = Move.from_usi("3c3d")

same_move: bool = move32.to_move() == move
differs: bool = move != move32.to_move()
by_value: bool = move == 7 and move32 != 0 and Move32(5) == numpy.int64(5)
apery: bool = move.to_apery() == tavlon.AperyMove(0) and tavlon.AperyMove32(0) == 0
black: bool = Color.BLACK == 0 and PieceType.NO_PIECE_TYPE == 0
square: bool = Square(0) == Square.from_usi("1a") and Piece(0) == 0
result: bool = GameResult.BLACK_WIN == GameResult.from_str("BLACK_WIN") and GameResult.BLACK_WIN == 0
drop: bool = MoveType.DROP == move.move_type
keys: bool = tavlon.book_key_from_position(board) == tavlon.book_key_after(board, move)
legal: bool = move32 in board.legal_moves_full() and move in board.legal_moves()
rows: list[bytes] = [
    board.to_hcpe(game_result=GameResult.BLACK_WIN),
    board.to_hcpe(move, 100, "draw"),
    board.to_hcpe(best_move=move32, score=-5, game_result=2),
    board.to_psv(),
    board.to_hcp(),
]
array = numpy.zeros(1, tavlon.dtype.HuffmanCodedPosAndEval)
board.to_hcpe(game_result=GameResult.WHITE_WIN, out=array)
board.to_hcpe(None, 0, 0, array[0])
board.to_psv(out=bytearray(40))
board.to_psv(move, 0, None, None, bytearray(40))
entry = tavlon.MemoryBook().get(tavlon.book_key_from_position(board))
key: BookKey = tavlon.book_key_after(board, move)
converted: Move = tavlon.to_move(move32)
parsed: Move = Move.from_usi("7g7f")
board.push_move32(board.move32_from_move(move))
piece: Piece = board.piece_on(Square(0))

"""The entering-king declaration as engine matches judge it: the 27-point rule."""

from _tavlon import Board, Color, PieceType

# Rooks and bishops, promoted or not, count five points; every other piece one.
_BIG = (PieceType.BISHOP, PieceType.ROOK)


def declaration_holds(board: Board) -> bool:
    """Whether the side to move may declare a win: its king in the opponent's camp (the three
    far ranks) and not in check, at least ten of its other pieces there, and with those pieces
    and its hand at least 28 points for Black, 27 for White.

    `Board.can_declare_win` answers for the board's own impasse rule, which boards of this
    library never have set, so the match judges declarations by the rule engines play to."""
    side = board.turn
    camp = range(0, 3) if side == Color.BLACK else range(6, 9)
    if board.is_in_check() or board.king_square(side).rank not in camp:
        return False
    pieces = [piece for square, piece in board.iter_pieces()
              if piece.color == side and square.rank in camp and piece.piece_type != PieceType.KING]
    if len(pieces) < 10:
        return False
    points = sum(5 if piece.base_piece_type() in _BIG else 1 for piece in pieces)
    hand = board.hand_counts(side)
    points += 5 * (hand["B"] + hand["R"]) + hand["P"] + hand["L"] + hand["N"] + hand["S"] + hand["G"]
    return points >= (28 if side == Color.BLACK else 27)

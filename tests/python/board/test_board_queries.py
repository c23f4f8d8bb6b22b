import pytest

from _tavlon import Bitboard, Board, Color, Hand, Piece, PieceType, Square
from board_helpers import BLACK, START, WHITE, play, sq


def squares(bitboard):
    return {str(Square.from_index(i)) for i in range(81) if bitboard.test(Square.from_index(i))}


def test_start_position_sets():
    board = Board()
    assert board.pieces().count() == 40
    assert board.empties().count() == 41
    assert (board.pieces().packed | board.empties().packed) == Bitboard.ALL.packed
    assert squares(board.golds()) == {"4a", "6a", "4i", "6i"}
    assert squares(board.bishop_horse()) == {"2b", "8h"}
    assert squares(board.rook_dragon()) == {"8b", "2h"}
    white = squares(board.pieces_by_color(WHITE))
    assert white == {f"{f}{r}" for f in range(1, 10) for r in "ac"} | {"2b", "8b"}
    assert squares(board.pieces_for(PieceType.KNIGHT, BLACK)) == {"2i", "8i"}
    assert board.king_square(BLACK) == sq("5i") and board.king_square(WHITE) == sq("5a")


def test_hands_are_copies_with_counts_in_kind_order():
    board = Board("4k4/9/9/9/9/9/9/4p4/4K4 b RB2G3S4N2L17P 1")
    counts = board.hand_counts(BLACK)
    assert list(counts.items()) == [("P", 17), ("L", 2), ("N", 4), ("S", 3), ("B", 1), ("R", 1), ("G", 2)]
    assert board.hand_counts(WHITE) == dict.fromkeys("PLNSBRG", 0)
    hand = board.hand(BLACK)
    assert type(hand) is Hand and hand.count(PieceType.PAWN) == 17
    board.push_usi("5i5h")  # takes the pawn
    assert hand.count(PieceType.PAWN) == 17
    assert board.hand(BLACK).count(PieceType.PAWN) == 18
    hand.add(PieceType.GOLD, 1)
    assert board.hand_counts(BLACK)["G"] == 2


def test_iter_pieces_in_square_order():
    pieces = Board().iter_pieces()
    assert len(pieces) == 40
    assert pieces[0] == (sq("1a"), Piece.from_usi("l"))
    assert [square.value for square, _ in pieces] == sorted(square.value for square, _ in pieces)
    assert all(type(s) is Square and type(p) is Piece for s, p in pieces)
    assert Board("9/9/9/9/9/9/9/9/9 b - 1").iter_pieces() == []


def test_square_none_is_answered_without_error():
    board = Board()
    none = Square.NONE
    assert board.piece_on(none) == Piece(0)
    assert board.is_square_empty(none) is True
    assert board.attackers_to(none, board.pieces()).is_empty()
    assert board.attackers_to_color(BLACK, none, Bitboard()).is_empty()
    assert board.attackers_to_color_current(WHITE, none).is_empty()
    assert board.is_attacked_by(none, BLACK) is False


def test_piece_on_and_empty():
    board = Board()
    assert board.piece_on(sq("5i")) == Piece.from_usi("K")
    assert board.is_square_empty(sq("5e")) and not board.is_square_empty(sq("5a"))


def test_attacks_by_includes_occupied_squares():
    board = Board()
    assert squares(board.attacks_by(BLACK, PieceType.ROOK)) == {"1h", "3h", "4h", "5h", "6h", "7h", "8h", "2g", "2i"}
    assert squares(board.attacks_by(WHITE, PieceType.PAWN)) == {f"{f}d" for f in range(1, 10)}
    for kind in (PieceType.NO_PIECE_TYPE, PieceType.GOLD_LIKE):
        assert board.pieces_by_type(kind).is_empty()
        assert board.attacks_by(BLACK, kind).is_empty()


def test_attackers_follow_the_given_occupancy():
    # A rook behind a lance on file 5: with the lance left out of the occupancy the rook reaches 5a.
    board = Board("4k4/9/9/9/9/9/4L4/4R4/4K4 b - 1")
    target = sq("5a")
    assert squares(board.attackers_to_color_current(BLACK, target)) == {"5g"}
    assert squares(board.attackers_to_color(BLACK, target, Bitboard())) == {"5g", "5h"}
    assert squares(board.attackers_to(target, Bitboard())) == {"5g", "5h"}
    assert board.is_attacked_by(target, BLACK) and not board.is_attacked_by(sq("4i"), WHITE)
    # An occupied square of the occupancy stops a line even where no piece stands.
    assert board.attackers_to_color(BLACK, target, Bitboard.from_square(sq("5c"))).is_empty()


def test_check_and_kings():
    assert not Board().is_in_check()
    assert Board("4r4/9/9/9/9/9/9/9/4K4 b - 1").is_in_check()
    no_kings = Board("9/9/9/9/9/9/9/9/9 b - 1")
    assert no_kings.king_square(BLACK) == Square.NONE and no_kings.king_square(WHITE) == Square.NONE
    assert not no_kings.is_in_check()


def test_zobrist_hash():
    first = play(None, "7g7f 3c3d 2g2f")
    second = play(None, "2g2f 3c3d 7g7f")
    assert first.zobrist_hash() == second.zobrist_hash() >= 0
    assert Board(START).zobrist_hash() != Board(START.replace(" b ", " w ")).zobrist_hash()
    assert all(0 <= play(None, m).zobrist_hash() < 2**64 for m in ("7g7f", "2g2f", "5i5h"))


@pytest.mark.parametrize(
    ("call", "name", "expected"),
    [
        (lambda b: b.piece_on(40), "square", "Square"),
        (lambda b: b.is_square_empty(Color.BLACK), "square", "Square"),
        (lambda b: b.hand(0), "color", "Color"),
        (lambda b: b.king_square(Square.NONE), "color", "Color"),
        (lambda b: b.pieces_by_type(1), "piece_type", "PieceType"),
        (lambda b: b.pieces_for(PieceType.PAWN, 1), "color", "Color"),
        (lambda b: b.attackers_to(Square.NONE, 0), "occupied", "Bitboard"),
        (lambda b: b.attackers_to_color(Color.BLACK, 3, Bitboard()), "square", "Square"),
        (lambda b: b.is_attacked_by(Square.NONE, 0), "by_color", "Color"),
        (lambda b: b.attacks_by(Color.BLACK, None), "piece_type", "PieceType"),
    ],
)
def test_queries_refuse_plain_ints(call, name, expected):
    with pytest.raises(TypeError) as error:
        call(Board())
    assert str(error.value).startswith(f"argument '{name}': ")
    assert str(error.value).endswith(f" object cannot be cast as '{expected}'")

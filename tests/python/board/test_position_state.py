import copy

import numpy
import pytest

from _tavlon import Board, Color, Hand, Piece, PieceType, PositionState, Square
from board_helpers import MIDGAME, START


def test_empty_state():
    for state in (PositionState(), PositionState(None), PositionState(sfen=None)):
        assert state.board == [Piece(0)] * 81
        assert state.side_to_move == Color.BLACK
        assert state.ply == 1
        assert state.to_sfen() == "9/9/9/9/9/9/9/9/9 b - 1"
        assert state.is_valid()
        state.validate()
        assert [issue.kind for issue in state.validate_all().issues] == ["NO_KING", "NO_KING"]


@pytest.mark.parametrize("sfen", [START, MIDGAME])
def test_parsed_state(sfen):
    state = PositionState.from_sfen(sfen)
    assert state == PositionState(sfen)
    assert state.to_sfen() == sfen
    assert state.to_sfen(include_ply=False) == sfen.rsplit(" ", 1)[0]
    assert state.to_sfen(numpy.bool_(False)) == sfen.rsplit(" ", 1)[0]
    assert state.ply == int(sfen.rsplit(" ", 1)[1])
    assert state.side_to_move == (Color.BLACK if " b " in sfen else Color.WHITE)


def test_board_in_square_order():
    state = PositionState(START)
    board = state.board
    assert len(board) == 81 and all(isinstance(p, Piece) for p in board)
    assert board[0] == Piece.from_usi("l") and board[8] == Piece.from_usi("L")
    assert board[Square.from_usi("5i").value] == Piece.from_usi("K")
    assert [state.piece_on(Square(i)) for i in range(81)] == board
    board[0] = Piece(0)
    assert state.board[0] == Piece.from_usi("l")  # a new list every time


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: PositionState.from_sfen(None), TypeError, "argument 'sfen': 'NoneType' object cannot be cast as 'str'"),
        (lambda: PositionState(1), TypeError, "argument 'sfen': 'int' object cannot be cast as 'str'"),
        (lambda: PositionState("9/9/9/9/9/9/9/9/8x b - 1"), ValueError, "invalid piece: 'x'"),
        (lambda: PositionState("9/9/9/9/9/9/9/9/9 b -"), None, None),
        (lambda: PositionState("9/9/9/9/9/9/9/9/9"), ValueError, "missing field: Turn"),
    ],
)
def test_construction_errors(call, error, message):
    if error is None:
        call()
        return
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


def test_ply_property():
    state = PositionState()
    state.ply = 65535
    assert state.ply == 65535
    state.ply = 0
    assert state.ply == 0
    with pytest.raises(ValueError, match=r"^ply must fit in uint16 range \(0\.\.65535\)$"):
        state.ply = 65536
    for bad in (-1, 2**32):
        with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
            state.ply = bad
    with pytest.raises(TypeError, match=r"^argument 'ply': "):
        state.ply = "3"
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del state.ply
    assert state.ply == 0


def test_side_to_move_property():
    state = PositionState()
    state.side_to_move = Color.WHITE
    assert state.side_to_move == Color.WHITE
    assert state.to_sfen() == "9/9/9/9/9/9/9/9/9 w - 1"
    with pytest.raises(TypeError, match=r"^argument 'color': 'int' object cannot be cast as 'Color'$"):
        state.side_to_move = 1
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del state.side_to_move
    with pytest.raises(AttributeError):
        state.board = []


def test_set_piece_and_piece_on():
    state = PositionState()
    state.set_piece(Square.from_usi("5i"), Piece.from_usi("K"))
    state.set_piece(Square.from_usi("5a"), Piece.from_usi("k"))
    assert state.to_sfen() == "4k4/9/9/9/9/9/9/9/4K4 b - 1"
    state.set_piece(Square.from_usi("5a"), Piece(0))
    assert state.piece_on(Square.from_usi("5a")) == Piece(0)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda s: s.piece_on(Square.NONE), ValueError, "square must be on board"),
        (lambda s: s.set_piece(Square.NONE, Piece(1)), ValueError, "square must be on board"),
        (lambda s: s.piece_on(0), TypeError, "argument 'square': 'int' object cannot be cast as 'Square'"),
        (lambda s: s.set_piece(Square(0), 1), TypeError, "argument 'piece': 'int' object cannot be cast as 'Piece'"),
        (lambda s: s.to_sfen(1), TypeError, "argument 'include_ply': 'int' object cannot be cast as 'bool'"),
        (lambda s: s.to_sfen(None), TypeError, "argument 'include_ply': 'NoneType' object cannot be cast as 'bool'"),
        # Piece codes 15 and 31 name no piece a board can hold.
        (lambda s: s.set_piece(Square(0), Piece(15)), ValueError, "piece 15 cannot stand on a board square"),
        (lambda s: s.set_piece(Square(0), Piece(31)), ValueError, "piece 31 cannot stand on a board square"),
    ],
)
def test_member_errors_leave_the_state_unchanged(call, error, message):
    state = PositionState(START)
    with pytest.raises(error) as info:
        call(state)
    assert str(info.value) == message
    assert state == PositionState(START)


def test_hands():
    state = PositionState(MIDGAME)
    black, white = state.hands
    assert isinstance(black, Hand) and isinstance(white, Hand)
    assert black.count(PieceType.ROOK) == 1 and white.count(PieceType.PAWN) == 5
    assert state.hand(Color.WHITE).value == white.value

    held = state.hand(Color.BLACK)
    held.add(PieceType.PAWN, 2)
    assert state.hand(Color.BLACK).value == black.value  # a copy until stored
    state.set_hand(Color.BLACK, held)
    assert state.hand(Color.BLACK).count(PieceType.PAWN) == 2
    assert state.to_sfen() == MIDGAME.replace("RGgsn5p", "RG2Pgsn5p")


def test_set_hand_refuses_counts_beyond_their_fields():
    state = PositionState()
    overflowing = Hand()
    overflowing.add(PieceType.PAWN, 32)  # runs into the bit above the pawn field
    with pytest.raises(ValueError, match="^hand 0x20 has counts beyond their fields$"):
        state.set_hand(Color.BLACK, overflowing)
    with pytest.raises(TypeError, match="^argument 'hand': 'int' object cannot be cast as 'Hand'$"):
        state.set_hand(Color.BLACK, 0)
    with pytest.raises(TypeError, match="^argument 'color': 'int' object cannot be cast as 'Color'$"):
        state.hand(0)
    assert state == PositionState()


def test_copies_are_independent():
    state = PositionState(START)
    for duplicate in (state.copy(), copy.copy(state)):
        assert duplicate == state and duplicate is not state
        duplicate.ply = 9
        assert state.ply == 1


def test_validation():
    state = PositionState("4k4/9/9/9/9/9/9/9/3KK4 b - 1")
    assert not state.is_valid()
    with pytest.raises(ValueError, match="^Black has two or more kings$"):
        state.validate()
    assert PositionState("4k4/9/9/9/9/9/9/9/9 b - 1").is_valid()
    report = PositionState("4k4/9/9/9/9/9/9/9/3KK4 b 19P 1").validate_all()
    assert [issue.message for issue in report.issues] == [
        "Black has two or more kings", "invalid hand count for HandPiece(0): 19"]
    assert PositionState(START).validate_all().is_valid()


def test_repr():
    assert repr(PositionState(MIDGAME)) == f'PositionState(side_to_move=White, ply=124, sfen="{MIDGAME}")'
    assert repr(PositionState()) == 'PositionState(side_to_move=Black, ply=1, sfen="9/9/9/9/9/9/9/9/9 b - 1")'


def test_comparison():
    a, b = PositionState(START), PositionState(START)
    assert a == b and not a != b
    b.ply = 2
    assert a != b and not a == b
    for other in (0, START, None):
        assert not a == other and a != other
    for op in ("<", "<=", ">", ">="):
        with pytest.raises(TypeError, match="^PositionState only supports == and !=$"):
            eval(f"a {op} a")
    with pytest.raises(TypeError):
        hash(a)


def test_board_exchange():
    board = Board(START)
    for usi in ("7g7f", "3c3d", "8h2b+"):
        board.push_usi(usi)
    state = board.to_position_state()
    assert state.to_sfen() == board.to_sfen()
    assert board.set_position_state(state) is None
    assert board.to_sfen() == state.to_sfen()
    assert board.pop() is None  # the history is gone
    state.ply = 9
    assert board.game_ply == 4  # the state is a copy


def test_board_takes_states_as_they_are():
    board = Board(START)
    board.push_usi("7g7f")
    board.set_position_state(PositionState())
    assert board.to_sfen() == "9/9/9/9/9/9/9/9/9 b - 1"
    assert [issue.kind for issue in board.validate_all().issues] == ["NO_KING", "NO_KING"]
    with pytest.raises(ValueError, match="^position cannot be encoded in 32 bytes"):
        board.to_hcp()


def test_board_exchange_errors_keep_the_board():
    board = Board(START)
    board.push_usi("7g7f")
    with pytest.raises(TypeError, match=r"^argument 'state': 'str' object cannot be cast as 'PositionState'$"):
        board.set_position_state(START)
    assert board.last_move().to_usi() == "7g7f"

"""The move-class members that read a board: KI2 text and the Apery 32-bit form."""

import pytest
from _tavlon import AperyMove32, Board, Move, Move32

from board_helpers import play
from thread_helpers import in_thread

MIDGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"


@pytest.mark.parametrize(
    ("moves", "usi", "ki2"),
    [
        ("", "7g7f", "▲７六歩"),
        ("7g7f 3c3d", "8h2b+", "▲２二角成"),
        ("7g7f 3c3d 8h2b+", "3a2b", "△同　銀"),
    ],
)
def test_to_ki2_on_the_board(moves, usi, ki2):
    board = play(None, moves)
    move = Move.from_usi(usi)
    assert move.to_ki2(board) == ki2
    assert board.move32_from_move(move).to_ki2(board) == ki2
    assert move.to_ki2(board=board) == ki2


def test_a_move_no_ki2_words_name_has_no_text():
    # Three horses in a row, more than a game holds: no words name the middle one moving up alone.
    board = Board("8k/9/9/5+b+b+b1/9/9/9/8K/9 w - 1")
    move = Move.from_usi("3d3e")
    assert move.to_ki2(board) is None
    assert board.move32_from_move(move).to_ki2(board) is None


@pytest.mark.parametrize("value", [0, 129, 258, 387, 516])
def test_special_values_to_ki2(value):
    board = Board()
    with pytest.raises(ValueError, match="^invalid move value$"):
        Move(value).to_ki2(board)
    assert Move32(value).to_ki2(board) is None


def test_move_that_does_not_fit_the_board_is_refused():
    with pytest.raises(ValueError, match="^invalid move value$"):
        Move.from_usi("5e5d").to_ki2(Board())  # empty origin


def test_board_argument_is_checked():
    with pytest.raises(TypeError, match="^argument 'board': 'int' object cannot be cast as 'Board'$"):
        Move.from_usi("7g7f").to_ki2(1)
    board = Board()
    outcome = in_thread(lambda: Move32(0).to_apery(board))
    assert str(outcome["error"]) == "tavlon::PyBoard is unsendable, but sent to another thread"


def test_apery_forms_round_trip_over_legal_moves():
    board = Board(MIDGAME)
    for move in board.legal_moves():
        move32 = board.move32_from_move(move)
        apery = move32.to_apery(board)
        assert apery == board.apery_move32_from_move(move)
        assert apery.to_move32(board) == move32
        assert apery.to_usi() == move.to_usi()


def test_to_apery_reads_the_board_not_the_piece_field():
    board = play(None, "7g7f")
    made = board.move32_from_move(Move.from_usi("3c3d"))
    played = play(None, "7g7f 3c3d")
    # After the move the origin is empty and the destination holds the mover's own pawn.
    apery = made.to_apery(played)
    assert int(apery.piece_type_before) == 0
    assert int(apery.captured_piece_type) == 1


@pytest.mark.parametrize("value", [0, 129, 258, 387, 516])
def test_special_apery_values_pass_unchanged(value):
    board = Board()
    assert Move32(value).to_apery(board) == AperyMove32(value)
    assert AperyMove32(value).to_move32(board) == Move32(value)


def test_apery_move_that_does_not_fit_gives_move_none():
    board = Board()
    apery = board.apery_move32_from_move(Move.from_usi("7g7f"))
    assert apery.to_move32(play(None, "7g7f 3c3d")) == Move32(0)

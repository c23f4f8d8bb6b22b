import copy

import pytest

from _tavlon import Board, Color
from board_helpers import START, history, play, usi_list


@pytest.mark.parametrize("make", [lambda: Board(), lambda: Board(None), lambda: Board(sfen=START), lambda: Board(START)])
def test_new_board_is_the_start_position_without_history(make):
    board = make()
    assert board.to_sfen() == START
    assert board.turn == Color.BLACK
    assert board.game_ply == 1
    assert board.last_move() is None
    assert board.pop() is None


def test_class_shape():
    assert Board.__text_signature__ == "(sfen=None)"
    assert Board.__module__ == "builtins"
    with pytest.raises(TypeError):
        type("Sub", (Board,), {})
    with pytest.raises(AttributeError):
        Board().anything = 1


@pytest.mark.parametrize(
    ("sfen", "message"),
    [
        ("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL x - 1", "invalid turn: 'x'"),
        ("lnsgkgsnl/1r5b1 b", "missing field: Hand"),
        ("x/9/9/9/9/9/9/9/9 b - 1", "invalid piece: 'x'"),
        ("9/9/9/9/9/9/9/9/9 b - a", "invalid ply: invalid digit found in string"),
    ],
)
def test_malformed_sfen_is_refused_with_the_reader_text(sfen, message):
    with pytest.raises(ValueError) as error:
        Board(sfen)
    assert str(error.value) == message
    board = play(None, "7g7f 3c3d")
    before = history(board)
    with pytest.raises(ValueError) as error:
        board.set_sfen(sfen)
    assert str(error.value) == message
    assert history(board) == before


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: Board(5), "argument 'sfen': 'int' object cannot be cast as 'str'"),
        (lambda: Board(sfen=b"x"), "argument 'sfen': 'bytes' object cannot be cast as 'str'"),
        (lambda: Board().set_sfen(None), "argument 'sfen': 'NoneType' object cannot be cast as 'str'"),
        (lambda: Board().set_usi_position(1), "argument 'position': 'int' object cannot be cast as 'str'"),
        (lambda: Board(START, 1), "Board.__new__() takes from 0 to 1 positional arguments but 2 were given"),
        (lambda: Board().to_sfen(1), "Board.to_sfen() takes 0 positional arguments but 1 was given"),
        (lambda: Board().set_sfen(), "Board.set_sfen() missing 1 required positional argument: 'sfen'"),
    ],
)
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as error:
        call()
    assert str(error.value) == message


def test_set_sfen_drops_the_history():
    board = play(None, "7g7f 3c3d")
    last = board.last_move()
    board.set_sfen("4k4/9/9/9/9/9/9/9/4K4 w P 7")
    assert board.to_sfen() == "4k4/9/9/9/9/9/9/9/4K4 w P 7"
    assert board.turn == Color.WHITE and board.game_ply == 7
    assert board.last_move() is None
    with pytest.raises(ValueError, match="^can only undo the last move$"):
        board.undo_move32(last)


def test_usi_position_keeps_its_moves_as_history():
    board = Board()
    board.set_usi_position("position startpos moves 7g7f 3c3d")
    assert board.turn == Color.BLACK and board.game_ply == 3
    assert board.last_move().to_usi() == "3c3d"
    assert [board.pop().to_usi(), board.pop().to_usi(), board.pop()] == ["3c3d", "7g7f", None]
    assert board.to_sfen() == START


@pytest.mark.parametrize(
    ("command", "message"),
    [
        ("startpos moves 7g7f+", "illegal move '7g7f+' in USI position: startpos moves 7g7f+"),
        ("startpos moves 7g7f 7g7f", "invalid move value '7g7f' in USI position: startpos moves 7g7f 7g7f"),
        ("startpos moves xx", "invalid move 'xx' in USI position: startpos moves xx"),
        ("", "USI position string must not be empty"),
    ],
)
def test_refused_usi_position_leaves_the_board(command, message):
    board = play("4k4/9/9/9/9/9/9/9/4K4 b G 1", "5i5h 5a5b")
    before = history(board)
    with pytest.raises(ValueError) as error:
        board.set_usi_position(command)
    assert str(error.value) == message
    assert history(board) == before


@pytest.mark.parametrize("make_copy", [Board.copy, Board.__copy__, copy.copy])
def test_copy_is_independent_and_carries_the_history(make_copy):
    source = play(None, "7g7f 3c3d")
    duplicate = make_copy(source)
    assert type(duplicate) is Board and duplicate is not source
    duplicate.push_usi("2g2f")
    source.push_usi("8h2b+")
    assert duplicate.to_sfen() != source.to_sfen()
    assert [duplicate.pop().to_usi() for _ in range(3)] == ["2g2f", "3c3d", "7g7f"]
    assert duplicate.to_sfen() == START
    assert source.last_move().to_usi() == "8h2b+"
    assert source.game_ply == 4


def rule_answers(board):
    return (
        usi_list(board.legal_moves()),
        usi_list(board.pseudo_legal_moves()),
        board.is_in_check(),
        board.solve_mate_in_one(),
        board.repetition_state(),
    )


# A copy carries whatever its source had worked out about pins and checks, or nothing of it;
# either way it answers as a board set up afresh, before and after taking its last move back.
@pytest.mark.parametrize("asked_before_copy", [False, True])
@pytest.mark.parametrize(
    "sfen, moves",
    [
        ("4k4/4r4/9/9/4S4/9/2B6/9/4K4 b GLlp 1", "7g6f 5b5c"),  # a pinned silver, a bishop's line
        ("k8/9/9/9/9/9/9/9/K7K b G 1", "9i9h"),  # two Black kings
        ("4k3R/9/9/9/9/9/9/9/4K4 b - 1", "5i5h"),  # the side not to move in check
        (None, "7g7f 3c3d 8h2b+ 3a2b"),
    ],
)
def test_a_copy_answers_as_a_fresh_board_whatever_its_source_was_asked(sfen, moves, asked_before_copy):
    board = play(sfen, moves)
    if asked_before_copy:
        rule_answers(board)
    duplicate = board.copy()
    assert rule_answers(duplicate) == rule_answers(Board(board.to_sfen()))
    assert rule_answers(board) == rule_answers(Board(board.to_sfen()))
    duplicate.pop()
    assert rule_answers(duplicate) == rule_answers(Board(duplicate.to_sfen()))


def test_sfen_after_one_move_and_reset():
    board = play(None, "7g7f")
    assert board.to_sfen().endswith(" w - 2")
    board.set_sfen("4k4/9/9/9/9/9/9/9/4K4 b - 1")
    board.push_usi("5i5h")
    board.reset()
    assert board.to_sfen() == START
    assert board.game_ply == 1 and board.last_move() is None

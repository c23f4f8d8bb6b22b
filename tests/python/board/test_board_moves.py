import random

import pytest

from _tavlon import AperyMove32, Board, Color, Move, Move32, Piece, PieceType, Square
from board_helpers import START, history, play, sq

PAWN_7G7F = Move.from_usi("7g7f")


def test_push_usi_widens_and_makes_the_move():
    board = Board()
    made = board.push_usi("7g7f")
    assert type(made) is Move32
    assert made.to_usi() == "7g7f"
    assert made.piece_after_move == Piece.from_usi("P")
    assert board.turn == Color.WHITE and board.game_ply == 2
    assert board.last_move() == made


@pytest.mark.parametrize(
    ("usi", "message"),
    [
        ("7g7f+", "illegal move"),  # neither square lies in Black's zone
        ("resign", "invalid move value"),
        ("win", "invalid move value"),
        ("none", "invalid move value"),
        ("null", "invalid move value"),
        ("3c3d", "invalid move value"),  # White's pawn while Black is to move
        ("5e5d", "invalid move value"),  # empty origin
        ("K*5e", "invalid USI move"),
        ("7g7", "invalid USI move"),
        ("", "invalid USI move"),
    ],
)
@pytest.mark.parametrize("member", [Board.push_usi, Board.apply_usi, Board.push_usi_with_delta])
def test_refused_usi_moves(member, usi, message):
    board = play(None, "2g2f 8c8d")
    before = history(board)
    with pytest.raises(ValueError) as error:
        member(board, usi)
    assert str(error.value) == message
    assert history(board) == before


def test_move_family_reports_every_refusal_as_illegal():
    board = Board()
    white_pawn = Move.from_usi("3c3d")
    with pytest.raises(ValueError, match="^illegal move$"):
        board.push_move(white_pawn)
    with pytest.raises(ValueError, match="^illegal move$"):
        board.apply_move(Move.MOVE_RESIGN)
    assert not board.is_legal_move(white_pawn)
    assert board.is_legal_move(PAWN_7G7F)
    assert board.push_move(PAWN_7G7F).piece_after_move == Piece.from_usi("P")
    assert board.apply_move(Move.from_usi("3c3d")) is None
    assert board.to_sfen() == "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3"


@pytest.mark.parametrize(
    "value",
    [129, 0, 258, 387, 516, 60 << 7 | 0x7F, 0x4000 | 10, 0x4000 | 8 << 7 | 10, 0x4000 | 127 << 7 | 10, 0xFFFFFFFF],
)
def test_is_legal_move32_answers_false_for_impossible_values(value):
    assert Board().is_legal_move32(Move32(value)) is False


def test_is_legal_move32_agrees_with_the_legal_list_for_any_value():
    board = play(None, "7g7f 3c3d 8h2b+")
    pieces = {move.value & 0xFFFF: move.value >> 16 for move in board.legal_moves_full()}
    generator = random.Random(8)
    values = [generator.getrandbits(32) for _ in range(20000)]
    values += [low | generator.getrandbits(16) << 16 for low in pieces for _ in range(20)]
    for value in values:
        # The piece field (bits 16-20) is either absent or the piece the move leaves.
        field = value >> 16 & 0x1F
        expected = (value & 0xFFFF) in pieces and field in (0, pieces[value & 0xFFFF])
        assert board.is_legal_move32(Move32(value)) == expected, value


def test_push_move32_keeps_the_value_as_given():
    # Without a piece field the move is still made with its check test right, and the history
    # holds the value as it came, so undo_move32 with it works.
    board = Board()
    given = Move32.from_usi("7g7f")
    made = board.push_move32(given)
    assert made == given and made.piece_after_move == 0
    assert board.last_move() == given
    assert board.undo_move32(given) is None
    assert board.apply_move32(given) is None
    assert board.pop() == given
    assert board.to_sfen() == START

    checking = Board("4k4/9/9/9/9/9/9/9/4K4 b G 1")
    checking.push_move32(Move32.from_usi("G*5b"))
    assert checking.is_in_check()
    assert checking.is_in_check() == Board(checking.to_sfen()).is_in_check()


@pytest.mark.parametrize("value", [0xC228, 0xC228 | 4 << 16])
def test_push_move32_and_is_legal_move32_agree_on_a_drop_with_the_promotion_bit(value):
    # S*5e with the promotion bit: neither square is in the zone.
    board = Board("4k4/9/9/9/9/9/9/9/4K4 b S 1")
    assert not board.is_legal_move32(Move32(value))
    with pytest.raises(ValueError, match="^illegal move$"):
        board.push_move32(Move32(value))
    assert board.to_sfen() == "4k4/9/9/9/9/9/9/9/4K4 b S 1"


def test_push_move32_refuses_a_wrong_piece_field():
    board = Board()
    wrong = Move32(PAWN_7G7F.value | int(Piece.from_usi("p")) << 16)
    assert not board.is_legal_move32(wrong)
    with pytest.raises(ValueError, match="^illegal move$"):
        board.push_move32(wrong)
    with pytest.raises(ValueError, match="^invalid move value$"):
        board.push_move32(Move32(129))
    assert board.to_sfen() == START


# Each row: a position, moves that pass and moves that fail with "illegal move".
LEGALITY = [
    # A rook pinned on file 5 may slide along it and take its pinner.
    ("4r4/9/9/9/9/9/9/4R4/4K4 b - 1", ["5h5g", "5h5b", "5h5a", "5h5a+"], ["5h4h", "5h6h"]),
    # The king may not step back along the checking rook's line.
    ("4r4/9/9/9/9/9/9/4K4/9 b - 1", ["5h4h", "5h6g"], ["5h5i", "5h5g"]),
    # Two checkers: only king moves.
    ("4r4/9/9/9/8b/9/9/9/4K4 b G 1", ["5i6i", "5i6h"], ["G*5e", "G*4h", "5i4h"]),
    # One checker: a drop must block it.
    ("4r4/9/9/9/9/9/9/9/4K4 b G 1", ["G*5e", "5i4i"], ["G*4e", "5i5h"]),
    # Two pawns on a file; a promoted pawn does not count.
    ("4k4/9/9/9/9/9/4P4/9/4K4 b P 1", ["P*4e"], ["P*5e"]),
    ("4k4/9/9/9/9/9/4+P4/9/4K4 b P 1", ["P*5e"], []),
    # Mate by a pawn drop.
    ("7lk/7p1/7G1/9/9/9/9/9/4K4 b P 1", ["P*1c"], ["P*1b"]),
    # Dead squares, whichever way the move comes.
    ("4k4/9/9/9/9/9/9/4P4/4K4 b NL 1", ["N*5c", "L*5b"], ["N*5b", "L*5a"]),
    ("4k4/4N4/9/9/9/9/9/9/4K4 b - 1", [], ["5b4d"]),
]


@pytest.mark.parametrize(("sfen", "legal", "illegal"), LEGALITY)
def test_legality_sequence(sfen, legal, illegal):
    for usi in legal:
        board = Board(sfen)
        assert board.is_legal_move(Move.from_usi(usi)), usi
        board.push_usi(usi)
    board = Board(sfen)
    for usi in illegal:
        assert not board.is_legal_move(Move.from_usi(usi)), usi
        with pytest.raises(ValueError) as error:
            board.push_usi(usi)
        assert str(error.value) in ("illegal move", "invalid move value"), usi
    assert board.to_sfen() == sfen


def test_undo_members():
    board = Board()
    for undo in (lambda: board.undo_move32(Move32(PAWN_7G7F.value)), lambda: board.undo_move(PAWN_7G7F)):
        with pytest.raises(ValueError, match="^can only undo the last move$"):
            undo()
    assert board.pop() is None and board.last_move() is None
    made = board.push_usi("7g7f")
    with pytest.raises(ValueError, match="^can only undo the last move$"):
        board.undo_move32(Move32(PAWN_7G7F.value))  # piece field 0
    with pytest.raises(ValueError, match="^can only undo the last move$"):
        board.undo_move(Move.from_usi("2g2f"))
    assert board.undo_move(PAWN_7G7F) is None
    assert board.to_sfen() == START
    board.push_move32(made)
    assert board.undo_move32(made) is None
    assert board.to_sfen() == START


def test_delta_of_a_capture():
    board = play(None, "7g7f 3c3d")
    delta = board.push_usi_with_delta("8h2b+")
    assert list(delta) == [
        "move", "move_usi", "kind", "color", "from", "to", "moved_piece_before", "moved_piece_after", "captured",
    ]
    assert delta["move"] == board.last_move()
    assert delta["move_usi"] == "8h2b+"
    assert delta["kind"] == "BOARD"
    assert delta["color"] == Color.BLACK
    assert (delta["from"], delta["to"]) == (sq("8h"), sq("2b"))
    assert delta["moved_piece_before"] == Piece.from_usi("B")
    assert delta["moved_piece_after"] == Piece.from_usi("+B")
    assert delta["captured"] == {"piece": Piece.from_usi("b"), "hand_count_before": 0}
    assert list(delta["captured"]) == ["piece", "hand_count_before"]
    assert board.push_usi_with_delta("3a2b")["captured"] == {"piece": Piece.from_usi("+B"), "hand_count_before": 0}


def test_delta_of_a_quiet_move_and_a_drop():
    board = Board("4k4/9/9/9/9/9/9/9/4K4 b 2P 1")
    assert board.push_usi_with_delta("5i5h")["captured"] is None
    board.push_usi("5a5b")
    delta = board.push_usi_with_delta("P*5e")
    assert list(delta) == ["move", "move_usi", "kind", "color", "piece_type", "to", "hand_count_before"]
    assert delta["kind"] == "DROP"
    assert delta["piece_type"] == PieceType.PAWN
    assert delta["to"] == sq("5e")
    assert delta["hand_count_before"] == 2
    assert delta["move"].piece_after_move == Piece.from_usi("P")


def test_csa_moves():
    board = Board()
    move = board.move_from_csa("+7776FU")
    assert move.to_usi() == "7g7f" and move.piece_after_move == Piece.from_usi("P")
    assert board.to_sfen() == START
    for text in ("-3334FU", "7776", "+7776KI", "+5554FU"):
        with pytest.raises(ValueError, match="^invalid CSA move$"):
            board.move_from_csa(text)
        with pytest.raises(ValueError, match="^invalid CSA move$"):
            board.apply_csa(text)
    with pytest.raises(ValueError, match="^illegal move$"):
        board.apply_csa("+7776TO")
    assert board.apply_csa("7776FU") is None
    assert board.last_move().to_usi() == "7g7f"


def test_widening_and_apery_forms():
    board = Board()
    assert board.move32_from_move(PAWN_7G7F).piece_after_move == Piece.from_usi("P")
    with pytest.raises(ValueError, match="^invalid move value$"):
        board.move32_from_move(Move.from_usi("3c3d"))
    win = board.apery_move32_from_move(Move.MOVE_WIN)
    assert type(win) is AperyMove32 and win.value == 387
    pawn = board.apery_move32_from_move(PAWN_7G7F)
    assert pawn.value == PAWN_7G7F.value | int(PieceType.PAWN) << 16
    assert board.apery_move32_from_move32(Move32.from_usi("7g7f")) == pawn


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda b: b.push_usi(PAWN_7G7F), "argument 'usi': 'Move' object cannot be cast as 'str'"),
        (lambda b: b.push_move(Move32(PAWN_7G7F.value)), "argument 'move': 'Move32' object cannot be cast as 'Move'"),
        (lambda b: b.push_move32(PAWN_7G7F), "argument 'move': 'Move' object cannot be cast as 'Move32'"),
        (lambda b: b.is_legal_move32(7739), "argument 'move': 'int' object cannot be cast as 'Move32'"),
        (lambda b: b.apply_csa(None), "argument 'csa': 'NoneType' object cannot be cast as 'str'"),
        (lambda b: b.move32_from_move(mv="7g7f"), "argument 'mv': 'str' object cannot be cast as 'Move'"),
        (lambda b: b.undo_move(move=7739), "argument 'move': 'int' object cannot be cast as 'Move'"),
        (lambda b: b.push_usi(move="7g7f"), "Board.push_usi() got an unexpected keyword argument 'move'"),
    ],
)
def test_strict_argument_types(call, message):
    board = play(None, "7g7f")
    before = history(board)
    with pytest.raises(TypeError) as error:
        call(board)
    assert str(error.value) == message
    assert history(board) == before


def test_keywords_match_the_parameter_names():
    board = Board()
    board.push_usi(usi="7g7f")
    board.push_move(move=Move.from_usi("3c3d"))
    board.push_move32(move=board.move32_from_move(mv=Move.from_usi("2g2f")))
    board.undo_move32(move=board.last_move())
    assert board.move_from_csa(csa="+2726FU").to_usi() == "2g2f"


# Each special value names one square as both origin and destination; here those squares hold
# pieces of the side to move, so only the legality test itself can refuse them.
@pytest.mark.parametrize("special", [Move.MOVE_NONE, Move.MOVE_NULL, Move.MOVE_RESIGN, Move.MOVE_WIN, Move.MOVE_END])
def test_special_values_are_illegal_moves_even_from_own_pieces(special):
    board = Board("k8/9/9/9/9/9/9/9/9 b - 1")
    state = board.to_position_state()
    for square in range(5):
        state.set_piece(Square(square), Piece.from_usi("+R"))
    board.set_position_state(state)
    origin = special.value >> 7 & 0x7F
    assert origin == special.value & 0x7F and board.piece_on(Square(origin)) == Piece.from_usi("+R")
    before = history(board)
    assert not board.is_legal_move(special)
    with pytest.raises(ValueError, match="^illegal move$"):
        board.push_move(special)
    with pytest.raises(ValueError, match="^illegal move$"):
        board.apply_move(special)
    assert history(board) == before

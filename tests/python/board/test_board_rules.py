import pytest

from _tavlon import Board, Move, Move32, Piece, RepetitionState
from board_helpers import play, usi_list


def perft(board, depth):
    moves = board.legal_moves()
    if depth == 1:
        return len(moves)
    total = 0
    for move in moves:
        board.push_move(move)
        total += perft(board, depth - 1)
        board.pop()
    return total


def perft32(board, depth):
    total = 0
    for move in board.legal_moves_full():
        if depth == 1:
            total += 1
            continue
        board.push_move32(move)
        total += perft32(board, depth - 1)
        board.undo_move32(move)
    return total


@pytest.mark.parametrize(
    ("sfen", "counts"),
    [
        (None, [30, 900, 25470, 719731]),
        ("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", [207, 28684]),
    ],
)
def test_perft_through_python(sfen, counts):
    board = Board(sfen)
    start = board.to_sfen()
    for depth, expected in enumerate(counts, 1):
        assert perft(board, depth) == expected
    assert perft32(board, min(len(counts), 3)) == counts[min(len(counts), 3) - 1]
    assert board.to_sfen() == start and board.last_move() is None


def test_more_than_600_legal_moves_are_all_listed():
    board = Board("9/7+R1/6+R2/5+R3/4+R4/3+R5/2+R6/1+R7/K8 b RBGSNLP 1")
    assert len(board.legal_moves()) == 605


def test_full_lists_widen_the_same_moves():
    for board in (Board(), play(None, "7g7f 3c3d 8h2b+"), Board("4r4/9/9/9/9/9/9/4R4/4K4 b G 1")):
        for plain, full in ((board.legal_moves, board.legal_moves_full),
                            (board.pseudo_legal_moves, board.pseudo_legal_moves_full)):
            moves = plain()
            widened = full()
            assert [m.value for m in moves] == [m.value & 0xFFFF for m in widened]
            assert widened == [board.move32_from_move(m) for m in moves]
    assert Board().legal_moves_full()[[m.to_usi() for m in Board().legal_moves()].index("7g7f")].piece_after_move == \
        Piece.from_usi("P")


def test_start_lists():
    board = Board()
    assert len(board.legal_moves()) == len(board.pseudo_legal_moves()) == len(board.legal_moves_full()) == 30
    assert all(type(m) is Move for m in board.legal_moves())
    assert all(type(m) is Move32 for m in board.pseudo_legal_moves_full())


def test_pseudo_legal_moves_skip_king_safety():
    pinned = Board("4r4/9/9/9/9/9/9/4R4/4K4 b - 1")
    assert "5h4h" in usi_list(pinned.pseudo_legal_moves())
    assert "5h4h" not in usi_list(pinned.legal_moves())
    pseudo = set(usi_list(pinned.pseudo_legal_moves()))
    # Every legal move is pseudo-legal, or the plain form of a listed promotion (5h5a for 5h5a+).
    assert all(move in pseudo or move + "+" in pseudo for move in usi_list(pinned.legal_moves()))
    # In check only evasions are listed: king steps, captures of the checker and blocks.
    checked = Board("4r4/9/9/9/9/9/9/9/4K3G b G 1")
    moves = usi_list(checked.pseudo_legal_moves())
    assert "1i1h" not in moves and "G*4e" not in moves
    assert "G*5e" in moves and "5i4i" in moves


def test_pseudo_legal_moves_leave_out_the_reduced_non_promotions():
    # Pawn into the zone, bishop where it can promote: only the promotions are pseudo-legal,
    # while the legal list also holds the plain moves.
    board = Board("4k4/9/9/4P4/9/9/9/1B7/4K4 b - 1")
    pseudo = usi_list(board.pseudo_legal_moves())
    legal = usi_list(board.legal_moves())
    assert "5d5c+" in pseudo and "5d5c" not in pseudo
    assert "8h3c+" in pseudo and "8h3c" not in pseudo
    assert {"5d5c", "8h3c"} <= set(legal)
    assert set(pseudo) < set(legal)


@pytest.mark.parametrize(
    ("sfen", "moves", "in_check"),
    [
        ("4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1", "", True),  # checkmated
        ("8K/6r2/7r1/9/9/9/9/9/9 b - 1", "", False),  # no legal move, no check
    ],
)
def test_is_mated_without_legal_moves(sfen, moves, in_check):
    board = play(sfen, moves)
    assert board.legal_moves() == [] and board.legal_moves_full() == []
    assert board.is_mated() is True
    assert board.is_in_check() is in_check
    assert Board().is_mated() is False


# (sfen, moves, state, is_repetition(), is_repetition(1))
REPETITIONS = [
    (None, "5i4h 5a4b 4h5i 4b5a", RepetitionState.NONE, False, True),
    (None, " ".join(["5i4h 5a4b 4h5i 4b5a"] * 2), RepetitionState.NONE, False, True),
    (None, " ".join(["5i4h 5a4b 4h5i 4b5a"] * 3), RepetitionState.DRAW, True, True),
    (None, " ".join(["5i4h 5a4b 4h5i 4b5a"] * 3) + " 5i4h", RepetitionState.DRAW, True, True),
    # Black checks with every move of the cycle: the checker loses, its opponent wins.
    ("8k/R8/9/8P/9/9/9/9/4K2L1 b - 1", " ".join(["9b9a 1a1b 9a9b 1b1a"] * 3), RepetitionState.LOSE, True, True),
    ("8k/R8/9/8P/9/9/9/9/4K2L1 b - 1", " ".join(["9b9a 1a1b 9a9b 1b1a"] * 3) + " 9b9a", RepetitionState.WIN, True,
     True),
    ("8k/R8/9/8P/9/9/9/9/4K2L1 b - 1", " ".join(["9b9a 1a1b 9a9b 1b1a"] * 2), RepetitionState.NONE, False, True),
    # The same board with more (fewer) pieces in the hand of the side to move, at once.
    ("4k4/9/9/8p/9/9/9/9/4K3R b p 1", "1i1d 5a4a 1d1i 4a4b 5i4h 4b5a 4h5i P*1d", RepetitionState.SUPERIOR, False, False),
    ("4k3r/9/9/9/9/9/9/9/4K4 b P 1", "P*1e 1a1e 5i4h 1e1a 4h4i 5a4a 4i5i 4a5a", RepetitionState.INFERIOR, False, False),
]


@pytest.mark.parametrize(("sfen", "moves", "state", "fourth", "second"), REPETITIONS)
def test_repetition_answers(sfen, moves, state, fourth, second):
    board = play(sfen, moves)
    assert board.repetition_state() == state
    assert board.is_repetition() is fourth
    assert board.is_repetition(threshold=3) is fourth
    assert board.is_repetition(1) is second
    assert board.is_repetition(0) is True


def test_repetition_is_seen_through_usi_positions_and_copies():
    command = "startpos moves " + " ".join(["5i4h 5a4b 4h5i 4b5a"] * 3)
    board = Board()
    board.set_usi_position(command)
    assert board.repetition_state() == RepetitionState.DRAW
    assert board.copy().is_repetition()
    board.pop()
    assert board.repetition_state() == RepetitionState.NONE


@pytest.mark.parametrize(
    ("threshold", "error", "message"),
    [
        (256, OverflowError, "out of range integral type conversion attempted"),
        (-1, OverflowError, "out of range integral type conversion attempted"),
        (None, TypeError, "argument 'threshold': 'NoneType' object cannot be interpreted as an integer"),
        ("3", TypeError, "argument 'threshold': 'str' object cannot be interpreted as an integer"),
    ],
)
def test_repetition_threshold_conversion(threshold, error, message):
    with pytest.raises(error) as raised:
        Board().is_repetition(threshold)
    assert str(raised.value) == message


def test_declaration_under_no_rule():
    for board in (Board(), Board("4K4/9/9/9/9/9/9/9/4k4 b RB2G2S2N2L9P 1")):
        answer = board.evaluate_declaration()
        assert answer == {"rule": "None", "can_declare": False, "detail_type": "NO_RULE"}
        assert list(answer) == ["rule", "can_declare", "detail_type"]
        assert board.can_declare_win() is False


def mating_moves(board):
    """Brute force: every legal move after which the opponent is in check with no legal move."""
    found = []
    for move in board.legal_moves_full():
        board.push_move32(move)
        if board.is_in_check() and board.is_mated():
            found.append(move.to_usi())
        board.pop()
    return found


# (sfen, the move the search returns, or None)
MATES = [
    ("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b"),
    ("4k4/9/9/9/9/9/4p4/9/4K4 w g 1", "G*5h"),
    ("k8/9/P8/9/9/9/9/9/1R2K4 b G 1", "G*9b"),
    # A gold drop and rook moves all mate: the drop comes first.
    ("8k/7R1/8P/9/9/9/9/9/4K4 b G 1", "G*2a"),
    # Only board moves mate.
    ("4k4/9/4PG3/9/9/9/9/9/4K4 b - 1", "4c5b"),
    # The drop would mate but leaves the attacker's own king in check.
    ("4k4/9/4P4/9/9/9/9/4r4/4K4 b G 1", None),
    # A pawn drop mate is not a move.
    ("7lk/7p1/7G1/9/9/9/9/9/4K4 b P 1", None),
    ("3gkg3/9/4P4/9/9/9/9/9/4K4 b G 1", None),
    ("4k4/9/9/9/9/9/9/9/9 b G 1", None),
    ("9/9/9/9/9/9/9/9/9 b G 1", None),  # no king to mate
    (None, None),
]


@pytest.mark.parametrize(("sfen", "expected"), MATES)
def test_mate_in_one(sfen, expected):
    board = Board(sfen)
    before = board.to_sfen()
    found = board.solve_mate_in_one()
    assert board.to_sfen() == before
    if expected is None:
        assert found is None
    else:
        assert type(found) is Move32 and found.to_usi() == expected
        assert board.is_legal_move32(found)
    mates = mating_moves(board)
    assert (found is None) == (mates == [])
    assert found is None or found.to_usi() in mates

import random

import pytest

import _tavlon as t

BLACK = t.Color(0)
WHITE = t.Color(1)


@pytest.mark.parametrize(
    "move, turn, label, compact",
    [
        ("7g7f", BLACK, 59, 53),
        ("3c3d", WHITE, 59, 53),
        ("8i7g", BLACK, 789, 618),
        ("8h2b+", BLACK, 982, 679),
        ("P*5e", BLACK, 1660, 1000),
        ("P*5e", WHITE, 1660, 1000),
        ("G*1a", BLACK, 2106, 1415),
        ("P*1a", BLACK, 1620, None),
        ("P*9a", BLACK, 1692, None),
        (t.Move.from_usi("7g7f"), BLACK, 59, 53),
        (7739, BLACK, 59, 53),
        # A drop whose promotion bit is set labels as the plain drop; a move onto its own square is
        # class 7, 17 with the promotion bit.
        (0xC000 | 1 << 7 | 40, BLACK, 1660, 1000),
        (40 << 7 | 40, BLACK, 7 * 81 + 40, t.MOVE_LABEL_TO_COMPACT[7 * 81 + 40]),
        (0x8000 | 40 << 7 | 40, BLACK, 17 * 81 + 40, t.MOVE_LABEL_TO_COMPACT[17 * 81 + 40]),
    ],
)
def test_worked_labels(move, turn, label, compact):
    assert t.move_label(move, turn) == label
    assert t.compact_move_label(move, turn) == compact


@pytest.mark.parametrize("move", [0, 129, 258, 387, 516, 0x4000 | 40, 0x4000 | 8 << 7 | 40, 81 << 7 | 40, 40 << 7 | 81])
def test_moves_without_a_label(move):
    with pytest.raises(ValueError, match="^move cannot be encoded as a policy label$"):
        t.move_label(move, BLACK)
    assert t.compact_move_label(move, BLACK) is None


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: t.move_label_to_compact(2187), ValueError, "move label must be in 0..2187"),
        (lambda: t.is_structurally_valid_move_label(2187), ValueError, "move label must be in 0..2187"),
        (lambda: t.compact_move_label_to_move_label(1496), ValueError, "compact move label must be in 0..1496"),
        (lambda: t.is_structurally_valid_move_label(-1), OverflowError, None),
        (lambda: t.is_structurally_valid_move_label(65536), OverflowError, None),
        (lambda: t.move_label_to_compact("8"), TypeError, "^argument 'label': "),
        (lambda: t.move_label("7g7f", 0), TypeError, "^argument 'turn': 'int' object cannot be cast as 'Color'$"),
        # turn is read before move
        (lambda: t.move_label(1.5, 0), TypeError, "^argument 'turn'"),
        (lambda: t.move_label(1.5, BLACK), TypeError, "^move must be Move, Move32, int, or USI str$"),
        (lambda: t.compact_move_label("xx", BLACK), ValueError, "USI move"),
    ],
)
def test_refusals(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_conversions_and_constants_agree():
    assert t.move_label_to_compact(8) is None
    assert t.move_label_to_compact(2186) == 1495
    assert t.compact_move_label_to_move_label(1495) == 2186
    for label in range(t.MOVE_LABEL_COUNT):
        compact = t.MOVE_LABEL_TO_COMPACT[label]
        assert t.move_label_to_compact(label) == compact
        assert t.is_structurally_valid_move_label(label) == (compact is not None)
        if compact is not None:
            assert t.COMPACT_TO_MOVE_LABEL[compact] == label
            assert t.compact_move_label_to_move_label(compact) == label


def test_legal_moves_of_random_positions_have_valid_labels():
    rng = random.Random(5)
    for _ in range(200):
        board = t.Board()
        for _ in range(rng.randrange(120)):
            moves = board.legal_moves()
            if not moves:
                break
            board.push_move(rng.choice(moves))
        turn = board.turn
        for move in board.legal_moves():
            label = t.move_label(move, turn)
            compact = t.compact_move_label(move, turn)
            assert compact == t.MOVE_LABEL_TO_COMPACT[label] is not None
            assert t.compact_move_label_to_move_label(compact) == label

"""Positions no game reaches but the SFEN parser accepts: full hand fields, a colour with two
kings, the side not to move in check. The board must answer as a fresh board would."""

import random

import pytest

from _tavlon import Board, Move
from board_helpers import history, usi_list


def fresh_view(board):
    return (
        board.to_sfen(),
        board.zobrist_hash(),
        board.is_in_check(),
        usi_list(board.legal_moves()),
        usi_list(board.pseudo_legal_moves()),
    )


def assert_like_fresh(board):
    assert fresh_view(board) == fresh_view(Board(board.to_sfen())), board.to_sfen()


@pytest.mark.parametrize(
    "sfen, capture",
    [
        ("4k4/9/9/9/9/9/9/4r4/4K4 b 3R 1", "5i5h"),
        ("4k4/9/9/9/9/9/9/4+r4/4K4 b 3R 1", "5i5h"),
        ("4k4/9/9/9/9/9/9/4p4/4K4 b 31P 1", "5i5h"),
        ("4k4/9/9/9/9/9/9/4s4/4K4 b 7S 1", "5i5h"),
        ("4k4/9/9/9/9/4p4/4L4/9/4K4 b 31P 1", "5g5f"),
        ("4k4/9/9/9/9/4b4/4L4/9/4K4 b 3B 1", "5g5f"),
    ],
)
def test_a_capture_into_a_full_hand_field_is_no_legal_move(sfen, capture):
    board = Board(sfen)
    before = history(board)
    assert capture not in usi_list(board.legal_moves())
    assert not board.is_legal_move(Move.from_usi(capture))
    with pytest.raises(ValueError, match="^illegal move$"):
        board.push_usi(capture)
    assert history(board) == before
    assert_like_fresh(board)


def test_a_capture_of_a_kind_with_room_in_hand_stays_legal():
    board = Board("4k4/9/9/9/9/9/9/4s4/4K4 b 3R 1")
    board.push_usi("5i5h")
    assert board.to_sfen() == "4k4/9/9/9/9/9/9/4K4/9 w 3RS 2"
    assert_like_fresh(board)


def test_two_kings_of_one_colour_list_only_moves_push_accepts():
    board = Board("k8/9/9/9/4k4/9/4R4/9/4K4 w - 1")
    listed = usi_list(board.legal_moves())
    assert "5e5d" not in listed and "5e5f" not in listed
    for usi in listed:
        copy = board.copy()
        copy.push_usi(usi)
        assert_like_fresh(copy)
    assert board.is_mated() == (listed == [])


def test_side_not_to_move_in_check_stays_in_check_after_a_move():
    board = Board("4k3R/9/9/9/9/9/9/9/4K4 b - 1")
    board.push_usi("5i5h")
    assert board.is_in_check()
    assert_like_fresh(board)
    board.pop()
    assert_like_fresh(board)


# Random SFEN-level edits of real positions, then random moves and undos: after every step the
# board answers as a board set up afresh from its SFEN, every listed move is accepted, and a
# refused move changes nothing.
SEEDS = [
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
]
PIECES = "PLNSBRGKplnsbrgk"
ODD_HANDS = ["3R", "3r", "31P", "31p", "7S7G", "3B3b", "7L7n", ""]


def board_cells(sfen):
    rows = sfen.split()[0].split("/")
    cells = []
    for row in rows:
        line = []
        i = 0
        while i < len(row):
            c = row[i]
            if c.isdigit():
                line += [""] * int(c)
            elif c == "+":
                line.append(row[i : i + 2])
                i += 1
            else:
                line.append(c)
            i += 1
        cells.append(line)
    return cells


def cells_to_sfen(cells, turn, hand):
    rows = []
    for line in cells:
        text, empty = "", 0
        for cell in line:
            if cell == "":
                empty += 1
                continue
            if empty:
                text += str(empty)
                empty = 0
            text += cell
        if empty:
            text += str(empty)
        rows.append(text)
    return f"{'/'.join(rows)} {turn} {hand or '-'} 1"


def edited_position(rng):
    cells = board_cells(rng.choice(SEEDS))
    for _ in range(rng.randrange(1, 6)):
        rank, file = rng.randrange(9), rng.randrange(9)
        cells[rank][file] = rng.choice(PIECES) if rng.randrange(3) else ""
    hand = rng.choice(ODD_HANDS)
    try:
        return Board(cells_to_sfen(cells, rng.choice("bw"), hand))
    except ValueError:
        return Board(cells_to_sfen(cells, rng.choice("bw"), ""))


@pytest.mark.parametrize("seed", range(8))
def test_random_odd_positions_answer_as_fresh_boards(seed):
    rng = random.Random(seed)
    for _ in range(25):
        board = edited_position(rng)
        assert_like_fresh(board)
        for _ in range(12):
            moves = board.legal_moves()
            if moves and rng.randrange(4):
                board.push_move(rng.choice(moves))
            elif board.pop() is None and not moves:
                break
            assert_like_fresh(board)
            for move in board.pseudo_legal_moves()[:20]:
                if move in board.legal_moves():
                    continue
                before = history(board)
                with pytest.raises(ValueError):
                    board.push_move(move)
                assert history(board) == before

import random

import pytest

from _tavlon import Board, BookEntry, BookKey, BookMove, MemoryBook, Move, Move32, book_key_after, book_key_from_position

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"


def test_key_after_equals_the_key_after_making_every_legal_move():
    """A sample of random games through the binding (the core test covers 2,000 positions)."""
    rng = random.Random(5)
    board = Board()
    checked = 0
    for _ in range(150):
        moves = board.legal_moves()
        if not moves:
            board = Board()
            continue
        sfen = board.to_sfen()
        for move in moves:
            predicted = book_key_after(board, move)
            assert board.to_sfen() == sfen
            board.push_move(move)
            assert predicted == book_key_from_position(board), move.to_usi()
            board.pop()
            checked += 1
        board.push_move(rng.choice(moves))
    assert checked > 3000


def test_captured_dragon_becomes_a_rook_in_hand():
    board = Board("4k4/9/9/9/4+r4/9/9/4R4/4K4 b - 1")
    key = book_key_after(board, Move.from_usi("5h5e"))
    board.push_usi("5h5e")
    assert key == book_key_from_position(board)
    assert board.to_sfen().endswith(" w R 2")


def test_key_ignores_the_ply_and_the_side_changes_it():
    early = book_key_from_position(Board("4k4/9/9/9/9/9/9/9/4K4 b P 1"))
    late = book_key_from_position(Board("4k4/9/9/9/9/9/9/9/4K4 b P 77"))
    white = book_key_from_position(Board("4k4/9/9/9/9/9/9/9/4K4 w P 1"))
    assert early == late and hash(early) == hash(late)
    assert early != white


@pytest.mark.parametrize("raw", [82, 127 << 7 | 40, 0x4000 | 32 << 7 | 40, 0xFFFF])
def test_key_after_moves_outside_the_key_tables_is_a_value_error(raw):
    with pytest.raises(ValueError, match="^book error: invalid data: move .* outside the key tables$"):
        book_key_after(Board(), Move(raw))


@pytest.mark.parametrize("mv, name", [(7739, "int"), ("7g7f", "str"), (Move32(7739), "Move32")])
def test_key_after_takes_only_a_move(mv, name):
    with pytest.raises(TypeError, match=f"^argument 'mv': '{name}' object cannot be cast as 'Move'$"):
        book_key_after(Board(), mv)
    with pytest.raises(TypeError, match="^argument 'board': 'int' object cannot be cast as 'Board'$"):
        book_key_from_position(1)


def test_book_key_value_members():
    board = Board()
    key = book_key_from_position(board)
    assert key.high == 0 and int(key) == key.low
    assert str(key) == f"0x{key.low:x}"
    assert repr(key) == f"BookKey(low=0x{key.low:x}, high=0x0)"
    # Find a key with the top bit set: its hash is negative, its int is not.
    for move in board.legal_moves():
        after = book_key_after(board, move)
        signed = after.low - 2**64 if after.low >= 2**63 else after.low
        assert hash(after) == (-2 if signed == -1 else signed)
        assert int(after) >= 0
    with pytest.raises(TypeError, match="^No constructor defined|cannot create"):
        BookKey()


@pytest.mark.parametrize("left, right", [("key", 1), (1, "key"), ("key", None)])
def test_book_key_compares_only_with_book_keys(left, right):
    key = book_key_from_position(Board())
    operands = [key if side == "key" else side for side in (left, right)]
    with pytest.raises(TypeError, match="^unsupported comparison for BookKey$"):
        operands[0] == operands[1]
    with pytest.raises(TypeError, match="^unsupported comparison for BookKey$"):
        operands[0] != operands[1]


def test_book_key_refuses_ordering():
    key = book_key_from_position(Board())
    with pytest.raises(TypeError, match="^BookKey only supports == and !=$"):
        key < key


def test_book_move_fields_and_texts():
    move = BookMove(Move.from_usi("7g7f"), -32768, 65535)
    assert (move.mv, move.score, move.depth) == (Move.from_usi("7g7f"), -32768, 65535)
    assert str(move) == "7g7f"
    assert repr(move) == "BookMove(move=7g7f, score=-32768, depth=65535)"
    assert repr(BookMove(Move(0), 0, 0)) == "BookMove(move=none, score=0, depth=0)"
    assert str(BookMove(Move(516), 0, 0)) == ""
    assert BookMove(mv=Move(1), score=2, depth=3).depth == 3
    assert move != BookMove(Move.from_usi("7g7f"), -32768, 65535)  # identity


@pytest.mark.parametrize("args, error, message", [
    ((Move(1), 32768, 0), OverflowError, "^out of range integral type conversion attempted$"),
    ((Move(1), 0, -1), OverflowError, "^out of range integral type conversion attempted$"),
    ((7739, 0, 0), TypeError, "^argument 'mv': 'int' object cannot be cast as 'Move'$"),
])
def test_book_move_argument_errors(args, error, message):
    with pytest.raises(error, match=message):
        BookMove(*args)


def test_entry_moves_are_fresh_lists():
    book = MemoryBook()
    key = book_key_from_position(Board())
    book.insert_move(key, BookMove(Move.from_usi("7g7f"), 1, 2))
    entry = book.get(key)
    assert isinstance(entry, BookEntry)
    assert repr(entry) == f"BookEntry(key={key}, moves=1)"
    moves = entry.moves
    moves.clear()
    assert len(entry) == 1 and len(entry.moves) == 1
    assert entry.moves is not entry.moves
    assert entry.key == key

import pytest

from _tavlon import AperyMove, AperyMove32, Move, Move32, MoveType, Piece, PieceType, Square, to_move

MOVE_CLASSES = [(Move, 16), (Move32, 32), (AperyMove, 16), (AperyMove32, 32)]
SPECIALS = [("MOVE_NONE", 0, "none"), ("MOVE_NULL", 129, "null"), ("MOVE_RESIGN", 258, "resign"),
            ("MOVE_WIN", 387, "win"), ("MOVE_END", 516, "")]


def usi_move(text):
    """The 16-bit move of a USI text, built from the bit layout."""
    square = lambda s: (int(s[0]) - 1) * 9 + ord(s[1]) - ord("a")
    if text[1] == "*":
        return 0x4000 | ("PLNSBRG".index(text[0]) + 1) << 7 | square(text[2:4])
    return square(text[0:2]) << 7 | square(text[2:4]) | (0x8000 if text.endswith("+") else 0)


@pytest.mark.parametrize("cls, width", MOVE_CLASSES)
def test_constructor_range(cls, width):
    assert cls.__module__ == "builtins"
    assert cls.__text_signature__ == "(value)"
    assert cls.__doc__ is None
    for value in [0, 7, 2**width - 1]:
        move = cls(value)
        assert move.value == value
        assert int(move) == value
        assert hash(move) == value
        assert cls(value=value) == value
    for value in [2**width, -1]:
        with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
            cls(value)
    with pytest.raises(TypeError, match="^argument 'value': 'float' object cannot be interpreted as an integer$"):
        cls(1.0)


@pytest.mark.parametrize("cls, width", MOVE_CLASSES)
def test_comparison(cls, width):
    name = cls.__name__
    move = cls(5)
    assert move == 5 and 5 == move and move == cls(5)
    assert (move == True) is False
    assert cls(1) == True
    assert move != 6 and move != cls(6)
    others = [c(5) for c, _ in MOVE_CLASSES if c is not cls]
    for other in [-1, 2**width, None, 5.0, "5", *others]:
        for operator in ["==", "!=", "<"]:
            with pytest.raises(TypeError) as raised:
                eval(f"move {operator} other")
            assert str(raised.value) == f"unsupported comparison for {name}"
    for operator in ["<", "<=", ">", ">="]:
        with pytest.raises(TypeError) as raised:
            eval(f"move {operator} 6")
        assert str(raised.value) == f"{name} only supports == and !="
    assert {move: 1}[5] == 1
    assert bool(cls(0)) is True
    with pytest.raises(TypeError):
        range(cls(7))


@pytest.mark.parametrize("name, value, text", SPECIALS)
def test_special_constants(name, value, text):
    for cls in (Move, Move32):
        constant = getattr(cls, name)
        assert type(constant) is cls
        assert constant is getattr(cls, name)
        assert constant.value == value
        assert constant.to_usi() == text
        assert str(constant) == text
        assert repr(constant) == f"{cls.__name__}({text})"
        assert not constant.is_normal()
        assert constant.move_type == MoveType.NORMAL
    assert Move32(value).to_csa() is None
    assert Move(value).to_apery() == value
    assert AperyMove(value).to_move() == value
    assert AperyMove32(value).to_move() == value
    assert AperyMove32(value).to_apery_move() == value
    assert not AperyMove(value).is_normal()
    assert AperyMove(value).to_usi() == text


def test_special_values_read_as_bit_patterns():
    resign = Move.MOVE_RESIGN
    assert resign.to_sq == 2
    assert resign.from_sq == 2
    assert not resign.is_drop()
    assert resign.dropped_piece_type is None
    assert Move(258).to_usi() == "resign"


@pytest.mark.parametrize(
    "text, to_sq, from_sq, move_type, dropped",
    [
        ("7g7f", "7f", "7g", MoveType.NORMAL, None),
        ("8h2b+", "2b", "8h", MoveType.PROMOTION, None),
        ("1a9i", "9i", "1a", MoveType.NORMAL, None),
        ("P*7f", "7f", "1b", MoveType.DROP, PieceType.PAWN),
        ("G*5e", "5e", "1h", MoveType.DROP, PieceType.GOLD),
    ],
)
def test_move_from_usi(text, to_sq, from_sq, move_type, dropped):
    for cls in (Move, Move32):
        move = cls.from_usi(text)
        assert move == usi_move(text)
        assert str(move.to_sq) == to_sq and isinstance(move.to_sq, Square)
        assert str(move.from_sq) == from_sq
        assert move.move_type == move_type
        assert move.dropped_piece_type == dropped if dropped is not None else move.dropped_piece_type is None
        assert move.is_drop() is (move_type == MoveType.DROP)
        assert move.is_promotion() is (move_type == MoveType.PROMOTION)
        assert move.is_normal()
        assert move.to_usi() == text
        assert repr(move) == f"{cls.__name__}({text})"
    assert Move32.from_usi(text).piece_after_move == Piece(0)
    assert Move32.from_usi(text).to_move() == Move.from_usi(text)


@pytest.mark.parametrize("text", ["none", "null", "0000", "resign", "win", "", "7g7z", "7g", "Q*5e", "7g7f7e"[:3]])
def test_move_from_usi_refuses(text):
    for cls in (Move, Move32):
        with pytest.raises(ValueError, match="^invalid USI move$"):
            cls.from_usi(text)


def test_from_usi_argument_type():
    for cls in (Move, Move32, AperyMove):
        with pytest.raises(TypeError, match="^argument 'usi': 'bytes' object cannot be cast as 'str'$"):
            cls.from_usi(b"7g7f")
    assert not hasattr(AperyMove32, "from_usi")


@pytest.mark.parametrize(
    "value, normal, text, move_type",
    [
        (0x7FFF, False, "", MoveType.DROP),
        (0x4000 | 8 << 7 | 40, False, "", MoveType.DROP),
        (0x4000 | 0 << 7 | 40, False, "", MoveType.DROP),
        (0xC000 | 1 << 7 | 40, True, "P*5e", MoveType.NORMAL),
        (81 << 7 | 40, False, "", MoveType.NORMAL),
        (40 << 7 | 81, False, "", MoveType.NORMAL),
        (40 << 7 | 40, True, "5e5e", MoveType.NORMAL),
    ],
)
def test_malformed_and_odd_moves(value, normal, text, move_type):
    move = Move(value)
    assert move.is_normal() is normal
    assert move.to_usi() == text
    assert repr(move) == f"Move({text})"
    assert move.move_type == move_type


def test_getters_read_unchecked_bits():
    move = Move(0x7FFF)
    assert move.to_sq.value == 127
    assert str(move.to_sq) == "INVALID"
    assert move.dropped_piece_type.value == 127
    assert Move32(0x1F << 16).piece_after_move.value == 31
    assert Move32(0xFFE00000).piece_after_move == Piece(0)


@pytest.mark.parametrize(
    "text, piece, csa",
    [
        ("7g7f", 1, "7776FU"),
        ("3c3d", 17, "3334FU"),
        ("8h2b+", 13, "8822UM"),
        ("2b8h+", 29, "2288UM"),
        ("P*5e", 1, "0055FU"),
        ("G*5e", 23, "0055KI"),
        ("5i5h", 8, "5958OU"),
    ],
)
def test_move32_to_csa(text, piece, csa):
    move = Move32(usi_move(text) | piece << 16)
    assert move.to_csa() == csa
    assert move.piece_after_move == piece
    assert move.to_move() == usi_move(text)
    assert move != Move32.from_usi(text)


def test_move32_to_csa_without_a_text():
    assert Move32.from_usi("7g7f").to_csa() is None
    assert Move32(0x7FFF | 1 << 16).to_csa() is None


# USI text, Apery origin field, promotion bit
APERY_FORMS = [
    ("7g7f", 60, False),
    ("8h2b+", 70, True),
    ("P*7f", 81, False),
    ("L*5e", 82, False),
    ("G*5e", 87, False),
]


@pytest.mark.parametrize("text, origin, promotion", APERY_FORMS)
def test_apery_forms(text, origin, promotion):
    move = Move.from_usi(text)
    apery = move.to_apery()
    assert type(apery) is AperyMove
    assert apery == AperyMove.from_usi(text)
    assert apery.value >> 7 & 0x7F == origin
    assert bool(apery.value & 0x4000) is promotion
    assert apery.value & 0x8000 == 0
    assert apery.to_move() == move
    assert apery.to_usi() == text
    assert str(apery) == text
    assert repr(apery) == f"AperyMove({text})"
    assert apery.is_normal()
    assert apery.is_promotion() is promotion
    assert apery.to_sq == move.to_sq
    if origin >= 81:
        assert apery.is_drop()
        assert apery.from_sq == Square.NONE
        assert apery.dropped_piece_type == origin - 80
        assert apery.move_type == MoveType.DROP
    else:
        assert not apery.is_drop()
        assert apery.from_sq == origin
        assert apery.dropped_piece_type is None
        assert apery.move_type == move.move_type
    # The 32-bit form keeps the 16-bit form in its low half.
    wide = AperyMove32(apery.value | 5 << 16 | 3 << 20 | 0xAB << 24)
    assert wide.to_apery_move() == apery
    assert wide.to_move() == move
    assert wide.to_usi() == text
    assert repr(wide) == f"AperyMove32({text})"
    assert wide.move_type == apery.move_type
    assert wide.from_sq == apery.from_sq
    assert wide.is_normal()


def test_apery_round_trip_of_every_move():
    for value in range(65536):
        move = Move(value)
        apery = move.to_apery()
        assert apery.value & 0x8000 == 0
        if move.is_normal():
            # A drop's promotion bit survives too: the Apery form keeps it in bit 14.
            assert apery.to_move() == move, value
            assert apery.to_usi() == move.to_usi(), value


def test_apery_from_usi_reads_special_words():
    assert [AperyMove.from_usi(t).value for t in ["none", "null", "0000", "resign", "win"]] == [0, 129, 129, 258, 387]
    resign = AperyMove.from_usi("resign")
    assert resign.to_usi() == "resign"
    assert not resign.is_normal()
    with pytest.raises(ValueError, match="^invalid USI move$"):
        AperyMove.from_usi("7g7z")


def test_apery_promotion_moves_between_bits():
    apery = AperyMove.from_usi("7c7b+")
    assert apery.value & 0x4000 and not apery.value & 0x8000
    assert apery.to_move().value & 0x8000
    assert apery.move_type == MoveType.PROMOTION


def test_apery_bit15_only_counts_in_the_value():
    plain = AperyMove.from_usi("P*7f")
    marked = AperyMove(plain.value | 0x8000)
    for member in ["to_sq", "from_sq", "move_type", "dropped_piece_type"]:
        assert getattr(marked, member) == getattr(plain, member)
    for member in ["is_drop", "is_promotion", "is_normal", "to_usi", "to_move"]:
        assert getattr(marked, member)() == getattr(plain, member)()
    assert marked != plain
    assert hash(marked) != hash(plain)


def test_apery_odd_origins():
    odd = AperyMove(100 << 7 | 40)
    assert odd.is_drop()
    assert odd.move_type == MoveType.DROP
    assert odd.dropped_piece_type == 20
    assert not odd.is_normal()
    assert odd.to_usi() == ""
    promoted_drop = AperyMove(0x4000 | 81 << 7 | 40)
    assert promoted_drop.move_type == MoveType.DROP
    assert promoted_drop.is_promotion()


@pytest.mark.parametrize(
    "value, before, after, captured",
    [
        (4 << 16 | 0x4000 | 60 << 7 | 59, 4, 12, 0),
        (7 << 16 | 0x4000 | 60 << 7 | 59, 7, 7, 0),
        (13 << 16 | 0x4000 | 60 << 7 | 59, 13, 13, 0),
        (6 << 16 | 5 << 20 | 60 << 7 | 59, 6, 6, 5),
        (81 << 7 | 59, 0, 1, 0),
        (87 << 7 | 59, 0, 7, 0),
    ],
)
def test_apery_move32_piece_types(value, before, after, captured):
    move = AperyMove32(value)
    assert move.piece_type_before == before and isinstance(move.piece_type_before, PieceType)
    assert move.piece_type_after == after
    assert move.captured_piece_type == captured
    assert move.is_capture() is (captured != 0)


def test_to_move_takes_every_move_form():
    assert to_move(Move32.from_usi("7g7f")) == Move.from_usi("7g7f")
    assert to_move(Move32(usi_move("7g7f") | 1 << 16)) == usi_move("7g7f")
    with pytest.raises(TypeError, match=r"^to_move\(\) expects Move, Move32, or int$"):
        to_move(AperyMove(5))

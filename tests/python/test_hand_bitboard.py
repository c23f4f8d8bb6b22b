import pytest

from _tavlon import Bitboard, Color, Hand, PieceType, Square

# (piece type, first bit, field width)
HAND_FIELDS = [
    (PieceType.PAWN, 0, 5),
    (PieceType.LANCE, 8, 3),
    (PieceType.KNIGHT, 12, 3),
    (PieceType.SILVER, 16, 3),
    (PieceType.BISHOP, 20, 2),
    (PieceType.ROOK, 24, 2),
    (PieceType.GOLD, 28, 3),
]


@pytest.mark.parametrize("cls, signature", [(Hand, "()"), (Bitboard, "()")])
def test_class_identity(cls, signature):
    assert cls.__module__ == "builtins"
    assert cls.__text_signature__ == signature
    assert cls.__doc__ is None
    with pytest.raises(TypeError):
        cls(0)


def test_new_hand_is_empty():
    hand = Hand()
    assert hand.value == 0
    assert int(hand) == 0
    assert hand.is_empty()
    assert str(hand) == "0x0"
    assert repr(hand) == "Hand(0x0)"


@pytest.mark.parametrize("piece_type, shift, width", HAND_FIELDS)
def test_hand_fields(piece_type, shift, width):
    hand = Hand()
    hand.add(piece_type, 2)
    assert hand.value == 2 << shift
    assert hand.count(piece_type) == 2
    assert hand.count(piece_type=piece_type) == 2
    for other, _, _ in HAND_FIELDS:
        if other != piece_type:
            assert hand.count(other) == 0
    hand.sub(piece_type, None)
    assert hand.count(piece_type) == 1
    hand.add(piece_type=piece_type, amount=(1 << width) - 2)
    assert hand.count(piece_type) == (1 << width) - 1


def test_hand_texts_and_sums():
    hand = Hand()
    hand.add(PieceType.LANCE, 2)
    assert hand.value == 512
    assert repr(hand) == "Hand(0x200)"
    assert str(hand) == "0x200"
    hand.add(PieceType.ROOK, 1)
    assert hand.value == 2**24 + 512
    hand.add(PieceType.PAWN, None)
    assert hand.count(PieceType.PAWN) == 1


def test_hand_counts_run_past_their_fields():
    hand = Hand()
    hand.add(PieceType.PAWN, 32)
    assert hand.value == 32
    assert hand.count(PieceType.PAWN) == 0
    assert not hand.is_empty()
    hand = Hand()
    hand.add(PieceType.PAWN, 256)
    assert hand.count(PieceType.LANCE) == 1
    hand = Hand()
    hand.add(PieceType.GOLD, 2**32 - 1)
    assert hand.value == (2**32 - 2**28)


def test_hand_subtraction_wraps():
    hand = Hand()
    hand.sub(PieceType.PAWN, 1)
    assert hand.value == 2**32 - 1
    assert [hand.count(piece_type) for piece_type, _, _ in HAND_FIELDS] == [31, 7, 7, 7, 3, 3, 7]


@pytest.mark.parametrize(
    "piece_type, text",
    [(PieceType.KING, "K"), (PieceType.PRO_PAWN, "+P"), (PieceType.NO_PIECE_TYPE, "?"), (PieceType.GOLD_LIKE, "?"),
     (PieceType.DRAGON, "+R")],
)
def test_hand_refuses_piece_types_it_cannot_hold(piece_type, text):
    hand = Hand()
    message = f"^piece type {text.replace('+', '[+]').replace('?', '[?]')} cannot be converted to a hand piece$"
    with pytest.raises(ValueError, match=message):
        hand.count(piece_type)
    with pytest.raises(ValueError, match=message):
        hand.add(piece_type, 1)
    with pytest.raises(ValueError, match=message):
        hand.sub(piece_type, 1)
    assert hand.value == 0


@pytest.mark.parametrize("amount", [-1, 2**32, 2**40])
def test_hand_amount_range_is_tested_first(amount):
    hand = Hand()
    with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
        hand.add(PieceType.KING, amount)
    with pytest.raises(OverflowError):
        hand.sub(PieceType.PAWN, amount)
    assert hand.value == 0


def test_hand_argument_errors():
    hand = Hand()
    with pytest.raises(TypeError, match=r"^Hand.add\(\) missing 1 required positional argument: 'amount'$"):
        hand.add(PieceType.PAWN)
    with pytest.raises(TypeError, match="^argument 'piece_type': 'int' object cannot be cast as 'PieceType'$"):
        hand.add(1, 1)
    with pytest.raises(TypeError, match="^argument 'amount': 'float' object cannot be interpreted as an integer$"):
        hand.add(PieceType.PAWN, 1.0)


def test_hand_amount_conversion_sees_the_hand_borrowed():
    hand = Hand()
    seen = []

    class Sneaky:
        def __index__(self):
            for read in (lambda: hand.value, lambda: hand.count(PieceType.PAWN)):
                with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
                    read()
            seen.append(True)
            return 3

    hand.add(PieceType.PAWN, Sneaky())
    assert seen == [True]
    assert hand.value == 3


def test_identity_comparison_and_hashing():
    assert Hand() != Hand()
    assert Bitboard() != Bitboard()
    hand = Hand()
    assert hand == hand
    assert hash(hand) == hash(hand)
    assert {Bitboard.ALL: 1}[Bitboard.ALL] == 1
    assert bool(Bitboard()) is True
    assert bool(Hand()) is True
    with pytest.raises(TypeError):
        Hand() < Hand()
    with pytest.raises(TypeError):
        range(Hand())


def test_constants_are_shared_and_mutable():
    assert Hand.ZERO is Hand.ZERO
    assert Bitboard.ALL is Bitboard.ALL
    Hand.ZERO.add(PieceType.PAWN, 1)
    try:
        assert Hand.ZERO.value == 1
    finally:
        Hand.ZERO.sub(PieceType.PAWN, 1)
    Bitboard.EMPTY.set(Square(0))
    try:
        assert Bitboard.EMPTY.packed == 1
    finally:
        Bitboard.EMPTY.clear(Square(0))
    assert Bitboard.EMPTY.is_empty()


def test_bitboard_constants():
    assert Bitboard.EMPTY.parts == (0, 0)
    assert repr(Bitboard.EMPTY) == "Bitboard(0x0)"
    assert Bitboard.ALL.parts == (2**63 - 1, 2**18 - 1)
    assert Bitboard.ALL.count() == 81
    assert int(Bitboard.ALL) == 2**81 - 1
    assert Bitboard.ALL.packed == 2**81 - 1
    assert repr(Bitboard.ALL) == "Bitboard(0x1" + "f" * 20 + ")"
    assert Bitboard.from_parts(2**64 - 1, 2**64 - 1).parts == Bitboard.ALL.parts
    with pytest.raises(OverflowError):
        Bitboard.from_parts(-1, 0)
    with pytest.raises(OverflowError):
        Bitboard.from_parts(0, 2**64)


@pytest.mark.parametrize("value", [0, 1, 40, 62, 63, 64, 79, 80])
def test_bitboard_single_squares(value):
    bitboard = Bitboard.from_square(Square(value))
    assert bitboard.packed == 1 << value
    assert int(bitboard) == 1 << value
    assert bitboard.parts == ((1 << value, 0) if value < 63 else (0, 1 << (value - 63)))
    assert bitboard.count() == 1
    assert bitboard.test(Square(value))
    assert repr(bitboard) == f"Bitboard({hex(1 << value)})"
    assert bitboard.mirror_file().packed == 1 << int(Square(value).mirror_file())
    assert bitboard.flip_side().packed == 1 << (80 - value)
    assert bitboard.pop_lsb() == value
    assert bitboard.is_empty()
    assert bitboard.pop_lsb() is None


def test_bitboard_text():
    bitboard = Bitboard()
    bitboard.set(Square.from_usi("9a"))
    bitboard.set(Square.from_usi("1i"))
    bitboard.set(Square.from_usi("7g"))
    assert str(bitboard) == (
        "Bitboard(\n"
        "  000000001\n"
        "  000000000\n"
        "  001000000\n"
        "  000000000\n"
        "  000000000\n"
        "  000000000\n"
        "  000000000\n"
        "  000000000\n"
        "  100000000\n"
        ")"
    )


def test_bitboard_mutation():
    bitboard = Bitboard()
    square = Square.from_usi("7g")
    bitboard.set(square)
    bitboard.set(square=square)
    assert bitboard.count() == 1
    assert str(bitboard.mirror_file().pop_lsb()) == "3g"
    assert str(bitboard.flip_side().pop_lsb()) == "3c"
    bitboard.clear(square)
    assert bitboard.is_empty()
    assert not bitboard.test(square)


def test_pop_lsb_walks_the_words_in_order():
    bitboard = Bitboard.from_parts(*Bitboard.ALL.parts)
    popped = [bitboard.pop_lsb() for _ in range(81)]
    assert popped == list(range(81))
    assert bitboard.pop_lsb() is None
    assert Bitboard.ALL.count() == 81


def test_bitboard_none_bit_lies_outside_the_board():
    bitboard = Bitboard()
    bitboard.set(Square.NONE)
    assert not bitboard.is_empty()
    assert bitboard.count() == 1
    assert bitboard.packed == 2**81
    assert bitboard.test(Square.NONE)
    assert "1" not in str(bitboard)
    assert bitboard.mirror_file().is_empty()
    assert bitboard.flip_side().is_empty()
    assert Bitboard.from_square(Square.NONE).packed == 2**81
    assert bitboard.pop_lsb() == Square.NONE
    assert bitboard.is_empty()


@pytest.mark.parametrize("square", [Square.NONE.mirror_file(), Square.NONE.flip_side()])
def test_bitboard_refuses_bytes_above_none(square):
    bitboard = Bitboard()
    for call in (bitboard.set, bitboard.clear, bitboard.test, Bitboard.from_square):
        with pytest.raises(ValueError, match="^invalid square value$"):
            call(square)
    assert bitboard.is_empty()


def test_bitboard_argument_errors():
    with pytest.raises(TypeError, match="^argument 'square': 'int' object cannot be cast as 'Square'$"):
        Bitboard().set(5)
    with pytest.raises(TypeError, match="^argument 'square': 'Color' object cannot be cast as 'Square'$"):
        Bitboard().test(Color.BLACK)
    with pytest.raises(TypeError, match="^argument 'square': 'NoneType' object cannot be cast as 'Square'$"):
        Bitboard.from_square(None)

import weakref

import pytest

from _tavlon import Color, Piece, PieceType, Square

BYTE_CLASSES = [Color, PieceType, Piece, Square]


@pytest.mark.parametrize("cls", BYTE_CLASSES)
def test_class_identity(cls):
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == cls.__name__
    assert cls.__text_signature__ == "(value)"
    assert cls.__doc__ is None
    instance = cls(None)
    with pytest.raises(AttributeError):
        instance.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(instance)
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


@pytest.mark.parametrize(
    "cls, default",
    [(Color, Color.BLACK), (PieceType, PieceType.NO_PIECE_TYPE), (Piece, 0), (Square, Square.NONE)],
)
def test_none_gives_the_default(cls, default):
    assert cls(None) == default
    assert cls(value=None) == default


@pytest.mark.parametrize(
    "cls, accepted, refused, message",
    [
        (Color, [0, 1], [2, -1, 127], "invalid color value"),
        (PieceType, [0, 1, 14, 15], [16, -1, 127], "invalid piece type value"),
        (Piece, [0, 1, 15, 17, 30, 31], [16, 32, -1, 48], "invalid piece value"),
        (Square, [0, 60, 80, 81], [82, -1, 127], "invalid square value"),
    ],
)
def test_constructor_range(cls, accepted, refused, message):
    for value in accepted:
        assert cls(value).value == value
    for value in refused:
        with pytest.raises(ValueError, match=f"^{message}$"):
            cls(value)


@pytest.mark.parametrize("cls", BYTE_CLASSES)
@pytest.mark.parametrize("value", [128, -129, 1000])
def test_constructor_overflow(cls, value):
    with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
        cls(value)


@pytest.mark.parametrize("cls", BYTE_CLASSES)
def test_constructor_beyond_64_bits_keeps_the_interpreters_overflow(cls):
    with pytest.raises(OverflowError) as raised:
        cls(2**64)
    assert str(raised.value) != "out of range integral type conversion attempted"


@pytest.mark.parametrize("cls", BYTE_CLASSES)
def test_constructor_argument_errors(cls):
    with pytest.raises(TypeError, match=rf"^{cls.__name__}.__new__\(\) missing 1 required positional argument: 'value'$"):
        cls()
    with pytest.raises(TypeError, match="^argument 'value': 'str' object cannot be interpreted as an integer$"):
        cls("1")
    with pytest.raises(TypeError, match="^argument 'value': 'float' object cannot be interpreted as an integer$"):
        cls(1.0)


@pytest.mark.parametrize(
    "constant, value, text, representation",
    [
        (Color.BLACK, 0, "Black", "Color(Black)"),
        (Color.WHITE, 1, "White", "Color(White)"),
        (PieceType.NO_PIECE_TYPE, 0, "?", "PieceType(?)"),
        (PieceType.PAWN, 1, "P", "PieceType(P)"),
        (PieceType.LANCE, 2, "L", "PieceType(L)"),
        (PieceType.KNIGHT, 3, "N", "PieceType(N)"),
        (PieceType.SILVER, 4, "S", "PieceType(S)"),
        (PieceType.BISHOP, 5, "B", "PieceType(B)"),
        (PieceType.ROOK, 6, "R", "PieceType(R)"),
        (PieceType.GOLD, 7, "G", "PieceType(G)"),
        (PieceType.KING, 8, "K", "PieceType(K)"),
        (PieceType.PRO_PAWN, 9, "+P", "PieceType(+P)"),
        (PieceType.PRO_LANCE, 10, "+L", "PieceType(+L)"),
        (PieceType.PRO_KNIGHT, 11, "+N", "PieceType(+N)"),
        (PieceType.PRO_SILVER, 12, "+S", "PieceType(+S)"),
        (PieceType.HORSE, 13, "+B", "PieceType(+B)"),
        (PieceType.DRAGON, 14, "+R", "PieceType(+R)"),
        (PieceType.GOLD_LIKE, 15, "?", "PieceType(?)"),
        (Square.NONE, 81, "NONE", "Square(NONE)"),
    ],
)
def test_constants(constant, value, text, representation):
    cls = type(constant)
    assert constant.value == value
    assert int(constant) == value
    assert str(constant) == text
    assert repr(constant) == representation
    assert getattr(cls, constant_name(constant)) is constant
    assert cls(value) is not constant
    assert cls(value) == constant


def constant_name(constant):
    return next(name for name, value in vars(type(constant)).items() if value is constant)


@pytest.mark.parametrize(
    "value, text",
    [(0, " "), (1, "P"), (8, "K"), (14, "+R"), (15, "?"), (17, "p"), (24, "k"), (30, "+r"), (31, "?")],
)
def test_piece_text(value, text):
    assert str(Piece(value)) == text
    assert repr(Piece(value)) == f"Piece({text})"


@pytest.mark.parametrize(
    "value, text", [(0, "1a"), (8, "1i"), (40, "5e"), (59, "7f"), (60, "7g"), (80, "9i"), (81, "NONE")]
)
def test_square_text(value, text):
    square = Square(value)
    assert square.to_usi() == text
    assert str(square) == text
    assert repr(square) == f"Square({text})"
    assert Square.from_usi(text) == value


def test_instances_have_no_truth_or_index_slots():
    for instance in [Color.BLACK, PieceType.NO_PIECE_TYPE, Piece(0), Square(0)]:
        assert bool(instance) is True
        with pytest.raises(TypeError):
            range(instance)
        with pytest.raises(TypeError):
            [1, 2][instance]


@pytest.mark.parametrize(
    "text, expected",
    [("b", 0), ("B", 0), ("w", 1), ("W", 1), ("black", 0), ("Black", 0), ("WHITE", 1), ("wHiTe", 1)],
)
def test_color_from_usi(text, expected):
    assert Color.from_usi(text) == expected
    assert Color.from_usi(usi=text) == expected


class OwnCaseMapping(str):
    """A str whose own case mapping lies; the text alone decides."""

    def lower(self):
        return "black"

    def upper(self):
        return "K"


def test_from_usi_reads_str_subclasses_by_their_text():
    assert Color.from_usi(OwnCaseMapping("White")) == Color.WHITE
    assert Piece.from_usi(OwnCaseMapping("p")) == 17
    with pytest.raises(ValueError, match="^invalid color string: x$"):
        Color.from_usi(OwnCaseMapping("x"))


@pytest.mark.parametrize("text", ["", "x", "bl", "black ", " white", "0"])
def test_color_from_usi_refuses(text):
    with pytest.raises(ValueError) as raised:
        Color.from_usi(text)
    assert str(raised.value) == f"invalid color string: {text}"


def test_color_members():
    assert Color.BLACK.is_black() and not Color.BLACK.is_white()
    assert Color.WHITE.is_white() and not Color.WHITE.is_black()
    assert Color.BLACK.flip() == Color.WHITE
    assert Color.WHITE.opponent() == Color.BLACK
    assert Color.from_usi.__text_signature__ == "($cls, usi)"
    assert Color.flip.__text_signature__ == "($self)"
    assert Color.flip.__doc__ is None
    with pytest.raises(TypeError, match="^argument 'usi': 'int' object cannot be cast as 'str'$"):
        Color.from_usi(0)


@pytest.mark.parametrize(
    "text, expected",
    [("P", 1), ("L", 2), ("N", 3), ("S", 4), ("B", 5), ("R", 6), ("G", 7), ("K", 8),
     ("+P", 9), ("+L", 10), ("+N", 11), ("+S", 12), ("+B", 13), ("+R", 14)],
)
def test_piece_type_from_usi(text, expected):
    piece_type = PieceType.from_usi(text)
    assert piece_type == expected
    assert piece_type.to_usi() == text


@pytest.mark.parametrize("text", ["p", "+G", "+K", "", "+", "PP", " P"])
def test_piece_type_from_usi_refuses(text):
    with pytest.raises(ValueError) as raised:
        PieceType.from_usi(text)
    assert str(raised.value) == f"invalid piece type: {text}"


@pytest.mark.parametrize(
    "value, promotable, promoted, promotes_to, demotes_to",
    [
        (0, False, False, 0, 0),
        (1, True, False, 9, 1),
        (6, True, False, 14, 6),
        (7, False, False, 7, 7),
        (8, False, False, 8, 8),
        (9, False, True, 9, 1),
        (14, False, True, 14, 6),
        (15, False, True, 15, 15),
    ],
)
def test_piece_type_promotion(value, promotable, promoted, promotes_to, demotes_to):
    piece_type = PieceType(value)
    assert piece_type.is_promotable() is promotable
    assert piece_type.is_promoted() is promoted
    assert piece_type.promote() == promotes_to
    assert piece_type.demote() == demotes_to


@pytest.mark.parametrize(
    "text, expected",
    [(" ", 0), ("P", 1), ("p", 17), ("K", 8), ("k", 24), ("+r", 30), ("+R", 14), ("+p", 25), ("g", 23)],
)
def test_piece_from_usi(text, expected):
    assert Piece.from_usi(text) == expected


@pytest.mark.parametrize(
    "text, reported",
    [("x", "X"), ("+k", "+K"), ("", ""), ("+", "+"), ("pp", "PP"), ("ｐ", "Ｐ"), ("  ", "  ")],
)
def test_piece_from_usi_reports_the_upper_cased_text(text, reported):
    with pytest.raises(ValueError) as raised:
        Piece.from_usi(text)
    assert str(raised.value) == f"invalid piece type: {reported}"


@pytest.mark.parametrize(
    "value, color, piece_type, promoted, promotes_to, unpromoted, base",
    [
        (1, 0, 1, False, 9, 1, 1),
        (9, 0, 9, True, 9, 1, 1),
        (8, 0, 8, False, 8, 0, 0),
        (24, 1, 8, False, 24, 16, 0),
        (30, 1, 14, True, 30, 22, 6),
        (21, 1, 5, False, 29, 21, 5),
        (15, 0, 15, True, 15, 7, 7),
        (31, 1, 15, True, 31, 23, 7),
    ],
)
def test_piece_parts(value, color, piece_type, promoted, promotes_to, unpromoted, base):
    piece = Piece(value)
    assert piece.color == color and isinstance(piece.color, Color)
    assert piece.piece_type == piece_type and isinstance(piece.piece_type, PieceType)
    assert piece.is_promoted() is promoted
    assert piece.promote().value == promotes_to
    assert piece.unpromoted_piece().value == unpromoted
    assert piece.base_piece_type() == base


def test_piece_from_color_type():
    assert Piece.from_color_type(Color.WHITE, PieceType.DRAGON) == 30
    assert Piece.from_color_type(color=Color.BLACK, piece_type=PieceType.PAWN) == 1
    no_type = Piece.from_color_type(Color.WHITE, PieceType.NO_PIECE_TYPE)
    assert no_type.value == 16
    assert no_type.color == Color.WHITE
    assert no_type.piece_type == PieceType.NO_PIECE_TYPE
    assert str(no_type) == "?"
    with pytest.raises(TypeError, match="^argument 'color': 'int' object cannot be cast as 'Color'$"):
        Piece.from_color_type(0, PieceType.PAWN)
    with pytest.raises(TypeError, match="^argument 'piece_type': 'Color' object cannot be cast as 'PieceType'$"):
        Piece.from_color_type(Color.BLACK, Color.BLACK)


def test_square_constructors():
    assert Square.from_index(0) == 0
    assert Square.from_index(80) == 80
    assert Square.from_file_rank(6, 6) == 60
    assert Square.from_file_rank(file=8, rank=8) == 80
    for index in [81, 82, 2**63]:
        with pytest.raises(ValueError, match="^square index out of range$"):
            Square.from_index(index)
    with pytest.raises(OverflowError):
        Square.from_index(-1)
    for file, rank in [(-1, 0), (9, 0), (0, 9), (0, -1)]:
        with pytest.raises(ValueError, match=r"^file and rank must be in 0\.\.8$"):
            Square.from_file_rank(file, rank)
    with pytest.raises(TypeError, match="^argument 'file': 'NoneType' object cannot be interpreted as an integer$"):
        Square.from_file_rank(None, 0)
    with pytest.raises(TypeError, match=r"^Square.from_file_rank\(\) missing 2 required positional arguments: 'file' and 'rank'$"):
        Square.from_file_rank()


@pytest.mark.parametrize(
    "text, message",
    [("7z", "invalid rank character: z"), ("0a", "invalid file character: 0"), ("none", "invalid square string: none"),
     ("", "invalid square string: "), ("7g7f", "invalid square string: 7g7f")],
)
def test_square_from_usi_refuses(text, message):
    with pytest.raises(ValueError) as raised:
        Square.from_usi(text)
    assert str(raised.value) == message


def test_square_geometry():
    for value in range(81):
        square = Square(value)
        assert (square.file, square.rank) == divmod(value, 9)
        assert square.mirror_file() == (8 - square.file) * 9 + square.rank
        assert square.flip_side() == 80 - value
        assert square.mirror_file().mirror_file() == value
        assert square.is_valid() and not square.is_none()
    assert str(Square(60).mirror_file()) == "3g"
    assert str(Square(60).flip_side()) == "3c"


def test_square_none_and_invalid_bytes():
    assert Square.NONE.file == -1 and Square.NONE.rank == -1
    assert Square.NONE.is_valid() and Square.NONE.is_none()
    mirrored = Square.NONE.mirror_file()
    assert int(mirrored) == -9
    assert not mirrored.is_valid()
    assert str(mirrored) == "INVALID"
    assert repr(mirrored) == "Square(INVALID)"
    assert mirrored.mirror_file() == Square.NONE
    # Bytes above NONE have no file or rank either.
    assert (mirrored.file, mirrored.rank) == (-1, -1)
    flipped = Square.NONE.flip_side()
    assert int(flipped) == -1
    assert hash(flipped) == -2
    assert flipped.value == -1
    assert flipped == -1
    assert (flipped.file, flipped.rank) == (-1, -1)


@pytest.mark.parametrize("instance", [Color.WHITE, PieceType.DRAGON, Piece(30), Square(60), Square.NONE.mirror_file()])
def test_hash_follows_int(instance):
    assert hash(instance) == hash(int(instance))
    assert {instance: 1}[int(instance)] == 1


@pytest.mark.parametrize(
    "left, right, equal",
    [
        (Color.WHITE, 1, True),
        (Color.WHITE, True, True),
        (Color.WHITE, Color.WHITE, True),
        (Color.WHITE, Color(1), True),
        (Color.BLACK, 1, False),
        (Square.NONE, 81, True),
        (Square.NONE.flip_side(), -1, True),
        (PieceType.PAWN, 1, True),
        (Piece(30), 30, True),
        (Piece(30), -127, False),
    ],
)
def test_equality(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is not equal
    assert (right == left) is equal


@pytest.mark.parametrize(
    "left, right, message",
    [
        (Color.BLACK, None, "unsupported comparison for Color"),
        (Color.BLACK, PieceType.NO_PIECE_TYPE, "unsupported comparison for Color"),
        (PieceType.PAWN, 300, "unsupported comparison for PieceType"),
        (Piece(1), 1.0, "unsupported comparison for Piece"),
        (Square(0), "1a", "unsupported comparison for Square"),
        (Square(0), 128, "unsupported comparison for Square"),
    ],
)
@pytest.mark.parametrize("operator", ["==", "!=", "<", ">="])
def test_unsupported_operand(left, right, message, operator):
    with pytest.raises(TypeError) as raised:
        eval(f"left {operator} right")
    assert str(raised.value) == message


@pytest.mark.parametrize("operator", ["<", "<=", ">", ">="])
@pytest.mark.parametrize("left, right", [(Color.BLACK, 1), (Square(1), Square(2)), (Piece(1), 1)])
def test_ordering_is_refused(left, right, operator):
    with pytest.raises(TypeError, match="^comparison only supports == and !=$"):
        eval(f"left {operator} right")

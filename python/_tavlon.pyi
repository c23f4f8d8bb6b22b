"""Shogi positions, moves, game records, training data and opening books: the extension module.

This stub gives the module's types and documentation to type checkers, editors and the API
reference; mypy's stubtest checks it against the built module. Every name here is also a name of
the package ``tavlon``.
"""

import os
from collections.abc import Callable, Iterable, MutableSequence, Sequence
from types import ModuleType
from typing import (
    Any, ClassVar, Final, Literal, NoReturn, ReadOnly, SupportsIndex, TypeAlias, TypedDict, final, overload
)

import numpy

__all__ = [
    "Color",
    "PieceType",
    "Piece",
    "Square",
    "Bitboard",
    "Hand",
    "MoveType",
    "RepetitionState",
    "Svg",
    "ValidationIssue",
    "ValidationReport",
    "PositionState",
    "Board",
    "Move",
    "AperyMove",
    "Move32",
    "AperyMove32",
    "GameResult",
    "GameResultInfo",
    "TimeControl",
    "EngineInfo",
    "MoveEntry",
    "SpecialMoveEntry",
    "RecordEntry",
    "UsiPositionParts",
    "RecordNodeId",
    "RecordMetadataKey",
    "RecordMetadata",
    "RecordEditor",
    "Record",
    "BookKey",
    "BookMove",
    "BookEntry",
    "YaneuraOuBookDiagnostics",
    "YaneuraOuBookMove",
    "YaneuraOuBookEntry",
    "YaneuraOuBook",
    "SbkDiagnostics",
    "SbkOpenProgress",
    "SbkEval",
    "SbkMove",
    "SbkEntry",
    "SbkBook",
    "MemoryBook",
    "StaticBook",
    "BookBuilder",
    "MOVE_LABEL_COUNT",
    "COMPACT_MOVE_LABEL_COUNT",
    "MOVE_LABEL_TO_COMPACT",
    "COMPACT_TO_MOVE_LABEL",
    "SazPolicyEntry",
    "SazMove",
    "SazGame",
    "write_sazpack",
    "write_sazpack_file",
    "decode_sazpack",
    "decode_sazpack_file",
    "book_key_from_position",
    "book_key_after",
    "book_builder_from_game_record",
    "parse_usi_position",
    "parse_usi_position_parts",
    "normalize_usi_position",
    "to_move",
    "decode_pack",
    "decode_pack_file",
    "decode_sbinpack",
    "decode_sbinpack_file",
    "write_pack",
    "write_pack_file",
    "write_sbinpack",
    "write_sbinpack_file",
    "move_label",
    "compact_move_label",
    "move_label_to_compact",
    "compact_move_label_to_move_label",
    "is_structurally_valid_move_label",
    "dtype",
]

# What the shared converters accept.
_MoveLike: TypeAlias = Move | Move32 | int | str
_GameResultLike: TypeAlias = GameResult | int | str
# A path the module hands to os.fspath: it must give a str.
_StrPath: TypeAlias = str | os.PathLike[str]
# Bytes read item by item; a str is refused.
_ByteData: TypeAlias = bytes | bytearray | memoryview | Sequence[int]
# numpy arrays and structured rows, which the board's binary members read and write by item.
_NumpyRows: TypeAlias = numpy.ndarray[Any, numpy.dtype[Any]] | numpy.void
# The 32 bytes of a position: bytes-like, a uint8 array, or a structured array or row whose
# field holds them.
_PositionBytes: TypeAlias = _ByteData | _NumpyRows
# Where a board writes a row it does not return: anything that takes item assignment of the
# row's bytes, or a numpy row of the module's dtype.
_WritableRow: TypeAlias = bytearray | memoryview | MutableSequence[int] | _NumpyRows
_ExtraValue: TypeAlias = str | int | float | bool
# The value classes' __eq__ and __ne__ take only what the class compares with at run time (anything
# else raises TypeError), so a type checker reports a comparison across classes; narrowing
# object's parameter is what their ignore[override] allows.

class _HandCounts(TypedDict):
    P: int
    L: int
    N: int
    S: int
    B: int
    R: int
    G: int

class _Declaration(TypedDict):
    rule: str
    can_declare: bool
    detail_type: str

class _Captured(TypedDict):
    piece: Piece
    hand_count_before: int

_DropDelta = TypedDict(
    "_DropDelta",
    {
        "move": Move32,
        "move_usi": str,
        "kind": Literal["DROP"],
        "color": Color,
        "piece_type": PieceType,
        "to": Square,
        "hand_count_before": int,
    },
)
_BoardDelta = TypedDict(
    "_BoardDelta",
    {
        "move": Move32,
        "move_usi": str,
        "kind": Literal["BOARD"],
        "color": Color,
        "from": Square,
        "to": Square,
        "moved_piece_before": Piece,
        "moved_piece_after": Piece,
        "captured": _Captured | None,
    },
)

class _UsiPositionPartsDict(TypedDict):
    initial_sfen: str
    moves: list[Move]
    move_usi: list[str]
    final_sfen: str

class _TimeControlDict(TypedDict):
    base_seconds: int
    byoyomi_seconds: int
    increment_seconds: int

class _TimeControlDictIn(TypedDict, total=False):
    base_seconds: ReadOnly[int]
    byoyomi_seconds: ReadOnly[int]
    increment_seconds: ReadOnly[int]

_TimeControlLike: TypeAlias = TimeControl | str | _TimeControlDictIn | None

class _EngineInfoDict(TypedDict):
    eval: int | None
    depth: int | None
    nodes: int | None
    seldepth: int | None
    extras: dict[str, _ExtraValue]

class _EngineInfoDictIn(TypedDict, total=False):
    eval: ReadOnly[int | None]
    depth: ReadOnly[int | None]
    nodes: ReadOnly[int | None]
    seldepth: ReadOnly[int | None]
    extras: ReadOnly[dict[str, _ExtraValue] | None]

class _MoveDict(TypedDict):
    move: str
    comment: str | None
    time_ms: int | None
    engine_info: _EngineInfoDict | None

class _MoveDictIn(TypedDict, total=False):
    move: ReadOnly[_MoveLike]
    comment: ReadOnly[str | None]
    time_ms: ReadOnly[int | None]
    engine_info: ReadOnly[EngineInfo | _EngineInfoDictIn | None]

class _MetadataDict(TypedDict):
    event: str | None
    site: str | None
    black_player: str | None
    white_player: str | None
    game_name: str | None
    game_type: str | None
    max_moves: int | None
    impasse_rule: str | None
    start_date: str | None
    end_date: str | None
    updated_date: str | None
    comment: str | None
    time_control: _TimeControlDict | None
    black_time_control: _TimeControlDict | None
    white_time_control: _TimeControlDict | None
    attributes: dict[str, str]

# The metadata keys the dict readers know; in permissive mode a further key names a custom
# attribute (a str sets it, None removes it), which a TypedDict cannot list.
class _MetadataDictIn(TypedDict, total=False):
    event: ReadOnly[str | None]
    site: ReadOnly[str | None]
    black_player: ReadOnly[str | None]
    white_player: ReadOnly[str | None]
    game_name: ReadOnly[str | None]
    game_type: ReadOnly[str | None]
    max_moves: ReadOnly[int | None]
    impasse_rule: ReadOnly[str | None]
    start_date: ReadOnly[str | None]
    end_date: ReadOnly[str | None]
    updated_date: ReadOnly[str | None]
    comment: ReadOnly[str | None]
    time_control: ReadOnly[_TimeControlLike]
    black_time_control: ReadOnly[_TimeControlLike]
    white_time_control: ReadOnly[_TimeControlLike]
    attributes: ReadOnly[dict[str, str] | None]

class _ResultDict(TypedDict):
    result: int
    ply_count: int
    reason: str | None
    end_time_ms: int | None
    end_comment: str | None

class _ResultDictIn(TypedDict, total=False):
    result: ReadOnly[_GameResultLike]
    ply_count: ReadOnly[int]
    reason: ReadOnly[str | None]
    end_time_ms: ReadOnly[int | None]
    end_comment: ReadOnly[str | None]

class _RecordDict(TypedDict):
    version: int
    init_position_sfen: str
    initial_comment: str | None
    moves: list[_MoveDict]
    metadata: _MetadataDict
    result: _ResultDict

class _RecordDictIn(TypedDict, total=False):
    version: ReadOnly[object]
    init_position_sfen: ReadOnly[str]
    initial_comment: ReadOnly[str | None]
    moves: ReadOnly[Iterable[MoveEntry | _MoveDictIn | _MoveLike]]
    metadata: ReadOnly[RecordMetadata | _MetadataDictIn | None]
    result: ReadOnly[_ResultDictIn | _GameResultLike]

@final
class Color:
    """A side: Black (0), who moves first, or White (1).

    Instances compare with ``==`` and ``!=`` against a ``Color`` or an int; comparing with
    anything else (None included) raises ``TypeError``, and ordering is refused.
    """
    BLACK: ClassVar[Color]
    """Black (0), who moves first."""
    WHITE: ClassVar[Color]
    """White (1)."""
    def __new__(cls, value: int | None) -> Color:
        """Make the colour with the given number.

        Args:
            value: 0 for Black, 1 for White; None gives Black.

        Raises:
            ValueError: "invalid color value".
        """
    @classmethod
    def from_usi(cls, usi: str) -> Color:
        """Read a colour from its letter ("b", "w", either case) or name ("black", "white", any case).

        Raises:
            ValueError: "invalid color string: ..." for any other text.
        """
    @property
    def value(self) -> int:
        """The colour's number: 0 for Black, 1 for White."""
    def is_black(self) -> bool:
        """Tell whether this is Black."""
    def is_white(self) -> bool:
        """Tell whether this is White."""
    def flip(self) -> Color:
        """Return the other colour."""
    def opponent(self) -> Color:
        """Return the other colour (the same as :meth:`flip`)."""
    def __eq__(self, value: Color | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: Color | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class PieceType:
    """A kind of piece without its colour: pawn to king (1–8), the promoted kinds (9–14).

    ``NO_PIECE_TYPE`` (0) stands for no piece; ``GOLD_LIKE`` (15) for the pieces that move as a
    gold. Instances compare with ``==`` and ``!=`` against a ``PieceType`` or an int; comparing with
    anything else (None included) raises ``TypeError``.
    """
    NO_PIECE_TYPE: ClassVar[PieceType]
    """No piece (0)."""
    PAWN: ClassVar[PieceType]
    """Pawn (1); USI "P"."""
    LANCE: ClassVar[PieceType]
    """Lance (2); USI "L"."""
    KNIGHT: ClassVar[PieceType]
    """Knight (3); USI "N"."""
    SILVER: ClassVar[PieceType]
    """Silver (4); USI "S"."""
    BISHOP: ClassVar[PieceType]
    """Bishop (5); USI "B"."""
    ROOK: ClassVar[PieceType]
    """Rook (6); USI "R"."""
    GOLD: ClassVar[PieceType]
    """Gold (7); USI "G"."""
    KING: ClassVar[PieceType]
    """King (8); USI "K"."""
    PRO_PAWN: ClassVar[PieceType]
    """Promoted pawn (9); USI "+P"."""
    PRO_LANCE: ClassVar[PieceType]
    """Promoted lance (10); USI "+L"."""
    PRO_KNIGHT: ClassVar[PieceType]
    """Promoted knight (11); USI "+N"."""
    PRO_SILVER: ClassVar[PieceType]
    """Promoted silver (12); USI "+S"."""
    HORSE: ClassVar[PieceType]
    """Horse, the promoted bishop (13); USI "+B"."""
    DRAGON: ClassVar[PieceType]
    """Dragon, the promoted rook (14); USI "+R"."""
    GOLD_LIKE: ClassVar[PieceType]
    """The pieces that move as a gold (15); no piece has this type."""
    def __new__(cls, value: int | None) -> PieceType:
        """Make the piece type with the given number, 0–15; None gives ``NO_PIECE_TYPE``.

        Raises:
            ValueError: "invalid piece type value".
        """
    @classmethod
    def from_usi(cls, usi: str) -> PieceType:
        """Read a piece type from its USI letters: P, L, N, S, B, R, G, K, or +P to +R (upper case).

        Raises:
            ValueError: "invalid piece type: ..." for any other text.
        """
    @property
    def value(self) -> int:
        """The piece type's number, 0–15."""
    def to_usi(self) -> str:
        """Return the USI letters, such as "P" or "+R"; "?" for ``NO_PIECE_TYPE`` and ``GOLD_LIKE``."""
    def is_promotable(self) -> bool:
        """Tell whether this kind can promote (pawn, lance, knight, silver, bishop, rook)."""
    def is_promoted(self) -> bool:
        """Tell whether this is a promoted kind (``GOLD_LIKE`` counts as one)."""
    def promote(self) -> PieceType:
        """Return the promoted kind, or this kind unchanged when it cannot promote."""
    def demote(self) -> PieceType:
        """Return the unpromoted kind of a promoted one, or this kind unchanged."""
    def __eq__(self, value: PieceType | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: PieceType | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class Piece:
    """A piece with its colour, or the empty square (0): piece type plus 16 for White.

    Instances compare with ``==`` and ``!=`` against a ``Piece`` or an int; comparing with anything
    else (None included) raises ``TypeError``.
    """
    def __new__(cls, value: int | None) -> Piece:
        """Make the piece with the given number: 0, 1–15 (Black) or 17–31 (White); None gives the empty piece.

        Raises:
            ValueError: "invalid piece value".
        """
    @classmethod
    def from_color_type(cls, color: Color, piece_type: PieceType) -> Piece:
        """Make the piece of ``color`` and ``piece_type``."""
    @classmethod
    def from_usi(cls, usi: str) -> Piece:
        """Read a piece from its USI letters: upper case for Black ("P", "+R"), lower case for White ("p",
        "+r"), a blank for the empty piece.

        Raises:
            ValueError: "invalid piece type: ..." for an unknown letter.
        """
    @property
    def value(self) -> int:
        """The piece's number: piece type plus 16 for White; 0 for the empty square."""
    @property
    def color(self) -> Color:
        """The piece's colour (Black for the empty piece)."""
    @property
    def piece_type(self) -> PieceType:
        """The piece's kind, without colour."""
    def is_promoted(self) -> bool:
        """Tell whether the piece is promoted."""
    def promote(self) -> Piece:
        """Return the promoted piece, or this piece unchanged when its kind cannot promote."""
    def unpromoted_piece(self) -> Piece:
        """Return the piece with its promotion removed, same colour (a gold-like piece gives a gold).

        A king has no unpromoted form: the Black king gives the empty piece, so test for kings first.
        """
    def base_piece_type(self) -> PieceType:
        """Return the kind with colour and promotion removed (a horse gives the bishop); a king gives
        ``NO_PIECE_TYPE``.
        """
    def __eq__(self, value: Piece | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: Piece | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class Square:
    """A square of the board: file-major, 1a is 0, 1b is 1, …, 9i is 80; ``NONE`` (81) is no square.

    USI names a square by its file digit and rank letter, such as "7g" (60). Instances compare with
    ``==`` and ``!=`` against a ``Square`` or an int; comparing with anything else (None included)
    raises ``TypeError``.
    """
    NONE: ClassVar[Square]
    """No square (81)."""
    def __new__(cls, value: int | None) -> Square:
        """Make the square with the given number, 0–80, or 81 for ``NONE``; None gives ``NONE``.

        Raises:
            ValueError: "invalid square value".
        """
    @classmethod
    def from_index(cls, idx: int) -> Square:
        """Make the board square with the given number, 0–80.

        Raises:
            ValueError: "square index out of range" (81 included).
        """
    @classmethod
    def from_file_rank(cls, file: int, rank: int) -> Square:
        """Make the square from a 0-based file (0 for file 1) and a 0-based rank (0 for rank a).

        Raises:
            ValueError: "file and rank must be in 0..8".
        """
    @classmethod
    def from_usi(cls, usi: str) -> Square:
        """Read a square from USI text, such as "7g"; "NONE" gives ``NONE``.

        Raises:
            ValueError: The text is no square (such as "invalid file character: z").
        """
    @property
    def value(self) -> int:
        """The square's number: 0–80, or 81 for ``NONE``."""
    @property
    def file(self) -> int:
        """The 0-based file (0 for file 1), or -1 for ``NONE``."""
    @property
    def rank(self) -> int:
        """The 0-based rank (0 for rank a), or -1 for ``NONE``."""
    def to_usi(self) -> str:
        """Return the USI name, such as "7g"; "NONE" for ``NONE``, "INVALID" for a number above 81."""
    def is_none(self) -> bool:
        """Tell whether this is ``NONE``."""
    def is_valid(self) -> bool:
        """Tell whether this is a board square or ``NONE``."""
    def mirror_file(self) -> Square:
        """Return the square with its file mirrored (7g gives 3g); ``NONE`` gives an invalid square."""
    def flip_side(self) -> Square:
        """Return the square seen from the other side (7g gives 3c); ``NONE`` gives an invalid square."""
    def __eq__(self, value: Square | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: Square | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class Bitboard:
    """A mutable set of board squares, held in two 64-bit words (squares 0–62, then 63–80).

    ``set``, ``clear`` and ``pop_lsb`` change the set in place, so changing the shared ``EMPTY`` or
    ``ALL`` changes them for everyone. Bitboards compare by identity: compare ``packed`` instead.
    """
    EMPTY: ClassVar[Bitboard]
    """The empty set, shared: do not change it in place."""
    ALL: ClassVar[Bitboard]
    """The 81 squares, shared: do not change it in place."""
    def __new__(cls) -> Bitboard:
        """Make an empty set."""
    @classmethod
    def from_parts(cls, low: int, high: int) -> Bitboard:
        """Make a set from its two words; bits outside the 81 squares are dropped.

        Raises:
            OverflowError: A word is negative or wider than 64 bits.
        """
    @classmethod
    def from_square(cls, square: Square) -> Bitboard:
        """Make the set holding one square."""
    @property
    def parts(self) -> tuple[int, int]:
        """The two words: squares 0–62 in the first, squares 63–80 in bits 0–17 of the second."""
    @property
    def packed(self) -> int:
        """The set as one integer whose bit ``s`` is square ``s``."""
    def set(self, square: Square) -> None:
        """Add ``square`` to the set."""
    def clear(self, square: Square) -> None:
        """Remove ``square`` from the set."""
    def test(self, square: Square) -> bool:
        """Tell whether ``square`` is in the set."""
    def count(self) -> int:
        """Return the number of squares in the set."""
    def is_empty(self) -> bool:
        """Tell whether the set is empty."""
    def pop_lsb(self) -> Square | None:
        """Remove and return the lowest-numbered square, or return None when the set is empty."""
    def mirror_file(self) -> Bitboard:
        """Return a new set with every square's file mirrored."""
    def flip_side(self) -> Bitboard:
        """Return a new set with every square seen from the other side."""
    def __int__(self) -> int: ...

@final
class Hand:
    """The pieces one side holds in hand, packed into one 32-bit word (a count per kind).

    ``add`` and ``sub`` change the hand in place without checking the counts' limits. Hands compare by
    identity: compare ``value`` instead.
    """
    ZERO: ClassVar[Hand]
    """An empty hand, shared: do not change it in place."""
    def __new__(cls) -> Hand:
        """Make an empty hand."""
    @property
    def value(self) -> int:
        """The packed word: pawns in bits 0–4, lances 8–10, knights 12–14, silvers 16–18, bishops 20–21, rooks
        24–25, golds 28–30.
        """
    def count(self, piece_type: PieceType) -> int:
        """Return how many pieces of ``piece_type`` (pawn to gold) the hand holds.

        Raises:
            ValueError: "piece type ... cannot be converted to a hand piece" for another kind.
        """
    def add(self, piece_type: PieceType, amount: int | None) -> None:
        """Add ``amount`` pieces of ``piece_type`` (None adds one).

        Raises:
            ValueError: "piece type ... cannot be converted to a hand piece" for a kind that cannot be held.
            OverflowError: ``amount`` is negative or wider than 32 bits.
        """
    def sub(self, piece_type: PieceType, amount: int | None) -> None:
        """Take ``amount`` pieces of ``piece_type`` away (None takes one); the count is not checked.

        Raises:
            ValueError: "piece type ... cannot be converted to a hand piece" for a kind that cannot be held.
            OverflowError: ``amount`` is negative or wider than 32 bits.
        """
    def is_empty(self) -> bool:
        """Tell whether the hand holds nothing."""
    def __int__(self) -> int: ...

@final
class MoveType:
    """The kind of a move: ``NORMAL``, ``PROMOTION`` or ``DROP``.

    Instances compare with ``==`` and ``!=`` against another ``MoveType`` only; comparing with anything
    else (an int or None included) raises ``TypeError``.
    """
    NORMAL: ClassVar[MoveType]
    """A board move that does not promote."""
    PROMOTION: ClassVar[MoveType]
    """A board move that promotes."""
    DROP: ClassVar[MoveType]
    """A drop from the hand."""
    def __new__(cls) -> MoveType:
        """Make ``NORMAL``."""
    def is_normal(self) -> bool:
        """Tell whether this is ``NORMAL``."""
    def is_promotion(self) -> bool:
        """Tell whether this is ``PROMOTION``."""
    def is_drop(self) -> bool:
        """Tell whether this is ``DROP``."""
    def __eq__(self, value: MoveType, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: MoveType, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...

@final
class RepetitionState:
    """A repetition verdict for the side to move, as :meth:`Board.repetition_state` gives it.

    ``WIN``: the opponent checked on every move of the cycle; ``LOSE``: the side to move did;
    ``DRAW``: a plain repetition; ``SUPERIOR`` or ``INFERIOR``: the board recurs with more or fewer
    pieces in hand; ``NONE``: none. Instances compare with ``==`` and ``!=`` against another
    ``RepetitionState`` only; comparing with anything else raises ``TypeError``.
    """
    NONE: ClassVar[RepetitionState]
    """No repetition; "rep_none"."""
    WIN: ClassVar[RepetitionState]
    """The opponent checked on every move of the cycle: the side to move wins; "rep_win"."""
    LOSE: ClassVar[RepetitionState]
    """The side to move checked on every move of the cycle and loses; "rep_lose"."""
    DRAW: ClassVar[RepetitionState]
    """A plain repetition, a draw; "rep_draw"."""
    SUPERIOR: ClassVar[RepetitionState]
    """The board recurs with at least as many pieces in hand for the side to move; "rep_sup"."""
    INFERIOR: ClassVar[RepetitionState]
    """The board recurs with at most as many pieces in hand for the side to move; "rep_inf"."""
    def __new__(cls) -> RepetitionState:
        """Make ``NONE``."""
    def to_usi(self) -> str:
        """Return the USI word: "rep_none", "rep_win", "rep_lose", "rep_draw", "rep_sup" or "rep_inf"."""
    def __eq__(self, value: RepetitionState, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: RepetitionState, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...

@final
class Svg:
    """An SVG image of a board, as :meth:`Board.to_svg` draws it; ``str()`` gives the document."""
    def _repr_svg_(self) -> str: ...

@final
class ValidationIssue:
    """One problem of a position, found by ``validate_all``.

    ``kind`` names the problem; ``color``, ``count``, ``square``, ``file_usi`` and ``piece_type`` hold
    its details where the kind has them, and None otherwise. Issues compare with ``==`` and ``!=``
    (an object of another type is simply unequal) and cannot be hashed.
    """
    @property
    def kind(self) -> Literal["NO_KING", "TWO_KINGS", "DOUBLE_PAWN", "INVALID_HAND_COUNT", "INVALID_PLACEMENT"]:
        """The problem: "NO_KING", "TWO_KINGS", "DOUBLE_PAWN" (two unpromoted pawns of a side on one file),
        "INVALID_HAND_COUNT" or "INVALID_PLACEMENT" (a piece that can never move again).
        """
    @property
    def color(self) -> Color | None:
        """The side concerned, for "NO_KING", "TWO_KINGS" and "DOUBLE_PAWN"; None otherwise."""
    @property
    def count(self) -> int | None:
        """The count found in the hand, for "INVALID_HAND_COUNT"; None otherwise."""
    @property
    def square(self) -> Square | None:
        """The square of the piece, for "INVALID_PLACEMENT"; None otherwise."""
    @property
    def file_usi(self) -> str | None:
        """The file's digit, "1" to "9", for "DOUBLE_PAWN"; None otherwise."""
    @property
    def piece_type(self) -> PieceType | None:
        """The kind of piece, for "INVALID_PLACEMENT" and "INVALID_HAND_COUNT"; None otherwise."""
    @property
    def message(self) -> str:
        """The problem in words, such as "Black king is missing"; ``str()`` gives the same."""
    def __eq__(self, value: object, /) -> bool: ...
    def __ne__(self, value: object, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

@final
class ValidationReport:
    """Every problem of one position, in the order they were found; ``len()`` counts them.

    Reports compare with ``==`` and ``!=`` (equal when they hold equal issues in the same order; an
    object of another type is unequal) and cannot be hashed.
    """
    @property
    def issues(self) -> list[ValidationIssue]:
        """The problems found, in order."""
    def is_valid(self) -> bool:
        """Tell whether the report holds no problem."""
    def __len__(self) -> int: ...
    def __eq__(self, value: object, /) -> bool: ...
    def __ne__(self, value: object, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

@final
class PositionState:
    """The raw parts of a position (81 squares, both hands, side to move, ply), free to edit.

    Nothing is checked while editing: any piece may stand anywhere and a hand may hold any count.
    Use :meth:`validate_all` to find the problems, then :meth:`Board.set_position_state` to play from
    it. States compare with ``==`` and ``!=`` (an object of another type is unequal) and cannot be
    hashed.
    """
    def __new__(cls, sfen: str | None = None) -> PositionState:
        """Make a state from SFEN text, or an empty one (no pieces, empty hands, Black to move, ply 1).

        Raises:
            ValueError: The SFEN text is malformed.
        """
    @classmethod
    def from_sfen(cls, sfen: str) -> PositionState:
        """Make a state from SFEN text.

        Raises:
            ValueError: The SFEN text is malformed.
        """
    @property
    def board(self) -> list[Piece]:
        """The 81 pieces in square order (1a, 1b, …, 9i); the empty piece on an empty square."""
    @property
    def side_to_move(self) -> Color:
        """The side to move."""
    @side_to_move.setter
    def side_to_move(self, value: Color) -> None: ...
    @property
    def ply(self) -> int:
        """The game ply, 0–65535.

        Raises:
            ValueError: "ply must fit in uint16 range (0..65535)" when set above 65535.
        """
    @ply.setter
    def ply(self, value: int) -> None: ...
    @property
    def hands(self) -> tuple[Hand, Hand]:
        """Black's hand and White's hand (copies)."""
    def piece_on(self, square: Square) -> Piece:
        """Return the piece on ``square``.

        Raises:
            ValueError: "square must be on board" for ``Square.NONE``.
        """
    def set_piece(self, square: Square, piece: Piece) -> None:
        """Put ``piece`` on ``square`` (the empty piece empties it).

        Raises:
            ValueError: "square must be on board" for ``Square.NONE``.
        """
    def hand(self, color: Color) -> Hand:
        """Return a copy of the hand of ``color``; change it and store it with :meth:`set_hand`."""
    def set_hand(self, color: Color, hand: Hand) -> None:
        """Give ``color`` the hand ``hand``."""
    def to_sfen(self, include_ply: bool = True) -> str:
        """Return the state as SFEN text, with the ply as its fourth field unless ``include_ply`` is False."""
    def copy(self) -> PositionState:
        """Return an independent copy."""
    def __copy__(self) -> PositionState:
        """Return an independent copy; used by :func:`copy.copy`."""
    def is_valid(self) -> bool:
        """Tell whether the position has none of the problems :meth:`validate_all` reports, a missing king
        excepted.
        """
    def validate(self) -> None:
        """Check the position as :meth:`is_valid` does.

        Raises:
            ValueError: The first problem found, with its message.
        """
    def validate_all(self) -> ValidationReport:
        """Return every problem of the position, missing kings included, in a report."""
    def __eq__(self, value: object, /) -> bool: ...
    def __ne__(self, value: object, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

@final
class Board:
    """A shogi position with the history of the moves played on it.

    Set one up from SFEN text, a USI ``position`` command or the start position; list its legal
    moves (:meth:`legal_moves`), play them (:meth:`push_usi`, :meth:`push_move`) and take them back
    (:meth:`pop`); ask whether the side to move is in check or mated and whether the position
    repeats; and write it out as SFEN, CSA, a BOD diagram, an SVG picture or training rows.

    A board holds the pieces, both hands, the side to move, the game ply and one record per move
    made since it was last filled, so moves can be taken back and repetitions detected. Boards
    compare and hash by identity.

    A board belongs to the thread that created it: a call from another thread is refused before it
    reads the board, raising an exception of a class that reprs as ``_tavlon.InternalError``
    ("tavlon::PyBoard is unsendable, but sent to another thread"), which the module does not export
    by name. The class derives from ``BaseException``, not ``Exception``: ``except Exception`` does
    not catch it, ``except BaseException`` does.

    Calling a member that changes the board from inside a call that is reading it (from a
    callback) raises ``RuntimeError`` "Already mutably borrowed" or "Already borrowed".
    """

    def __new__(cls, sfen: str | None = None) -> Board:
        """Create a board from SFEN text, or at the start position.

        Args:
            sfen: The position as SFEN text (board, side to move, hands, ply); ``None`` gives the
                start position.

        Raises:
            ValueError: The SFEN text is malformed (the message names the fault).
            TypeError: ``sfen`` is neither a str nor None.
        """
    def copy(self) -> Board:
        """Return an independent copy, move history included (so the copy can undo past moves)."""
    def __copy__(self) -> Board:
        """Return :meth:`copy`'s result; used by :func:`copy.copy`."""
    def reset(self) -> None:
        """Return to the start position with an empty move history."""
    def set_sfen(self, sfen: str) -> None:
        """Replace the position by one given as SFEN text and drop the move history.

        Raises:
            ValueError: The SFEN text is malformed; the board is left as it was.
        """
    def set_usi_position(self, position: str) -> None:
        """Replace the position by the one a USI ``position`` command reaches.

        The command may start with ``position``, names ``startpos`` or ``sfen`` with the four
        SFEN fields, and may end with ``moves`` and USI move texts. Afterwards the move history
        holds the command's moves, so :meth:`pop` takes them back one by one.

        Raises:
            ValueError: The command is malformed or one of its moves is illegal; the board is
                left as it was.
        """
    def to_sfen(self) -> str:
        """Return the position as SFEN text with its game ply, such as ``"... b - 1"``."""
    @property
    def turn(self) -> Color:
        """The side to move."""
    @property
    def game_ply(self) -> int:
        """The game ply: 1 at the start, one more after each move."""
    # Moves
    def push_move32(self, move: Move32) -> Move32:
        """Play a ``Move32`` and return it as given.

        Raises:
            ValueError: "invalid move value" when the value is a special move or malformed,
                "illegal move" when it breaks a rule here.
        """
    def apply_move32(self, move: Move32) -> None:
        """Play a ``Move32`` like :meth:`push_move32`, returning nothing.

        Raises:
            ValueError: "invalid move value" or "illegal move", as :meth:`push_move32`.
        """
    def is_legal_move32(self, move: Move32) -> bool:
        """Tell whether the ``Move32`` is a legal move of the side to move; special values are not."""
    def push_move(self, move: Move) -> Move32:
        """Play a 16-bit ``Move`` and return it widened with the piece it leaves on its destination.

        Raises:
            ValueError: "illegal move" when the move does not fit the position or breaks a rule.
        """
    def apply_move(self, move: Move) -> None:
        """Play a 16-bit ``Move`` like :meth:`push_move`, returning nothing.

        Raises:
            ValueError: "illegal move".
        """
    def is_legal_move(self, move: Move) -> bool:
        """Tell whether the 16-bit ``Move`` is a legal move of the side to move."""
    def push_usi(self, usi: str) -> Move32:
        """Play a move given as USI text, such as ``"7g7f"`` or ``"P*5e"``, and return it.

        The move is read from the start of the text as :meth:`Move.from_usi` reads it; what
        follows it is not read.

        Returns:
            The move made, widened with the piece it leaves on its destination.

        Raises:
            ValueError: "invalid USI move" when the text is no USI move, "invalid move value" when
                it cannot be a move of the side to move here (such as an empty origin, or
                ``"resign"``), "illegal move" when it breaks a rule.
        """
    def apply_usi(self, usi: str) -> None:
        """Play a move given as USI text like :meth:`push_usi`, returning nothing.

        Raises:
            ValueError: "invalid USI move", "invalid move value" or "illegal move".
        """
    def push_usi_with_delta(self, usi: str) -> _DropDelta | _BoardDelta:
        """Play a move given as USI text and describe what it changed.

        Returns:
            A dict with ``move``, ``move_usi``, ``kind`` ("DROP" or "BOARD") and ``color``; a drop
            adds ``piece_type``, ``to`` and ``hand_count_before`` (the mover's count of that kind
            before the drop); a board move adds ``from``, ``to``, ``moved_piece_before``,
            ``moved_piece_after`` and ``captured`` (None, or a dict with the captured ``piece``
            and the mover's ``hand_count_before`` of its unpromoted kind).

        Raises:
            ValueError: As :meth:`push_usi`.
        """
    def apply_csa(self, csa: str) -> None:
        """Play a move given as CSA text, such as ``"+7776FU"``.

        Raises:
            ValueError: "invalid CSA move" when the text does not parse, has the wrong side's
                sign or does not fit the position; "illegal move" when it breaks a rule.
        """
    def move_from_csa(self, csa: str) -> Move32:
        """Read CSA move text against this position without playing it (no legality test).

        Raises:
            ValueError: "invalid CSA move".
        """
    def move32_from_move(self, mv: Move) -> Move32:
        """Widen a 16-bit ``Move`` with the piece it would leave on its destination here.

        No legality test is made.

        Raises:
            ValueError: "invalid move value" when the move does not fit the position.
        """
    def apery_move32_from_move(self, mv: Move) -> AperyMove32:
        """Convert a ``Move`` to the Apery 32-bit form, reading the moved and captured pieces here."""
    def apery_move32_from_move32(self, mv: Move32) -> AperyMove32:
        """Convert a ``Move32`` to the Apery 32-bit form; its piece field is ignored."""
    def undo_move32(self, move: Move32) -> None:
        """Take back the last move, which must equal ``move`` in all 32 bits.

        Raises:
            ValueError: "can only undo the last move" when there is no move to take back or
                ``move`` is not the last one.
        """
    def undo_move(self, move: Move) -> None:
        """Take back the last move, whose low 16 bits must equal ``move``.

        Raises:
            ValueError: "can only undo the last move".
        """
    def pop(self) -> Move32 | None:
        """Take back the last move and return it, or return None when there is none."""
    def last_move(self) -> Move32 | None:
        """Return the last move played, or None at the start of the history."""
    # Queries
    def piece_on(self, square: Square) -> Piece:
        """Return the piece on ``square`` (the empty piece, value 0, for an empty square or ``Square.NONE``).
        """
    def is_square_empty(self, square: Square) -> bool:
        """Tell whether no piece stands on ``square`` (True for ``Square.NONE``)."""
    def hand(self, color: Color) -> Hand:
        """Return a copy of the hand of ``color``."""
    def hand_counts(self, color: Color) -> _HandCounts:
        """Return the hand of ``color`` as counts keyed "P", "L", "N", "S", "B", "R", "G"."""
    def king_square(self, color: Color) -> Square:
        """Return the square of the king of ``color``, or ``Square.NONE`` when it has none."""
    def pieces(self) -> Bitboard:
        """Return the squares holding a piece of either side."""
    def empties(self) -> Bitboard:
        """Return the squares holding no piece."""
    def pieces_by_type(self, piece_type: PieceType) -> Bitboard:
        """Return the squares holding a piece of ``piece_type`` of either side."""
    def pieces_by_color(self, color: Color) -> Bitboard:
        """Return the squares holding a piece of ``color``."""
    def pieces_for(self, piece_type: PieceType, color: Color) -> Bitboard:
        """Return the squares holding a piece of ``piece_type`` and ``color``."""
    def golds(self) -> Bitboard:
        """Return the squares of the pieces that move as a gold (golds and promoted minor pieces)."""
    def bishop_horse(self) -> Bitboard:
        """Return the squares of the bishops and horses of both sides."""
    def rook_dragon(self) -> Bitboard:
        """Return the squares of the rooks and dragons of both sides."""
    def iter_pieces(self) -> list[tuple[Square, Piece]]:
        """Return every piece on the board with its square, in square order (1a, 1b, …, 9i)."""
    def attackers_to(self, square: Square, occupied: Bitboard) -> Bitboard:
        """Return the pieces of both sides that attack ``square``.

        Args:
            square: The square attacked; ``Square.NONE`` gives an empty set.
            occupied: The occupancy that stops the sliding pieces' lines (the pieces themselves
                come from the board).
        """
    def attackers_to_color(self, color: Color, square: Square, occupied: Bitboard) -> Bitboard:
        """Return the pieces of ``color`` that attack ``square`` with the occupancy ``occupied``."""
    def attackers_to_color_current(self, color: Color, square: Square) -> Bitboard:
        """Return the pieces of ``color`` that attack ``square`` with the board's own occupancy."""
    def is_attacked_by(self, square: Square, by_color: Color) -> bool:
        """Tell whether a piece of ``by_color`` attacks ``square`` (False for ``Square.NONE``)."""
    def attacks_by(self, color: Color, piece_type: PieceType) -> Bitboard:
        """Return every square attacked by the pieces of ``color`` and ``piece_type``, own pieces' squares
        included.
        """
    def is_in_check(self) -> bool:
        """Tell whether the side to move is in check."""
    def zobrist_hash(self) -> int:
        """Return the position's 64-bit hash key (pieces, hands and side to move), never negative.

        The same position reached by different move orders gives the same key; opening books
        look positions up by it.
        """
    # Rules and move lists
    def legal_moves(self) -> list[Move]:
        """Return every legal move of the side to move, each non-promotion included."""
    def legal_moves_full(self) -> list[Move32]:
        """Return :meth:`legal_moves` widened to ``Move32`` values, in the same order."""
    def pseudo_legal_moves(self) -> list[Move]:
        """Return the moves of the side to move without the king-safety test.

        In check only evasions are listed; a pinned piece leaving its line or a king stepping
        onto an attacked square may appear. Non-promotions that are never better than promoting
        are left out: a pawn's into the promotion zone, a lance's to the second-last rank, and a
        bishop's or rook's where it may promote.
        """
    def pseudo_legal_moves_full(self) -> list[Move32]:
        """Return :meth:`pseudo_legal_moves` widened to ``Move32`` values, in the same order."""
    def is_repetition(self, threshold: int = 3) -> bool:
        """Tell whether the current position has occurred ``threshold`` times before.

        With the default 3 this is the fourth occurrence, the end of the game by repetition;
        0 is always True.

        Raises:
            OverflowError: ``threshold`` is outside 0–255.
        """
    def repetition_state(self) -> RepetitionState:
        """Return the repetition state seen from the side to move.

        WIN, LOSE and DRAW are given only at the fourth occurrence; SUPERIOR and INFERIOR
        (the same board with more or fewer pieces in hand) as soon as they arise.
        """
    def evaluate_declaration(self) -> _Declaration:
        """Return the entering-king declaration answer as a dict.

        A board carries no declaration rule, so this is always ``{"rule": "None",
        "can_declare": False, "detail_type": "NO_RULE"}``.
        """
    def can_declare_win(self) -> bool:
        """Tell whether the side to move may declare a win; always False, as a board carries no declaration
        rule.
        """
    def solve_mate_in_one(self) -> Move32 | None:
        """Return a move that mates at once, or None when there is none or the defender has no king.

        Drop mates come first; a mate by dropping a pawn is never returned, as the rules forbid it.
        """
    def is_mated(self) -> bool:
        """Tell whether the side to move has no legal move (checkmate, or no move at all)."""
    def is_valid(self) -> bool:
        """Tell whether the position has none of the problems :meth:`validate_all` reports, a missing king
        excepted.
        """
    def validate(self) -> None:
        """Check the position as :meth:`is_valid` does.

        Raises:
            ValueError: The first problem found, with its message (such as "Black has two or more
                kings"); a missing king is not a problem here.
        """
    def validate_all(self) -> ValidationReport:
        """Return every problem of the position, missing kings included, in a report."""
    # Binary encodings: bytes, or written into `out`
    @overload
    def to_hcp(self, out: None = None) -> bytes: ...
    @overload
    def to_hcp(self, out: _WritableRow) -> None:
        """Encode the position as a 32-byte HuffmanCodedPos.

        Args:
            out: Where to write the 32 bytes instead of returning them: a writable buffer or
                sequence of 32 items, or a numpy array of ``dtype.HuffmanCodedPos`` (its first row
                is written).

        Returns:
            The 32 bytes, or None when written into ``out``.

        Raises:
            TypeError: ``out`` cannot take the bytes.
        """
    @overload
    def to_packed_sfen(self, out: None = None) -> bytes: ...
    @overload
    def to_packed_sfen(self, out: _WritableRow) -> None:
        """Encode the position as a 32-byte packed SFEN (it holds no ply).

        Args:
            out: Where to write the 32 bytes instead of returning them: a writable buffer or
                sequence of 32 items, or a numpy array of ``dtype.PackedSfen`` (its first row is
                written).

        Returns:
            The 32 bytes, or None when written into ``out``.

        Raises:
            TypeError: ``out`` cannot take the bytes.
        """
    @overload
    def to_psv(
        self,
        mv: _MoveLike | None = None,
        score: int = 0,
        game_result: _GameResultLike | None = None,
        game_ply: int | None = None,
        out: None = None,
    ) -> bytes: ...
    @overload
    def to_psv(
        self,
        mv: _MoveLike | None,
        score: int,
        game_result: _GameResultLike | None,
        game_ply: int | None,
        out: _WritableRow,
    ) -> None: ...
    @overload
    def to_psv(
        self,
        mv: _MoveLike | None = None,
        score: int = 0,
        game_result: _GameResultLike | None = None,
        game_ply: int | None = None,
        *,
        out: _WritableRow,
    ) -> None:
        """Write a 40-byte PackedSfenValue training row for the position.

        Args:
            mv: The move stored in the row (a ``Move``, the low 16 bits of a ``Move32``, an int or
                USI text; not checked against the position); None stores 0.
            score: The evaluation, a signed 16-bit value stored as it is. The row's readers take
                it as the side to move's, while a record's evaluation is Black's: pass
                ``eval if board.turn == Color.BLACK else -eval``, kept within ±32767 as the
                row commands keep it (-32768 negated does not fit).
            game_result: The game's result; None stores ``GameResult.INVALID`` (7).
            game_ply: The ply stored in the row, 0–65535; None stores the board's own ply.
            out: Where to write the row instead of returning it: a writable buffer or sequence of
                40 items, or a numpy array or row of ``dtype.PackedSfenValue`` (the first row of
                an array is written).

        Returns:
            The 40 bytes, or None when written into ``out``.

        Raises:
            ValueError: "game_ply must fit in uint16 range (0..65535)", or an unreadable move or
                result.
            OverflowError: ``score`` is outside −32768..32767, or ``game_ply`` is negative.
            TypeError: ``out`` cannot take the row, or an argument has the wrong type.
        """
    # The game result is required: without it the call raises ValueError.
    @overload
    def to_hcpe(
        self,
        best_move: AperyMove | AperyMove32 | _MoveLike | None = None,
        score: int = 0,
        *,
        game_result: _GameResultLike,
        out: None = None,
    ) -> bytes: ...
    @overload
    def to_hcpe(
        self,
        best_move: AperyMove | AperyMove32 | _MoveLike | None,
        score: int,
        game_result: _GameResultLike,
        out: None = None,
    ) -> bytes: ...
    @overload
    def to_hcpe(
        self,
        best_move: AperyMove | AperyMove32 | _MoveLike | None = None,
        score: int = 0,
        *,
        game_result: _GameResultLike,
        out: _WritableRow,
    ) -> None: ...
    @overload
    def to_hcpe(
        self,
        best_move: AperyMove | AperyMove32 | _MoveLike | None,
        score: int,
        game_result: _GameResultLike,
        out: _WritableRow,
    ) -> None:
        """Write a 38-byte HuffmanCodedPosAndEval training row for the position.

        Args:
            best_move: The move stored in the row, in the Apery 16-bit form: an ``AperyMove`` or
                ``AperyMove32`` as it is, a ``Move``, ``Move32`` or USI text converted, an int taken
                as an Apery value; None stores 0.
            score: The evaluation, a signed 16-bit value stored as it is. The row's readers take
                it as the side to move's, while a record's evaluation is Black's: pass
                ``eval if board.turn == Color.BLACK else -eval``, kept within ±32767 as the
                row commands keep it (-32768 negated does not fit).
            game_result: Required: a draw, a Black win or a White win, as the ``GameResult``
                members ``BLACK_WIN``, ``WHITE_WIN`` and the three draws, the ints 0 (draw), 1
                (Black) and 2 (White), or the text "DRAW", "BLACK_WIN" or "WHITE_WIN" in any case.
            out: Where to write the row instead of returning it: a writable buffer or sequence of
                38 items, or a numpy array or row of ``dtype.HuffmanCodedPosAndEval``.

        Returns:
            The 38 bytes, or None when written into ``out``.

        Raises:
            ValueError: "game_result is required for hcpe export" without a result;
                "unsupported GameResult for hcpe export: ..." for another ``GameResult`` member;
                "invalid hcpe game result: ..." or "invalid hcpe game result name: ..." for another
                int or text; "best_move must be valid USI move when passed as str".
            OverflowError: ``score`` is outside −32768..32767.
            TypeError: ``out`` cannot take the row, or ``best_move`` or ``game_result`` has the
                wrong type.
        """
    def set_hcp(self, hcp: _PositionBytes, game_ply: int = 1) -> None:
        """Replace the position by a decoded 32-byte HuffmanCodedPos and drop the move history.

        Args:
            hcp: The 32 bytes: bytes-like, a sequence of ints, a ``uint8[32]`` array, or a numpy
                array or row of ``dtype.HuffmanCodedPos`` (its ``hcp`` field is read).
            game_ply: The ply of the new position, 0–65535.

        Raises:
            ValueError: "hcp must be 32 bytes", "game_ply must fit in uint16 range (0..65535)", or
                the bytes are no valid position (such as "invalid huffman piece code"); the board is
                left as it was.
            TypeError: ``hcp`` holds no bytes.
        """
    def set_packed_sfen(self, psfen: _PositionBytes) -> None:
        """Replace the position by a decoded 32-byte packed SFEN at ply 1 and drop the move history.

        Args:
            psfen: The 32 bytes: bytes-like, a sequence of ints, a ``uint8[32]`` array, or a numpy
                array or row of ``dtype.PackedSfen`` (its ``sfen`` field is read).

        Raises:
            ValueError: "psfen must be 32 bytes", or the bytes are no valid position ("InvalidCursor",
                "InvalidPieceCode"); the board is left as it was.
            TypeError: ``psfen`` holds no bytes.
        """
    # Text renderings
    def to_csa(self) -> str:
        """Return the position as CSA board lines: P1 to P9, the hands P+ and P-, and the side to move."""
    def to_bod(self) -> str:
        """Return the position as a BOD diagram in Japanese and, after a move, a line naming the last move.

        Raises:
            ValueError: "invalid move" when the last move cannot be written in Japanese notation.
        """
    def to_svg(self, last_move: Move32 | Move | None = None, scale: float = 1.0) -> Svg:
        """Draw the position as an SVG image (230 by 192 at scale 1), which a notebook displays.

        Args:
            last_move: A move to highlight; a ``Move`` is widened against the position.
            scale: The size factor; a value not above 0 draws at 1.0.

        Raises:
            TypeError: "move must be Move32 or Move" for another kind of ``last_move``.
            ValueError: "invalid move value" when ``last_move`` is a special value or malformed.
        """
    def to_position_state(self) -> PositionState:
        """Return the position's raw parts (pieces, hands, side to move, ply) for editing."""
    def set_position_state(self, state: PositionState) -> None:
        """Replace the position by ``state``, taken as it is, and drop the move history.

        The state is not validated: use :meth:`validate_all` afterwards to find its problems.
        """

@final
class Move:
    """A move in 16 bits, without the piece it moves: destination, origin (or dropped kind), drop and
    promotion flags.

    Bits 0–6 hold the destination square, bits 7–13 the origin square or, for a drop, the dropped
    piece type, bit 14 marks a drop and bit 15 a promotion. Five special values stand for no move
    (``MOVE_NONE``), a pass (``MOVE_NULL``), resigning, declaring a win and an end marker. The
    constructor stores any 16-bit value unchecked; :meth:`is_normal` tells whether it is a move.

    A ``Move`` compares with ``==`` and ``!=`` against a ``Move`` or an int; comparing it with a
    ``Move32``, an Apery move, None or anything else raises ``TypeError`` (so ``move32 in
    board.legal_moves()`` raises: compare ``move32.to_move()``). A move hashes as its value.
    """
    MOVE_NONE: ClassVar[Move]
    """No move (0)."""
    MOVE_NULL: ClassVar[Move]
    """A pass (129); USI "null"."""
    MOVE_RESIGN: ClassVar[Move]
    """Resigning (258); USI "resign"."""
    MOVE_WIN: ClassVar[Move]
    """Declaring a win (387); USI "win"."""
    MOVE_END: ClassVar[Move]
    """An end marker (516); it has no USI text."""
    def __new__(cls, value: int) -> Move:
        """Make the move holding ``value``, 0–65535, unchecked.

        Raises:
            OverflowError: ``value`` is negative or wider than 16 bits.
        """
    @classmethod
    def from_usi(cls, usi: str) -> Move:
        """Read a move from USI text, such as "7g7f", "8h2b+" or "P*5e".

        The move is read from the start of the text, and what follows it is not read: "7g7fxyz" is
        7g7f, "P*5e+" is P*5e, "8h2b+q" is 8h2b+.

        Raises:
            ValueError: "invalid USI move" for malformed text and for the special words ("resign", "win",
                "none", "null").
        """
    @property
    def value(self) -> int:
        """The 16-bit value."""
    @property
    def to_sq(self) -> Square:
        """The destination square."""
    @property
    def from_sq(self) -> Square:
        """The origin square; for a drop, the square numbered by the dropped piece type (not ``Square.NONE``).
        """
    @property
    def move_type(self) -> MoveType:
        """``DROP``, ``PROMOTION`` or ``NORMAL`` (special values are ``NORMAL``)."""
    @property
    def dropped_piece_type(self) -> PieceType | None:
        """The dropped kind for a drop, else None."""
    def is_drop(self) -> bool:
        """Tell whether the move is a drop."""
    def is_promotion(self) -> bool:
        """Tell whether the move promotes."""
    def is_normal(self) -> bool:
        """Tell whether the value is a well-formed move and not a special value."""
    def to_usi(self) -> str:
        """Return the USI text: "7g7f", "P*5e"; "none", "null", "resign", "win"; "" for ``MOVE_END`` and
        malformed values.
        """
    def to_apery(self) -> AperyMove:
        """Return the move in the Apery 16-bit form (drops as origins 81–87, promotion in bit 14)."""
    def to_ki2(self, board: Board) -> str | None:
        """Return the move in Japanese KI2 notation on ``board``'s position, such as "▲７六歩", or None where
        none can be formed.

        Raises:
            ValueError: "invalid move value" for a special value or a move that does not fit the position.
        """
    def __eq__(self, value: Move | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: Move | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class AperyMove:
    """A move in the Apery engine's 16-bit form: destination, origin (81–87 for a drop of piece type 1–7),
    promotion in bit 14.

    The constructor stores any 16-bit value unchecked. An ``AperyMove`` compares with ``==`` and
    ``!=`` against an ``AperyMove`` or an int; comparing it with any other move class, None or
    anything else raises ``TypeError``.
    """
    def __new__(cls, value: int) -> AperyMove:
        """Make the move holding ``value``, 0–65535, unchecked.

        Raises:
            OverflowError: ``value`` is negative or wider than 16 bits.
        """
    @classmethod
    def from_usi(cls, usi: str) -> AperyMove:
        """Read a move from USI text; the special words ("resign", "win", "none", "null") give their special
        values.

        Raises:
            ValueError: "invalid USI move".
        """
    @property
    def value(self) -> int:
        """The 16-bit value."""
    @property
    def to_sq(self) -> Square:
        """The destination square."""
    @property
    def from_sq(self) -> Square:
        """The origin square, or ``Square.NONE`` for a drop."""
    @property
    def move_type(self) -> MoveType:
        """``DROP``, ``PROMOTION`` or ``NORMAL``."""
    @property
    def dropped_piece_type(self) -> PieceType | None:
        """The dropped kind for a drop, else None."""
    def is_drop(self) -> bool:
        """Tell whether the move is a drop."""
    def is_promotion(self) -> bool:
        """Tell whether the move promotes."""
    def is_normal(self) -> bool:
        """Tell whether the value is a well-formed move and not a special value."""
    def to_usi(self) -> str:
        """Return the USI text of the move ("" for a malformed value)."""
    def to_move(self) -> Move:
        """Return the move as this library's 16-bit ``Move``."""
    def __eq__(self, value: AperyMove | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: AperyMove | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class Move32:
    """A move in 32 bits: a ``Move`` in bits 0–15 and the piece on its destination after the move in bits
    16–20.

    Only a position can add the piece: a board's ``push_*`` members, :meth:`Board.legal_moves_full`
    and :meth:`Board.move32_from_move` return complete values, while :meth:`from_usi` and the
    constructor leave the piece empty, so such a value is not equal to the same move made on a board.

    A ``Move32`` compares with ``==`` and ``!=`` against a ``Move32`` or an int; comparing it with a
    ``Move``, an Apery move, None or anything else raises ``TypeError`` (compare :meth:`to_move` results
    instead). A move hashes as its value.
    """
    MOVE_NONE: ClassVar[Move32]
    """No move (0)."""
    MOVE_NULL: ClassVar[Move32]
    """A pass (129); USI "null"."""
    MOVE_RESIGN: ClassVar[Move32]
    """Resigning (258); USI "resign"."""
    MOVE_WIN: ClassVar[Move32]
    """Declaring a win (387); USI "win"."""
    MOVE_END: ClassVar[Move32]
    """An end marker (516); it has no USI text."""
    def __new__(cls, value: int) -> Move32:
        """Make the move holding ``value``, 0–4294967295, unchecked.

        Raises:
            OverflowError: ``value`` is negative or wider than 32 bits.
        """
    @classmethod
    def from_usi(cls, usi: str) -> Move32:
        """Read a move from USI text; the piece field is left empty (0).

        Raises:
            ValueError: "invalid USI move" for malformed text and for the special words.
        """
    @property
    def value(self) -> int:
        """The 32-bit value."""
    @property
    def to_sq(self) -> Square:
        """The destination square."""
    @property
    def from_sq(self) -> Square:
        """The origin square; for a drop, the square numbered by the dropped piece type."""
    @property
    def move_type(self) -> MoveType:
        """``DROP``, ``PROMOTION`` or ``NORMAL``."""
    @property
    def dropped_piece_type(self) -> PieceType | None:
        """The dropped kind for a drop, else None."""
    @property
    def piece_after_move(self) -> Piece:
        """The piece on the destination after the move (promoted when promoting); the empty piece when
        unknown.
        """
    def is_drop(self) -> bool:
        """Tell whether the move is a drop."""
    def is_promotion(self) -> bool:
        """Tell whether the move promotes."""
    def is_normal(self) -> bool:
        """Tell whether the low 16 bits are a well-formed move and not a special value."""
    def to_usi(self) -> str:
        """Return the USI text of the move."""
    def to_move(self) -> Move:
        """Return the 16-bit ``Move``, without the piece field."""
    def to_csa(self) -> str | None:
        """Return the move as CSA text, such as "+7776FU", or None for special values and values without a
        piece.
        """
    def to_ki2(self, board: Board) -> str | None:
        """Return the move in Japanese KI2 notation on ``board``'s position, or None where none can be formed.
        """
    def to_apery(self, board: Board) -> AperyMove32:
        """Return the move in the Apery 32-bit form, with the moved and captured kinds read from ``board``.

        Call it before the move is made: the kinds come from the squares as they stand.
        """
    def __eq__(self, value: Move32 | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: Move32 | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class AperyMove32:
    """A move in the Apery engine's 32-bit form: the 16-bit form plus the moved kind (bits 16–19) and the
    captured kind (bits 20–23).

    The constructor stores any 32-bit value unchecked. An ``AperyMove32`` compares with ``==`` and
    ``!=`` against an ``AperyMove32`` or an int; comparing it with any other move class, None or
    anything else raises ``TypeError``.
    """
    def __new__(cls, value: int) -> AperyMove32:
        """Make the move holding ``value``, 0–4294967295, unchecked.

        Raises:
            OverflowError: ``value`` is negative or wider than 32 bits.
        """
    @property
    def value(self) -> int:
        """The 32-bit value."""
    @property
    def to_sq(self) -> Square:
        """The destination square."""
    @property
    def from_sq(self) -> Square:
        """The origin square, or ``Square.NONE`` for a drop."""
    @property
    def move_type(self) -> MoveType:
        """``DROP``, ``PROMOTION`` or ``NORMAL``."""
    @property
    def dropped_piece_type(self) -> PieceType | None:
        """The dropped kind for a drop, else None."""
    @property
    def piece_type_before(self) -> PieceType:
        """The kind moved, as stored (``NO_PIECE_TYPE`` for a drop)."""
    @property
    def piece_type_after(self) -> PieceType:
        """The kind on the destination after the move: promoted when the move promotes; the dropped kind for a
        drop.
        """
    @property
    def captured_piece_type(self) -> PieceType:
        """The kind captured, or ``NO_PIECE_TYPE``."""
    def is_drop(self) -> bool:
        """Tell whether the move is a drop."""
    def is_promotion(self) -> bool:
        """Tell whether the move promotes."""
    def is_normal(self) -> bool:
        """Tell whether the low 16 bits are a well-formed move and not a special value."""
    def is_capture(self) -> bool:
        """Tell whether the move captures."""
    def to_usi(self) -> str:
        """Return the USI text of the move."""
    def to_apery_move(self) -> AperyMove:
        """Return the 16-bit Apery form (the low 16 bits)."""
    def to_move(self) -> Move:
        """Return the move as this library's 16-bit ``Move``."""
    def to_move32(self, board: Board) -> Move32:
        """Return the move as a ``Move32`` widened on ``board``'s position (``MOVE_NONE`` when it does not fit
        there).
        """
    def __eq__(self, value: AperyMove32 | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: AperyMove32 | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class GameResult:
    """How a game ended: a win of either side (by mate or resignation, declaration, forfeit, illegal move,
    timeout or the try rule), a draw, or ``ERROR``, ``INVALID`` or ``PAUSED``.

    Wherever the library takes a game result it also accepts the number (0–13, 16, 17, 20, 21) or the
    member name in any case (such as "black_win"). Instances compare with ``==`` and ``!=`` against a
    ``GameResult`` or an int; comparing with anything else (None included) raises ``TypeError``.
    """
    BLACK_WIN: ClassVar[GameResult]
    """Black won (0)."""
    WHITE_WIN: ClassVar[GameResult]
    """White won (1)."""
    DRAW_BY_REPETITION: ClassVar[GameResult]
    """Drawn by repetition (2)."""
    ERROR: ClassVar[GameResult]
    """An error ended the game (3)."""
    BLACK_WIN_BY_DECLARATION: ClassVar[GameResult]
    """Black won by entering-king declaration (4)."""
    WHITE_WIN_BY_DECLARATION: ClassVar[GameResult]
    """White won by entering-king declaration (5)."""
    DRAW_BY_MAX_PLIES: ClassVar[GameResult]
    """Drawn at the move limit (6)."""
    INVALID: ClassVar[GameResult]
    """No result (7)."""
    BLACK_WIN_BY_FORFEIT: ClassVar[GameResult]
    """Black won by forfeit (8)."""
    WHITE_WIN_BY_FORFEIT: ClassVar[GameResult]
    """White won by forfeit (9)."""
    DRAW_BY_IMPASSE: ClassVar[GameResult]
    """Drawn by impasse (10)."""
    PAUSED: ClassVar[GameResult]
    """The game was interrupted (11)."""
    BLACK_WIN_BY_ILLEGAL_MOVE: ClassVar[GameResult]
    """Black won by White's illegal move (12)."""
    WHITE_WIN_BY_ILLEGAL_MOVE: ClassVar[GameResult]
    """White won by Black's illegal move (13)."""
    BLACK_WIN_BY_TIMEOUT: ClassVar[GameResult]
    """Black won on time (16)."""
    WHITE_WIN_BY_TIMEOUT: ClassVar[GameResult]
    """White won on time (17)."""
    BLACK_WIN_BY_TRY_RULE: ClassVar[GameResult]
    """Black won by the try rule (20)."""
    WHITE_WIN_BY_TRY_RULE: ClassVar[GameResult]
    """White won by the try rule (21)."""
    __members__: ClassVar[dict[str, GameResult]]
    """Every member by name: a dict from the eighteen names to results."""
    def __new__(cls, value: int) -> GameResult:
        """Make the result with the given number.

        Raises:
            ValueError: "invalid GameResult value" for a number that is no result.
            OverflowError: ``value`` is outside 0–255.
        """
    @classmethod
    def from_str(cls, name: str) -> GameResult:
        """Make the result from its member name, such as "BLACK_WIN" (any case).

        Raises:
            ValueError: "invalid GameResult name: ...".
        """
    @property
    def value(self) -> int:
        """The result's number."""
    @property
    def name(self) -> str:
        """The member name, such as "BLACK_WIN_BY_TIMEOUT"."""
    def is_black_win(self) -> bool:
        """Tell whether Black won, in whatever way."""
    def is_white_win(self) -> bool:
        """Tell whether White won, in whatever way."""
    def is_win(self) -> bool:
        """Tell whether either side won."""
    def is_draw(self) -> bool:
        """Tell whether the game was drawn (repetition, maximum plies or impasse)."""
    def is_win_by_declaration(self) -> bool:
        """Tell whether a side won by entering-king declaration."""
    def is_win_by_try_rule(self) -> bool:
        """Tell whether a side won by the try rule."""
    def __eq__(self, value: GameResult | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: GameResult | SupportsIndex, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...

@final
class GameResultInfo:
    """How a record's main line ends: the result, the number of moves and the terminal's details."""
    @property
    def result(self) -> GameResult:
        """The result; ``GameResult.INVALID`` when the main line has no terminal."""
    @property
    def ply_count(self) -> int:
        """The number of moves on the main line."""
    @property
    def reason(self) -> str | None:
        """The terminal's raw text (the token it was read from), or None."""
    @property
    def end_time_ms(self) -> int | None:
        """The time spent on the terminal, in milliseconds, or None."""
    @property
    def end_comment(self) -> str | None:
        """The terminal's comment, or None."""

@final
class TimeControl:
    """A time allowance in whole seconds: base time, byoyomi (per move once the base is used up) and increment
    (added per move).

    Its text form, the spec, is "base+byoyomi+increment", such as "600+30+0". Time controls compare
    by identity: compare :meth:`to_spec` instead.
    """
    def __new__(cls, base_seconds: int, byoyomi_seconds: int, increment_seconds: int) -> TimeControl:
        """Make a time control from its three numbers of seconds, each 0–4294967295.

        Raises:
            OverflowError: A number is negative or too large.
        """
    @classmethod
    def from_spec(cls, spec: str) -> TimeControl:
        """Read a time control from its spec, such as "600+30+0" (blanks and whole floats such as "1e3"
        allowed).

        Raises:
            ValueError: "invalid time control spec".
        """
    @classmethod
    def normalize_spec(cls, spec: str) -> str:
        """Return a spec in its canonical form ("600 + 30 + 0" gives "600+30+0").

        Raises:
            ValueError: "invalid time control spec".
        """
    @property
    def base_seconds(self) -> int:
        """The base time, in seconds."""
    @property
    def byoyomi_seconds(self) -> int:
        """The time per move once the base time is used up, in seconds."""
    @property
    def increment_seconds(self) -> int:
        """The time added per move, in seconds."""
    def to_spec(self) -> str:
        """Return the spec text, such as "600+30+0"."""

@final
class EngineInfo:
    """What a search engine reported for a move: evaluation, depth, nodes, selective depth and any further
    named values (extras).

    An evaluation of magnitude 32001 or more counts as a mate score; values beyond the signed 16-bit
    range are clamped. The wall-clock time and latency are kept as the extras "wall_time_ms" and
    "latency_delta_ms". Engine infos compare by identity.
    """
    def __new__(
        cls,
        eval: int | None = None,
        depth: int | None = None,
        nodes: int | None = None,
        seldepth: int | None = None,
        wall_time_ms: int | None = None,
        latency_delta_ms: int | None = None,
        extras: dict[str, _ExtraValue] | None = None,
    ) -> EngineInfo:
        """Make an engine report; every field is optional.

        Args:
            eval: The evaluation, clamped to -32768..32767.
            depth: The search depth, 0–65535.
            nodes: The nodes searched.
            seldepth: The selective depth, 0–65535.
            wall_time_ms: The wall-clock time of the search, in milliseconds (stored among the extras).
            latency_delta_ms: The latency, in milliseconds (stored among the extras).
            extras: Further values by name; an entry named like one of the two times wins over it.

        Raises:
            TypeError: "extras must be dict[str, str|int|float|bool]", "extras keys must be str", "extras
                values must be str, int, float, or bool".
            ValueError: "extras float values must be finite".
            OverflowError: A number is out of its range.
        """
    @property
    def eval(self) -> int | None:
        """The evaluation, or None; a setting beyond -32768..32767 is clamped."""
    @eval.setter
    def eval(self, value: int | None) -> None: ...
    @property
    def depth(self) -> int | None:
        """The search depth, or None."""
    @depth.setter
    def depth(self, value: int | None) -> None: ...
    @property
    def nodes(self) -> int | None:
        """The nodes searched, or None."""
    @nodes.setter
    def nodes(self, value: int | None) -> None: ...
    @property
    def seldepth(self) -> int | None:
        """The selective search depth, or None."""
    @seldepth.setter
    def seldepth(self, value: int | None) -> None: ...
    @property
    def wall_time_ms(self) -> int | None:
        """The wall-clock time in milliseconds, kept as the extra "wall_time_ms" (or read from
        "arena.wall_time_ms"), or None.
        """
    @wall_time_ms.setter
    def wall_time_ms(self, value: int | None) -> None: ...
    @property
    def latency_delta_ms(self) -> int | None:
        """The latency in milliseconds, kept as the extra "latency_delta_ms" (or read from
        "arena.latency_delta_ms"), or None.
        """
    @latency_delta_ms.setter
    def latency_delta_ms(self, value: int | None) -> None: ...
    @property
    def extras(self) -> dict[str, _ExtraValue]:
        """The further values by name (a new dict each time); setting replaces them all, None empties them."""
    @extras.setter
    def extras(self, value: dict[str, _ExtraValue] | None) -> None: ...
    def set_extra(self, key: str, value: _ExtraValue) -> None:
        """Store one extra value under ``key``, replacing any value there.

        Raises:
            TypeError: "extras values must be str, int, float, or bool".
            ValueError: "extras float values must be finite".
        """
    def remove_extra(self, key: str) -> _ExtraValue | None:
        """Remove the extra ``key`` and return its value, or None when it was absent."""
    def clear_extras(self) -> None:
        """Remove every extra, the two times included."""

@final
class MoveEntry:
    """A move of a game record with its annotation: elapsed time, comment and engine report.

    Entries are values: the getters return copies, so change an entry's ``engine_info`` by assigning
    it back.
    """
    def __new__(
        cls,
        move: _MoveLike,
        *,
        time_ms: int | None = None,
        comment: str | None = None,
        engine_info: EngineInfo | _EngineInfoDictIn | None = None,
    ) -> MoveEntry:
        """Make an entry for a normal move.

        Args:
            move: The move: a ``Move``, ``Move32``, int or USI text; special moves are refused.
            time_ms: The time spent on the move, in milliseconds.
            comment: A comment on the move.
            engine_info: The engine's report, as an ``EngineInfo`` or a dict with "eval", "depth",
                "nodes", "seldepth" and "extras".

        Raises:
            ValueError: "move must be a normal move" for a special or malformed value, or
                "move must be valid USI move when passed as str".
            TypeError: "move must be Move, Move32, int, or USI str", or another argument has the wrong type.
        """
    @property
    def move(self) -> Move:
        """The move."""
    @property
    def comment(self) -> str | None:
        """The comment, or None."""
    @comment.setter
    def comment(self, value: str | None) -> None: ...
    @property
    def time_ms(self) -> int | None:
        """The time spent on the move in milliseconds, or None."""
    @time_ms.setter
    def time_ms(self, value: int | None) -> None: ...
    @property
    def engine_info(self) -> EngineInfo | None:
        """A copy of the engine report, or None; assign an ``EngineInfo`` to change it."""
    @engine_info.setter
    def engine_info(self, value: EngineInfo | None) -> None: ...

_SpecialKind: TypeAlias = Literal[
    "INTERRUPT",
    "RESIGN",
    "MAX_MOVES",
    "IMPASSE",
    "DRAW",
    "REPETITION_DRAW",
    "MATE",
    "NO_MATE",
    "TIMEOUT",
    "WIN_BY_ILLEGAL_MOVE",
    "LOSE_BY_ILLEGAL_MOVE",
    "WIN_BY_DECLARATION",
    "WIN_BY_DEFAULT",
    "LOSE_BY_DEFAULT",
    "TRY",
    "UNKNOWN",
]

@final
class SpecialMoveEntry:
    """A record's terminal entry: how the game ended (resignation, repetition, timeout, …) and its result.

    ``kind`` is one of "INTERRUPT", "RESIGN", "MAX_MOVES", "IMPASSE", "DRAW", "REPETITION_DRAW",
    "MATE", "NO_MATE", "TIMEOUT", "WIN_BY_ILLEGAL_MOVE", "LOSE_BY_ILLEGAL_MOVE", "WIN_BY_DECLARATION",
    "WIN_BY_DEFAULT", "LOSE_BY_DEFAULT", "TRY" or "UNKNOWN".
    """
    def __new__(
        cls,
        kind: str,
        result: _GameResultLike,
        unknown_name: str | None = None,
        comment: str | None = None,
        time_ms: int | None = None,
        raw: str | None = None,
    ) -> SpecialMoveEntry:
        """Make a terminal entry of ``kind`` (any letter case) with its result.

        Args:
            kind: The kind's name; "UNKNOWN" keeps ``unknown_name`` as its name.
            result: The game's result, as a ``GameResult``, its number or its name.
            unknown_name: The name of an "UNKNOWN" kind.
            comment: A comment on the terminal.
            time_ms: The time spent, in milliseconds.
            raw: The text the terminal was read from.

        Raises:
            ValueError: "invalid SpecialMove kind: ..." or an unreadable result ("invalid GameResult value",
                "invalid GameResult name: ...").
            TypeError: "result must be GameResult, int, or str".
        """
    @classmethod
    def from_result(
        cls, result: _GameResultLike, time_ms: int | None = None, comment: str | None = None, raw: str | None = None
    ) -> SpecialMoveEntry:
        """Make a terminal entry whose kind follows from ``result`` (a Black or White win gives "RESIGN",
        ``PAUSED`` "INTERRUPT", …).

        Raises:
            ValueError: An unreadable result.
        """
    @property
    def kind(self) -> _SpecialKind:
        """The kind's name; "UNKNOWN" for a kind with a name of its own."""
    @property
    def unknown_name(self) -> str | None:
        """The name of an "UNKNOWN" kind, else None."""
    @property
    def result(self) -> GameResult:
        """The game's result."""
    @property
    def raw(self) -> str | None:
        """The text the terminal was read from, or None."""
    @raw.setter
    def raw(self, value: str | None) -> None: ...
    @property
    def comment(self) -> str | None:
        """The comment, or None."""
    @comment.setter
    def comment(self, value: str | None) -> None: ...
    @property
    def time_ms(self) -> int | None:
        """The time spent in milliseconds, or None."""
    @time_ms.setter
    def time_ms(self, value: int | None) -> None: ...

@final
class RecordEntry:
    """What a record node holds: a move (``kind`` "move") or a terminal (``kind`` "special")."""
    @property
    def kind(self) -> Literal["move", "special"]:
        """"move" or "special"."""
    @property
    def move(self) -> MoveEntry | None:
        """The move entry for a move node, else None."""
    @property
    def special(self) -> SpecialMoveEntry | None:
        """The terminal entry for a special node, else None."""

@final
class UsiPositionParts:
    """The parts of a USI ``position`` command: start position, moves, and the position they reach."""
    @property
    def initial_sfen(self) -> str:
        """The SFEN of the start position (the standard one for "startpos")."""
    @property
    def moves(self) -> list[Move]:
        """The moves, in order."""
    @property
    def move_usi(self) -> list[str]:
        """The moves' USI texts, in order."""
    @property
    def final_sfen(self) -> str:
        """The SFEN of the position after all moves, with its ply."""
    def to_dict(self) -> _UsiPositionPartsDict:
        """Return the four parts as a dict with the keys "initial_sfen", "moves", "move_usi" and "final_sfen".
        """

@final
class RecordNodeId:
    """A record node's id as an object; every member that takes a node id also takes a plain int (the root is
    0).

    Ids compare with ``==`` and ``!=`` against an id or an int; anything else is unequal, and the
    ordering operators always answer False. Ids cannot be hashed.
    """
    def __new__(cls, raw: SupportsIndex) -> RecordNodeId:
        """Make the id of node ``raw``.

        Raises:
            IndexError: "node_id out of range" for 4294967295 or more.
            OverflowError: ``raw`` is negative.
        """
    @property
    def raw(self) -> int:
        """The node's number (the root is 0)."""
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __eq__(self, value: object, /) -> bool: ...
    def __ne__(self, value: object, /) -> bool: ...
    # Ordering answers False, whatever the operands.
    def __lt__(self, value: object, /) -> bool: ...
    def __le__(self, value: object, /) -> bool: ...
    def __gt__(self, value: object, /) -> bool: ...
    def __ge__(self, value: object, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

@final
class RecordMetadataKey:
    """The names of a record's standard header values, as the properties and dict keys of ``RecordMetadata``
    spell them.

    A namespace of str constants: calling the class raises ``TypeError``.
    """
    EVENT: ClassVar[Literal["event"]]
    """The key "event"."""
    SITE: ClassVar[Literal["site"]]
    """The key "site"."""
    BLACK_PLAYER: ClassVar[Literal["black_player"]]
    """The key "black_player"."""
    WHITE_PLAYER: ClassVar[Literal["white_player"]]
    """The key "white_player"."""
    GAME_NAME: ClassVar[Literal["game_name"]]
    """The key "game_name"."""
    GAME_TYPE: ClassVar[Literal["game_type"]]
    """The key "game_type"."""
    START_DATE: ClassVar[Literal["start_date"]]
    """The key "start_date"."""
    END_DATE: ClassVar[Literal["end_date"]]
    """The key "end_date"."""
    UPDATED_DATE: ClassVar[Literal["updated_date"]]
    """The key "updated_date"."""
    COMMENT: ClassVar[Literal["comment"]]
    """The key "comment"."""
    # A namespace of constants: calling the class raises TypeError.
    def __new__(cls) -> NoReturn:
        """Refused: the class is a namespace of constants.

        Raises:
            TypeError: "RecordMetadataKey is a constants namespace".
        """

@final
class RecordMetadata:
    """A game record's header: event, site, players, names, dates, comment, time controls, move limit,
    entering-king rule, and custom attributes.

    Standard values are str or None (the empty text is a value); custom attributes map str keys to
    str values, apart from the standard values even when named alike. Metadata compares by identity.
    """
    def __new__(
        cls,
        event: str | None = None,
        site: str | None = None,
        black_player: str | None = None,
        white_player: str | None = None,
        game_name: str | None = None,
        game_type: str | None = None,
        time_control: TimeControl | None = None,
        black_time_control: TimeControl | None = None,
        white_time_control: TimeControl | None = None,
        max_moves: int | None = None,
        impasse_rule: str | None = None,
        start_date: str | None = None,
        end_date: str | None = None,
        updated_date: str | None = None,
        comment: str | None = None,
        attributes: dict[str, str] | None = None,
    ) -> RecordMetadata:
        """Make a header; every value is optional and the time controls must be ``TimeControl`` objects.

        Raises:
            TypeError: An argument has the wrong type (a spec text or dict for a time control included).
            OverflowError: ``max_moves`` is outside 0–4294967295.
        """
    @property
    def event(self) -> str | None:
        """The event (tournament) name, or None."""
    @event.setter
    def event(self, value: str | None) -> None: ...
    @property
    def site(self) -> str | None:
        """Where the game was played, or None."""
    @site.setter
    def site(self, value: str | None) -> None: ...
    @property
    def black_player(self) -> str | None:
        """Black's player, or None."""
    @black_player.setter
    def black_player(self, value: str | None) -> None: ...
    @property
    def white_player(self) -> str | None:
        """White's player, or None."""
    @white_player.setter
    def white_player(self, value: str | None) -> None: ...
    @property
    def game_name(self) -> str | None:
        """The game's name, or None."""
    @game_name.setter
    def game_name(self, value: str | None) -> None: ...
    @property
    def game_type(self) -> str | None:
        """The game's type, or None."""
    @game_type.setter
    def game_type(self, value: str | None) -> None: ...
    @property
    def start_date(self) -> str | None:
        """When the game started, as free text, or None."""
    @start_date.setter
    def start_date(self, value: str | None) -> None: ...
    @property
    def end_date(self) -> str | None:
        """When the game ended, as free text, or None."""
    @end_date.setter
    def end_date(self, value: str | None) -> None: ...
    @property
    def updated_date(self) -> str | None:
        """When the record was last updated, as free text, or None."""
    @updated_date.setter
    def updated_date(self, value: str | None) -> None: ...
    @property
    def comment(self) -> str | None:
        """A comment on the whole game, or None."""
    @comment.setter
    def comment(self, value: str | None) -> None: ...
    @property
    def impasse_rule(self) -> str | None:
        """The entering-king rule's name, as free text, or None."""
    @impasse_rule.setter
    def impasse_rule(self, value: str | None) -> None: ...
    @property
    def max_moves(self) -> int | None:
        """The limit on the number of moves, or None."""
    @max_moves.setter
    def max_moves(self, value: int | None) -> None: ...
    @property
    def time_control(self) -> TimeControl | None:
        """The time control of both sides, or None."""
    @time_control.setter
    def time_control(self, value: TimeControl | None) -> None: ...
    @property
    def black_time_control(self) -> TimeControl | None:
        """Black's own time control, or None."""
    @black_time_control.setter
    def black_time_control(self, value: TimeControl | None) -> None: ...
    @property
    def white_time_control(self) -> TimeControl | None:
        """White's own time control, or None."""
    @white_time_control.setter
    def white_time_control(self, value: TimeControl | None) -> None: ...
    @property
    def attributes(self) -> dict[str, str]:
        """The custom attributes (a new dict each time, in no fixed order); setting replaces them all."""
    @attributes.setter
    def attributes(self, value: dict[str, str]) -> None: ...
    def set_attribute(self, key: str, value: str) -> None:
        """Set the custom attribute ``key`` to ``value``."""
    def remove_attribute(self, key: str) -> str | None:
        """Remove the custom attribute ``key`` and return its value, or None when it was absent."""
    def clear_attributes(self) -> None:
        """Remove every custom attribute; the standard values stay."""

@final
class RecordEditor:
    """A cursor over a record's tree with the position at the cursor, for adding moves and variations.

    Moves are checked for legality as they are added and as the cursor moves onto them. Once
    :meth:`into_record` has taken the record, every other member raises ``ValueError`` "RecordEditor
    has already been consumed".
    """
    def __new__(cls, init_position: str) -> RecordEditor:
        """Make an editor over a new record starting at ``init_position`` (SFEN text, or "startpos").

        Raises:
            ValueError: "initial position SFEN cannot be empty" or "invalid initial position SFEN: ...".
        """
    @classmethod
    def from_record(cls, record: Record) -> RecordEditor:
        """Make an editor over a copy of ``record``, with the cursor at the root.

        Raises:
            ValueError: "invalid initial position SFEN: ...".
        """
    def record(self) -> Record:
        """Return a copy of the record being edited."""
    def into_record(self) -> Record:
        """Return the record itself and end the editor."""
    def go_to(self, node_id: SupportsIndex) -> None:
        """Move the cursor to the node ``node_id`` (an int or ``RecordNodeId``; the root is 0).

        Raises:
            IndexError: "node_id out of range".
            ValueError: "invalid record node id ...", or "illegal move at current editor position" on the
                path.
        """
    def go_back(self) -> bool:
        """Move the cursor to its parent; return False at the root."""
    def go_forward(self, child_index: SupportsIndex = 0) -> bool:
        """Move the cursor to its child ``child_index`` (0 follows the main line); return False when there is
        no such child.

        Raises:
            ValueError: "illegal move at current editor position".
        """
    def branch_to(self, child_index: SupportsIndex = 0) -> bool:
        """Like :meth:`go_forward`, after making that child the first, so it becomes the main line from here.

        Raises:
            ValueError: "illegal move at current editor position".
        """
    def append_move(self, move: MoveEntry) -> int:
        """Add ``move`` as the last child of the cursor's node, move the cursor onto it and return its id.

        The first child continues the main line; a later one starts a variation.

        Raises:
            ValueError: "illegal move at current editor position", or "cannot append a child under terminal
                node ..." when the cursor is on a terminal.
        """
    def append_special(self, special: SpecialMoveEntry) -> int:
        """Add a terminal entry as a child of the cursor's node, move the cursor onto it and return its id.

        Raises:
            ValueError: "cannot append a child under terminal node ...".
        """
    @property
    def position(self) -> Board:
        """A copy of the position at the cursor, with the moves that lead there as its history."""
    @property
    def position_sfen(self) -> str:
        """The SFEN text of the position at the cursor."""
    @property
    def current_node(self) -> int:
        """The id of the cursor's node (the root is 0)."""

@final
class Record:
    """A game record: a start position, a tree of moves with variations and annotations, a terminal entry and
    a header.

    Read one with ``from_kif_str``, ``from_ki2_str``, ``from_csa_str``, ``from_jkf_str``, their
    ``*_file`` twins, :meth:`from_usi_position` or :meth:`from_dict`, and write it with the matching
    ``to_*`` and ``write_*`` members. Nodes are named by int ids, the root being 0; the main line is
    the chain of first children. The constructors store the moves without replaying them: legality is
    checked where a position is built from the record (the editor, the writers, the training rows).
    Records compare by identity.
    """
    def __new__(
        cls,
        init_position_sfen: str,
        moves: Sequence[MoveEntry] | None = None,
        metadata: RecordMetadata | None = None,
        terminal: SpecialMoveEntry | None = None,
        initial_comment: str | None = None,
    ) -> Record:
        """Make a record from a start position, main-line moves and an optional terminal.

        Args:
            init_position_sfen: The start position's SFEN text, stored as it is.
            moves: The main line's move entries.
            metadata: The header.
            terminal: The entry that ends the main line.
            initial_comment: A comment before the first move.

        Raises:
            ValueError: "initial position SFEN cannot be empty".
        """
    @classmethod
    def from_main_line(
        cls,
        init_position_sfen: str,
        moves: Sequence[MoveEntry],
        terminal: SpecialMoveEntry | None = None,
        metadata: RecordMetadata | None = None,
        initial_comment: str | None = None,
    ) -> Record:
        """Make a record as the constructor does, with the moves required.

        Raises:
            ValueError: "initial position SFEN cannot be empty".
        """
    # The tree; node ids are ints (a RecordNodeId serves too), the root is 0.
    def root_node_id(self) -> int:
        """Return the root's id, 0."""
    def main_line_ids(self) -> list[int]:
        """Return the ids of the main line's move nodes, in order (the root and the terminal left out)."""
    def children(self, node_id: SupportsIndex) -> list[int]:
        """Return the ids of the node's children; the first continues the main line.

        Raises:
            IndexError: "node_id out of range".
        """
    def node_parent(self, node_id: SupportsIndex) -> int | None:
        """Return the id of the node's parent, or None for the root.

        Raises:
            IndexError: "node_id out of range".
        """
    def node_entry(self, node_id: SupportsIndex) -> RecordEntry | None:
        """Return what the node holds, or None for the root.

        Raises:
            IndexError: "node_id out of range".
        """
    def node_move(self, node_id: SupportsIndex) -> MoveEntry | None:
        """Return the node's move entry, or None when it holds no move.

        Raises:
            IndexError: "node_id out of range".
        """
    def node_terminal(self, node_id: SupportsIndex) -> SpecialMoveEntry | None:
        """Return the node's terminal entry, or None when it holds none.

        Raises:
            IndexError: "node_id out of range".
        """
    def extend_main_line(self, moves: Sequence[MoveEntry]) -> list[int]:
        """Append moves to the end of the main line and return their new ids.

        Raises:
            ValueError: "cannot append a child under terminal node ..." when the main line ends in a terminal.
        """
    def set_main_terminal(self, terminal: SpecialMoveEntry) -> int:
        """End the main line with ``terminal`` (replacing the terminal it has) and return its id."""
    def into_editor(self) -> RecordEditor:
        """Return an editor over a copy of the record, with the cursor at the root.

        Raises:
            ValueError: "invalid initial position SFEN: ...".
        """
    # Properties and metadata
    @property
    def init_position_sfen(self) -> str:
        """The start position's SFEN text (the standard start position when the record has none)."""
    @property
    def moves(self) -> list[MoveEntry]:
        """The main line's move entries, in order (copies; the terminal is not among them)."""
    @property
    def move_count(self) -> int:
        """The number of moves on the main line."""
    @property
    def result(self) -> GameResult:
        """The result of the main line's terminal, or ``GameResult.INVALID`` when it has none."""
    @property
    def result_info(self) -> GameResultInfo:
        """The main line's result with its ply count and the terminal's details."""
    @property
    def main_terminal(self) -> SpecialMoveEntry | None:
        """A copy of the entry that ends the main line, or None; setting it replaces or adds the terminal.

        Raises:
            ValueError: "main_terminal cannot be cleared (set a SpecialMoveEntry)" when set to None.
        """
    @main_terminal.setter
    def main_terminal(self, value: SpecialMoveEntry) -> None: ...
    @property
    def end_comment(self) -> str | None:
        """The comment of the main line's terminal, or None."""
    @property
    def end_time_ms(self) -> int | None:
        """The time spent on the main line's terminal in milliseconds, or None."""
    @property
    def initial_comment(self) -> str | None:
        """The comment before the first move, or None."""
    @initial_comment.setter
    def initial_comment(self, value: str | None) -> None: ...
    @property
    def metadata(self) -> RecordMetadata:
        """A copy of the header; assign a ``RecordMetadata`` to replace it."""
    @metadata.setter
    def metadata(self, value: RecordMetadata) -> None: ...
    @property
    def game_name(self) -> str | None:
        """The header's game name, or None."""
    @property
    def game_type(self) -> str | None:
        """The header's game type, or None."""
    @property
    def updated_date(self) -> str | None:
        """The header's update date, or None."""
    @property
    def black_time_control(self) -> TimeControl | None:
        """The header's time control of Black, or None."""
    @property
    def white_time_control(self) -> TimeControl | None:
        """The header's time control of White, or None."""
    def update_metadata(self, patch: RecordMetadata | _MetadataDictIn, *, strict: bool = False) -> None:
        """Change the header by a patch: a ``RecordMetadata`` replaces it, a dict changes the keys it names
        (None removes a value).

        In a dict patch, a key that is no standard name sets a custom attribute (a str) or removes it
        (None), unless ``strict`` refuses unknown keys.

        Raises:
            TypeError: "update_metadata expects RecordMetadata or dict", or a value of the wrong type
                ("update_metadata: 'event' must be str or None", …).
            ValueError: "update_metadata: unknown key '...'" in strict mode.
        """
    def set_metadata_attribute(self, key: str, value: str) -> None:
        """Set the header's custom attribute ``key`` to ``value``."""
    def remove_metadata_attribute(self, key: str) -> str | None:
        """Remove the header's custom attribute ``key`` and return its value, or None when it was absent."""
    def clear_metadata_attributes(self) -> None:
        """Remove every custom attribute of the header."""
    # USI position commands
    @classmethod
    def from_usi_position(cls, position: str, *, allow_special_tokens: bool = False) -> Record:
        """Make a record from a USI ``position`` command, such as "position startpos moves 7g7f 3c3d".

        Args:
            position: The command; "position" and "moves" may be left out.
            allow_special_tokens: Accept a final "resign", "win" or the like as the record's terminal.

        Raises:
            ValueError: The command is malformed or a move is illegal ("invalid move token at index ...",
                "record construction failed: illegal move at current editor position", …).
        """
    def to_usi_position(self, *, include_special_tokens: bool = False) -> str:
        """Return the main line as a USI ``position`` command, with its terminal as a final token when
        ``include_special_tokens`` is set.
        """
    @classmethod
    def from_usi_main_line(
        cls,
        init_position_sfen: str,
        usi_moves: Sequence[str],
        result: _GameResultLike | None = None,
        move_times_ms: Sequence[int | None] | None = None,
        evals: Sequence[int | None] | None = None,
        nodes: Sequence[int | None] | None = None,
        depths: Sequence[int | None] | None = None,
        seldepths: Sequence[int | None] | None = None,
        wall_times_ms: Sequence[int | None] | None = None,
        latency_deltas_ms: Sequence[int | None] | None = None,
        metadata: RecordMetadata | None = None,
        initial_comment: str | None = None,
    ) -> Record:
        """Make a record from USI move texts and, per move, the optional annotations of an engine game.

        Args:
            init_position_sfen: The start position's SFEN text.
            usi_moves: The moves played.
            result: The game's result; it makes the terminal.
            move_times_ms: The time spent on each move, in milliseconds (None where unknown).
            evals: Each move's evaluation.
            nodes: Each move's node count.
            depths: Each move's search depth.
            seldepths: Each move's selective depth.
            wall_times_ms: Each move's wall-clock time, in milliseconds.
            latency_deltas_ms: Each move's latency, in milliseconds.
            metadata: The header.
            initial_comment: A comment before the first move.

        Raises:
            ValueError: A move is malformed or illegal ("illegal move at index 0: 7g7e").
        """
    # The dict form (main line only)
    def to_dict(self) -> _RecordDict:
        """Return the main line as a versioned dict: "version" (1), "init_position_sfen", "initial_comment",
        "moves", "metadata" and "result".
        """
    @classmethod
    def from_dict(cls, data: _RecordDictIn, *, strict: bool = False) -> Record:
        """Make a record from the dict :meth:`to_dict` writes; moves are replayed and checked.

        Args:
            data: The dict; only "init_position_sfen" is required, moves may be dicts, entries or bare moves,
                and "result" a dict or a bare result.
            strict: Refuse unknown keys.

        Raises:
            TypeError: "from_dict expects dict", or a value of the wrong type.
            ValueError: A missing or unknown key, or a move that is malformed or illegal ("from_dict: moves[3]
                is illegal in current position").
        """
    # Training data
    def to_psv(self, *, include_main: bool = True, include_variations: bool = False) -> list[bytes]:
        """Return one 40-byte PackedSfenValue row per move of the chosen lines: the position before it, the
        move's evaluation, the move, the ply and the game's result.

        The evaluation is stored as the record holds it, Black's, where the row's readers take the
        side to move's; ``tavlon.rows.psv`` gives the main line's rows with each White-to-move
        score negated.

        Args:
            include_main: Take the main line's moves.
            include_variations: Take the variations' moves too.

        Raises:
            ValueError: "to_psv: missing eval at node_id=... (move=...)" for a move without an evaluation
                (every move taken needs one), or a start position that does not parse.
        """
    def to_sbinpack(
        self,
        stem_score: int = 0,
        include_main: bool = True,
        include_variations: bool = False,
        metadata: _ByteData | None = None,
    ) -> bytes:
        """Return the record as an sbinpack block: each line stored from its start as move indices with their
        evaluations.

        Args:
            stem_score: The score stored for the start position, -32768..32767.
            include_main: Write the main line.
            include_variations: Write each variation as a line of its own.
            metadata: Up to 127 bytes stored with each line.

        Raises:
            ValueError: "sbinpack: ..." for a move without an evaluation, too much metadata, or nothing to
                write.
        """
    @classmethod
    def from_sbinpack(cls, data: _ByteData) -> Record:
        """Read a record from an sbinpack block holding one line; its metadata is dropped.

        Raises:
            ValueError: "sbinpack: no chains found", "sbinpack: multiple chains not supported", or malformed
                data.
        """
    @classmethod
    def from_sbinpack_with_metadata(cls, data: _ByteData) -> tuple[Record, bytes]:
        """Read a record and its metadata bytes from an sbinpack block holding one line.

        Raises:
            ValueError: As :meth:`from_sbinpack`.
        """
    def to_pack(self) -> bytes:
        """Return the main line as one pack record: start position, moves with their evaluations, outcome and
        end reason.

        Raises:
            ValueError: "pack: ..." when a move has no evaluation or the record has no terminal result.
        """
    @classmethod
    def from_pack(cls, data: _ByteData) -> Record:
        """Read a record from pack data holding one game.

        Raises:
            ValueError: "pack: no games found", "pack: multiple games not supported", or malformed data.
        """
    # Text formats and files
    @classmethod
    def from_csa_str(cls, text: str) -> Record:
        """Read a record from CSA text.

        Lines the reader does not know are passed over: text with no CSA line in it (empty text,
        prose, NUL bytes) reads as an empty record, the start position with no moves.

        Raises:
            ValueError: A line the reader knows cannot be read (such as "invalid CSA board line:
                xyz"), or a move is illegal ("illegal move at index 2").
        """
    def to_csa(self) -> str:
        """Return the record as CSA text.

        Raises:
            ValueError: The record cannot be written (such as an illegal move).
        """
    @classmethod
    def from_csa_file(cls, path: _StrPath, encoding: str = "shift_jis") -> Record:
        """Read a record from a CSA file (Shift_JIS unless ``encoding`` says otherwise).

        Raises:
            ValueError: As :meth:`Record.from_csa_str` raises it: a file with no record in it reads as an
                empty record. The file system's and the codec's errors pass unchanged.
        """
    def write_csa(self, path: _StrPath, encoding: str = "shift_jis") -> None:
        """Write the record to a CSA file (Shift_JIS unless ``encoding`` says otherwise).

        Raises:
            ValueError: The record cannot be written.
        """
    @classmethod
    def from_jkf_str(cls, text: str) -> Record:
        """Read a record from JKF (JSON) text.

        Raises:
            ValueError: The text is malformed or a move is illegal.
        """
    def to_jkf(self) -> str:
        """Return the record as JKF (JSON) text.

        Raises:
            ValueError: The record cannot be written.
        """
    @classmethod
    def from_jkf_file(cls, path: _StrPath, encoding: str = "utf-8") -> Record:
        """Read a record from a JKF file (UTF-8 unless ``encoding`` says otherwise).

        Raises:
            ValueError: The text is malformed; the file system's and the codec's errors pass unchanged.
        """
    def write_jkf(self, path: _StrPath, encoding: str = "utf-8") -> None:
        """Write the record to a JKF file (UTF-8 unless ``encoding`` says otherwise).

        Raises:
            ValueError: The record cannot be written.
        """
    @classmethod
    def from_kif_str(cls, text: str) -> Record:
        """Read a record from KIF text.

        Lines the reader does not know are passed over: text with no KIF line in it (empty text,
        prose, NUL bytes) reads as an empty record, the start position with no moves.

        Raises:
            ValueError: A line the reader knows cannot be read (such as "invalid KIF move: 1 ７六歩"
                or "invalid KIF line: 手合割：謎"), or a move is illegal ("illegal move at index 0").
        """
    def to_kif(self) -> str:
        """Return the record as KIF text, variations included.

        Raises:
            ValueError: The record cannot be written.
        """
    @classmethod
    def from_kif_file(cls, path: _StrPath, encoding: str | None = None) -> Record:
        """Read a record from a KIF file: UTF-8 for a ".kifu" path, Shift_JIS otherwise, unless ``encoding``
        says otherwise.

        Raises:
            ValueError: As :meth:`Record.from_kif_str` raises it: a file with no record in it reads as an
                empty record. The file system's and the codec's errors pass unchanged.
        """
    def write_kif(self, path: _StrPath, encoding: str | None = None) -> None:
        """Write the record to a KIF file: UTF-8 for a ".kifu" path, Shift_JIS otherwise, unless ``encoding``
        says otherwise.

        Raises:
            ValueError: The record cannot be written.
        """
    @classmethod
    def from_ki2_str(cls, text: str) -> Record:
        """Read a record from KI2 text.

        Lines the reader does not know are passed over: text with no KI2 line in it (empty text,
        prose, NUL bytes) reads as an empty record, the start position with no moves.

        Raises:
            ValueError: A line the reader knows cannot be read, an illegal move among them (such as
                "invalid KI2 move: ▲７五歩" or "invalid KI2 line: 手合割：謎").
        """
    def to_ki2(self) -> str:
        """Return the record as KI2 text.

        Raises:
            ValueError: The record cannot be written.
        """
    @classmethod
    def from_ki2_file(cls, path: _StrPath, encoding: str | None = None) -> Record:
        """Read a record from a KI2 file: UTF-8 for a ".ki2u" path, Shift_JIS otherwise, unless ``encoding``
        says otherwise.

        Raises:
            ValueError: As :meth:`Record.from_ki2_str` raises it: a file with no record in it reads as an
                empty record. The file system's and the codec's errors pass unchanged.
        """
    def write_ki2(self, path: _StrPath, encoding: str | None = None) -> None:
        """Write the record to a KI2 file: UTF-8 for a ".ki2u" path, Shift_JIS otherwise, unless ``encoding``
        says otherwise.

        Raises:
            ValueError: The record cannot be written.
        """

@final
class BookKey:
    """The key an opening book finds a position by: the position's 64-bit hash (pieces, hands, side to move;
    not the ply).

    Keys compare with ``==`` and ``!=`` against another ``BookKey`` only (comparing with an int,
    None or anything else raises ``TypeError``), and hash by their value.
    """
    @property
    def low(self) -> int:
        """The key as an int, 0 to 2**64 - 1."""
    @property
    def high(self) -> Literal[0]:
        """Always 0 (the key has 64 bits)."""
    def __int__(self) -> int: ...
    def __eq__(self, value: BookKey, /) -> bool: ...  # type: ignore[override]
    def __ne__(self, value: BookKey, /) -> bool: ...  # type: ignore[override]
    def __hash__(self) -> int: ...

@final
class BookMove:
    """A move of an opening book with its score and search depth.

    Book moves compare by identity.
    """
    def __new__(cls, mv: Move, score: int, depth: int) -> BookMove:
        """Make a book move; nothing is checked.

        Args:
            mv: The move (special values allowed).
            score: The score, -32768..32767.
            depth: The search depth, 0–65535.

        Raises:
            OverflowError: ``score`` or ``depth`` is out of its range.
        """
    @property
    def mv(self) -> Move:
        """The move."""
    @property
    def score(self) -> int:
        """The score."""
    @property
    def depth(self) -> int:
        """The search depth."""

@final
class BookEntry:
    """What a book holds for one key: the key and its moves in the book's order; ``len()`` counts the moves.
    """
    @property
    def key(self) -> BookKey:
        """The key looked up."""
    @property
    def moves(self) -> list[BookMove]:
        """The moves, in the book's order."""
    def __len__(self) -> int: ...

@final
class YaneuraOuBookDiagnostics:
    """Whether a YaneuraOu DB book's positions are in sorted order, as far as they were checked.

    ``kind`` is "sorted" (the fast lookup works, once ``complete``), "unsorted" (with where the order
    breaks) or "invalid_header".
    """
    @property
    def kind(self) -> Literal["sorted", "unsorted", "invalid_header"]:
        """"sorted", "unsorted" or "invalid_header"."""
    @property
    def complete(self) -> bool | None:
        """For "sorted": whether every row was checked (opening checks the first 10000); else None."""
    @property
    def checked_rows(self) -> int | None:
        """The number of rows checked, or None for "invalid_header"."""
    @property
    def line_number(self) -> int | None:
        """For "unsorted": the line where the order breaks; else None."""
    @property
    def previous_sfen(self) -> str | None:
        """For "unsorted": the position before the break; else None."""
    @property
    def current_sfen(self) -> str | None:
        """For "unsorted": the position out of order; else None."""

@final
class YaneuraOuBookMove:
    """A move of a YaneuraOu DB book entry with the engine's expected reply and numbers."""
    @property
    def mv(self) -> Move:
        """The move."""
    @property
    def ponder(self) -> Move:
        """The reply the engine expects (``Move.MOVE_NONE`` for "none")."""
    @property
    def score(self) -> int | None:
        """The evaluation, or None."""
    @property
    def depth(self) -> int | None:
        """The search depth, or None."""
    @property
    def count(self) -> int | None:
        """How often the move was chosen, or None."""
    @property
    def comment(self) -> str:
        """The move's comments, joined by newlines; empty when there are none."""

@final
class YaneuraOuBookEntry:
    """A position of a YaneuraOu DB book with its moves; ``len()`` counts the moves."""
    @property
    def sfen(self) -> str:
        """The position as SFEN text with ply 1, as the book keys it."""
    @property
    def min_ply(self) -> int:
        """The ply written on the book's position line."""
    @property
    def comment(self) -> str:
        """The position's comment lines, joined by newlines; empty when there are none."""
    @property
    def moves(self) -> list[YaneuraOuBookMove]:
        """The moves, in file order."""
    def __len__(self) -> int: ...

@final
class YaneuraOuBook:
    """A YaneuraOu DB text book ("#YANEURAOU-DB2016 1.00"), read from its file at each lookup.

    Opening checks that the first 10000 positions are sorted, which the fast lookup needs;
    :meth:`validate_full` checks them all, and :meth:`lookup_sfen_by_scan` works on any book.
    """
    @classmethod
    def open(cls, path: str) -> YaneuraOuBook:
        """Open the book at ``path`` and check the order of its first rows.

        Raises:
            ValueError: "book error: io error: ..." when the file cannot be read.
        """
    def validate_full(self) -> YaneuraOuBookDiagnostics:
        """Check the order of every row, remember the answer for :meth:`lookup_sfen` and return it.

        Raises:
            ValueError: "book error: ..." when the file cannot be read.
        """
    def diagnostics(self) -> YaneuraOuBookDiagnostics:
        """Return the answer of the last order check."""
    def lookup_sfen(self, sfen: str) -> YaneuraOuBookEntry | None:
        """Find a position by SFEN text (its ply is ignored) with a binary search, or return None.

        Raises:
            ValueError: "book error: unsupported feature: ..." when the book is not known to be sorted
                (call :meth:`validate_full`, or use :meth:`lookup_sfen_by_scan`), or an unreadable file
                or SFEN.
        """
    def lookup_position(self, board: Board) -> YaneuraOuBookEntry | None:
        """Find the board's position as :meth:`lookup_sfen` does, or return None.

        Raises:
            ValueError: As :meth:`lookup_sfen`.
        """
    def lookup_sfen_by_scan(self, sfen: str) -> YaneuraOuBookEntry | None:
        """Find a position by reading the whole file, sorted or not, or return None.

        Raises:
            ValueError: "book error: ..." for an unreadable file or SFEN.
        """

@final
class SbkDiagnostics:
    """What opening an SBK book found amiss."""
    @property
    def duplicate_positions(self) -> int:
        """The number of states whose position another state already had."""
    @property
    def unresolved_next_states(self) -> int:
        """The number of moves whose next state could not be found."""

@final
class SbkOpenProgress:
    """How far the opening of an SBK book has come, as given to the callback of
    :meth:`SbkBook.open_with_control`.
    """
    @property
    def indexed_states(self) -> int:
        """The number of states indexed so far."""
    @property
    def total_states(self) -> int:
        """The number of states in the book."""

@final
class SbkEval:
    """An engine evaluation stored with an SBK book position."""
    @property
    def evaluation_value(self) -> int | None:
        """The evaluation, or None."""
    @property
    def depth(self) -> int | None:
        """The search depth, or None."""
    @property
    def sel_depth(self) -> int | None:
        """The selective depth, or None."""
    @property
    def nodes(self) -> int | None:
        """The nodes searched, or None."""
    @property
    def variation(self) -> str | None:
        """The principal variation as text, or None."""
    @property
    def engine_name(self) -> str | None:
        """The engine's name, or None."""

@final
class SbkMove:
    """A move of an SBK book position with its evaluation, weight and the state it leads to."""
    @property
    def mv(self) -> Move:
        """The move."""
    @property
    def raw_move(self) -> int:
        """The move as stored in the file, a signed 32-bit int."""
    @property
    def evaluation(self) -> int | None:
        """The evaluation, or None."""
    @property
    def weight(self) -> int | None:
        """The move's weight, or None."""
    @property
    def next_state_id(self) -> int | None:
        """The id of the state the move leads to, or None."""

@final
class SbkEntry:
    """A position of an SBK book with its statistics, moves and evaluations; ``len()`` counts the moves."""
    @property
    def sfen(self) -> str:
        """The position as SFEN text."""
    @property
    def state_index(self) -> int:
        """The position's index among the file's states (0-based)."""
    @property
    def state_id(self) -> int | None:
        """The state's id as stored, or None."""
    @property
    def games(self) -> int | None:
        """The number of games through this position, or None."""
    @property
    def won_black(self) -> int | None:
        """The number of those games Black won, or None."""
    @property
    def won_white(self) -> int | None:
        """The number of those games White won, or None."""
    @property
    def comment(self) -> str | None:
        """The comment, or None."""
    @property
    def moves(self) -> list[SbkMove]:
        """The moves, in file order."""
    @property
    def evals(self) -> list[SbkEval]:
        """The evaluations, in file order."""
    def __len__(self) -> int: ...

@final
class SbkBook:
    """An SBK (protocol buffers) book, indexed by position when opened and read from its file at each lookup.
    """
    @classmethod
    def open(cls, path: str) -> SbkBook:
        """Open the book at ``path`` and index its positions.

        Raises:
            ValueError: "book error: ..." when the file cannot be read or is malformed.
        """
    # The callback sees each visited state; a false result (None excepted) cancels the opening.
    @classmethod
    def open_with_control(cls, path: str, callback: Callable[[SbkOpenProgress], object]) -> SbkBook:
        """Open the book as :meth:`open` does, calling ``callback`` with the progress after each state.

        A result that is false (None excepted) cancels the opening; an exception the callback raises
        passes through.

        Raises:
            ValueError: "book error: book operation cancelled" when cancelled, or as :meth:`open`.
        """
    def lookup_sfen(self, sfen: str) -> SbkEntry | None:
        """Find a position by SFEN text, or return None.

        Raises:
            ValueError: "book error: ..." (a malformed SFEN included).
        """
    def lookup_position(self, board: Board) -> SbkEntry | None:
        """Find the board's position, or return None.

        Raises:
            ValueError: "book error: ...".
        """
    def lookup_state_index(self, state_index: int) -> SbkEntry | None:
        """Find a position by its index among the file's states, or return None.

        Raises:
            ValueError: "book error: ...".
        """
    def lookup_state_id(self, state_id: int) -> SbkEntry | None:
        """Find a position by its stored state id, or return None.

        Raises:
            ValueError: "book error: ...".
        """
    def child_entry(self, parent: SbkEntry, move_index: int) -> SbkEntry | None:
        """Return the position that the move ``move_index`` of ``parent`` leads to, or None.

        Raises:
            ValueError: "book error: ...".
        """
    def diagnostics(self) -> SbkDiagnostics:
        """Return what opening the book found amiss."""
    @property
    def author(self) -> str | None:
        """The book's author, or None."""
    @property
    def description(self) -> str | None:
        """The book's description, or None."""
    def __len__(self) -> int: ...

@final
class MemoryBook:
    """An opening book held in memory: moves by ``BookKey``, each key's moves in insertion order; ``len()``
    counts the keys.
    """
    def __new__(cls) -> MemoryBook:
        """Make an empty book."""
    def insert_move(self, key: BookKey, book_move: BookMove) -> None:
        """Append ``book_move`` to the moves of ``key``."""
    def get(self, key: BookKey) -> BookEntry | None:
        """Return the key's moves, or None when the book has none."""
    def contains(self, key: BookKey) -> bool:
        """Tell whether the book has moves for ``key``."""
    def __len__(self) -> int: ...

@final
class StaticBook:
    """A compact, read-only opening book that can be stored as a file; ``len()`` counts the keys."""
    @classmethod
    def from_bytes(cls, data: _ByteData) -> StaticBook:
        """Read a book from its file image.

        Raises:
            ValueError: "book error: ..." for malformed data (such as "book error: invalid book format: magic
                mismatch").
            TypeError: ``data`` is a str.
        """
    @classmethod
    def from_file(cls, path: str) -> StaticBook:
        """Read a book from the file at ``path``.

        Raises:
            ValueError: "book error: ..." when the file cannot be read or is malformed.
        """
    @classmethod
    def from_memory_book(cls, book: MemoryBook) -> StaticBook:
        """Make a book holding what ``book`` holds; each key's moves keep their order."""
    def to_bytes(self) -> bytes:
        """Return the book's file image."""
    def write_file(self, path: str) -> None:
        """Write the book's file image to ``path``.

        Raises:
            ValueError: "book error: io error: ..." when the file cannot be written.
        """
    def get(self, key: BookKey) -> BookEntry | None:
        """Return the key's moves, or None when the book has none."""
    def contains(self, key: BookKey) -> bool:
        """Tell whether the book has moves for ``key``."""
    def __len__(self) -> int: ...

@final
class BookBuilder:
    """Collects book moves from single moves or whole game records, then gives a ``MemoryBook`` or a
    ``StaticBook``.
    """
    def __new__(cls) -> BookBuilder:
        """Make an empty builder."""
    def insert(self, key: BookKey, mv: Move, score: int, depth: int) -> None:
        """Add the move ``mv`` with ``score`` and ``depth`` under ``key``; nothing is checked."""
    def insert_for_position(self, board: Board, mv: Move, score: int, depth: int) -> None:
        """Add the move ``mv`` with ``score`` and ``depth`` under the key of the board's position; the move is
        not checked.
        """
    def extend_from_game_record(self, record: Record, default_score: int = 0, default_depth: int = 0) -> None:
        """Add every move of every line of ``record`` under the key of the position before it.

        Each move takes its node's engine evaluation and depth, or the defaults where the node has none.

        Raises:
            ValueError: "book error: ..." for an illegal move ("... illegal move at node 1 (ply 1)") or a
                start position that does not parse.
        """
    def into_memory(self) -> MemoryBook:
        """Return everything collected as a ``MemoryBook`` and leave the builder empty."""
    def build_static(self) -> StaticBook:
        """Return everything collected as a ``StaticBook`` (each key's moves sorted) and leave the builder
        empty.
        """

MOVE_LABEL_COUNT: Final = 2187
"""The number of policy labels: 2187 (81 destinations by 27 directions and drops)."""
COMPACT_MOVE_LABEL_COUNT: Final = 1496
"""The number of labels some move can have, numbered by the compact labels: 1496."""
MOVE_LABEL_TO_COMPACT: list[int | None]
"""The compact label of each policy label, or None where no move has that label."""
COMPACT_TO_MOVE_LABEL: list[int]
"""The policy label of each compact label."""

@final
class SazPolicyEntry:
    """A move of a search's visit distribution with its visit count."""
    def __new__(cls, mv: _MoveLike, visits: int) -> SazPolicyEntry:
        """Make an entry; the move (a ``Move``, ``Move32``, int or USI text) is not checked.

        Raises:
            OverflowError: ``visits`` is outside 0–4294967295.
        """
    @property
    def mv(self) -> str:
        """The move's USI text."""
    @property
    def visits(self) -> int:
        """The raw visit count, before normalising."""

@final
class SazMove:
    """A move of a sazpack game with its training targets: the root value, a mate value, a visit distribution
    and opaque metadata.

    A move without a visit distribution is a hard target (the move played); one with a distribution is
    a soft target.
    """
    def __new__(
        cls,
        played: _MoveLike,
        *,
        score_q: int = 0,
        has_score_q: bool = False,
        mate: int | None = None,
        policy: Sequence[SazPolicyEntry] | None = None,
        metadata: _ByteData | None = None,
    ) -> SazMove:
        """Make a move; the move (a ``Move``, ``Move32``, int or USI text) is checked for legality when the
        game is replayed.

        Args:
            played: The move played.
            score_q: The search's root value q from the mover's side, stored as q × 32767.
            has_score_q: Whether ``score_q`` holds a value.
            mate: A mate distance, -128..127, or None.
            policy: The visit counts per move, or None for a hard target.
            metadata: Opaque bytes kept with the move.
        """
    @property
    def played(self) -> str:
        """The played move's USI text."""
    @property
    def score_q(self) -> int:
        """The search's root value q from the mover's side as q × 32767 (0 when ``has_score_q`` is False)."""
    @property
    def has_score_q(self) -> bool:
        """Whether ``score_q`` holds a value."""
    @property
    def mate(self) -> int | None:
        """The mate distance, or None."""
    @property
    def policy(self) -> list[SazPolicyEntry]:
        """The visit counts per move (empty for a hard target)."""
    @property
    def metadata(self) -> bytes:
        """The opaque metadata (empty when there is none)."""
    @property
    def has_policy_distribution(self) -> bool:
        """Whether the move carries a visit distribution (a soft target)."""

@final
class SazGame:
    """A sazpack game: a start position, the game's result and its moves with their training targets."""
    def __new__(cls, stem: str | _ByteData, game_result: _GameResultLike, moves: Sequence[SazMove]) -> SazGame:
        """Make a game; the moves are checked when the game is replayed.

        Args:
            stem: The start position, as SFEN text or a 32-byte packed SFEN.
            game_result: The game's result, as a ``GameResult``, its number or its name.
            moves: The moves, in order.

        Raises:
            ValueError: "sazpack: invalid stem sfen: ...", "sazpack: stem packed sfen must be 32 bytes", or an
                unreadable result.
        """
    @property
    def stem_sfen(self) -> str:
        """The start position as SFEN text.

        Raises:
            ValueError: "sazpack: invalid stem packed sfen: ..." when the stored bytes do not decode.
        """
    @property
    def stem_packed_sfen(self) -> bytes:
        """The start position's 32 stored bytes."""
    @property
    def game_result(self) -> GameResult:
        """The game's result."""
    @property
    def moves(self) -> list[SazMove]:
        """The moves, in order."""
    def played_compact_labels(self) -> list[int]:
        """Replay the game and return each played move's compact policy label (0–1495).

        Raises:
            ValueError: "sazpack: illegal sazpack move: ..." for a move that is illegal where it is played.
        """
    def expand_policies(self) -> list[list[float]]:
        """Replay the game and return, per move, the visit distribution as 1496 probabilities by compact label
        (all 0 for a hard target).

        Raises:
            ValueError: "sazpack: ..." for an illegal move or an undecodable start position.
        """

def write_sazpack(games: Iterable[SazGame]) -> bytes:
    """Return the games as one sazpack chunk.

    Raises:
        ValueError: "games must contain SazGame instances", or "sazpack: ..." when a game cannot be written.
    """
def write_sazpack_file(path: _StrPath, games: Iterable[SazGame]) -> None:
    """Write the games to ``path`` as one sazpack chunk.

    Raises:
        ValueError: As :func:`write_sazpack`, or "failed to write sazpack file '...': ...".
    """
def decode_sazpack(data: _ByteData) -> list[SazGame]:
    """Read the games of a sazpack chunk.

    Raises:
        ValueError: "sazpack: ..." for malformed data.
    """
def decode_sazpack_file(path: _StrPath) -> list[SazGame]:
    """Read the games of a sazpack chunk file.

    Raises:
        ValueError: "sazpack: ..." for malformed data, or "failed to read sazpack file '...': ...".
    """
def book_key_from_position(board: Board) -> BookKey:
    """Return the book key of the board's position."""
def book_key_after(board: Board, mv: Move) -> BookKey:
    """Return the book key of the position after ``mv``, without making the move."""
def book_builder_from_game_record(record: Record, default_score: int = 0, default_depth: int = 0) -> MemoryBook:
    """Return a ``MemoryBook`` of every move of every line of ``record``, as
    :meth:`BookBuilder.extend_from_game_record` collects them.

    Raises:
        ValueError: "book error: ..." for an illegal move ("... illegal move at node 1 (ply 1)").
    """
def parse_usi_position(position: str) -> Board:
    """Return a board at the position a USI ``position`` command reaches, with the command's moves as its
    history.

    Raises:
        ValueError: The command is malformed or a move is illegal ("illegal move '7g7e' in USI position:
            ...").
    """
def parse_usi_position_parts(position: str) -> UsiPositionParts:
    """Return the start position, the moves and the final position of a USI ``position`` command.

    Raises:
        ValueError: The command is malformed or a move is illegal.
    """
def normalize_usi_position(position: str) -> str:
    """Return the position a USI ``position`` command reaches, as "startpos" or as bare SFEN text.

    "startpos" is given only for the start position reached without a "moves" token; the empty text
    gives "startpos" too.

    Raises:
        ValueError: The command is malformed or a move is illegal.
    """
def to_move(move: Move | Move32 | int) -> Move:
    """Return a ``Move`` for a ``Move``, the low 16 bits of a ``Move32``, or an int; USI text is refused (use
    ``Move.from_usi``).

    Raises:
        ValueError: "move must fit in uint16 range" for an int outside 0–65535.
        TypeError: "to_move() expects Move, Move32, or int".
    """
def decode_pack(data: _ByteData) -> list[Record]:
    """Read every game of pack data, in order.

    Raises:
        ValueError: "pack: ..." for malformed data.
    """
def decode_pack_file(path: _StrPath) -> list[Record]:
    """Read every game of a pack file, in order.

    Raises:
        ValueError: "pack: ..." for malformed data, or "failed to read pack file '...': ...".
    """
def decode_sbinpack(data: _ByteData) -> list[tuple[Record, bytes]]:
    """Read every line of sbinpack data as a record with its metadata bytes.

    Raises:
        ValueError: "sbinpack: ..." for malformed data.
    """
def decode_sbinpack_file(path: _StrPath) -> list[tuple[Record, bytes]]:
    """Read every line of an sbinpack file as a record with its metadata bytes.

    Raises:
        ValueError: "sbinpack: ..." for malformed data, or "failed to read sbinpack file '...': ...".
    """
def write_pack(records: Iterable[Record]) -> bytes:
    """Return the records' main lines as pack data, one pack record each, in order.

    Raises:
        TypeError: "records must contain Record instances".
        ValueError: "pack: ..." when a move has no evaluation or a record has no terminal result.
    """
def write_pack_file(path: _StrPath, records: Iterable[Record]) -> None:
    """Write the records' main lines to ``path`` as pack data.

    Raises:
        TypeError: "records must contain Record instances".
        ValueError: As :func:`write_pack`, or "failed to write pack file '...': ...".
    """
def write_sbinpack(
    records: Iterable[Record],
    *,
    stem_score: int = 0,
    include_main: bool = True,
    include_variations: bool = False,
    metadatas: Sequence[_ByteData] | None = None,
) -> bytes:
    """Return the records' lines as one sbinpack block.

    Args:
        records: The records.
        stem_score: The score stored for each line's start position, -32768..32767.
        include_main: Write each record's main line.
        include_variations: Write each variation as a line of its own.
        metadatas: Up to 127 bytes per record, stored with each of its lines; as many as there are records.

    Raises:
        ValueError: "sbinpack: metadatas length must match records length", "sbinpack: no chains to
            serialize", or "sbinpack: ..." for a move without an evaluation.
    """
def write_sbinpack_file(
    path: _StrPath,
    records: Iterable[Record],
    *,
    stem_score: int = 0,
    include_main: bool = True,
    include_variations: bool = False,
    metadatas: Sequence[_ByteData] | None = None,
) -> None:
    """Write the records' lines to ``path`` as one sbinpack block, as :func:`write_sbinpack` makes it.

    Raises:
        ValueError: As :func:`write_sbinpack`, or "failed to write sbinpack file '...': ...".
    """
def move_label(move: _MoveLike, turn: Color) -> int:
    """Return the policy label of a move of ``turn``: its direction (or dropped kind) and destination, seen
    from the mover.

    Raises:
        ValueError: "move cannot be encoded as a policy label".
    """
def compact_move_label(move: _MoveLike, turn: Color) -> int | None:
    """Return the compact policy label (0–1495) of a move of ``turn``, or None when it has none."""
def move_label_to_compact(label: int) -> int | None:
    """Return the compact label of a policy label, or None when no move has that label.

    Raises:
        ValueError: "move label must be in 0..2187".
    """
def compact_move_label_to_move_label(label: int) -> int:
    """Return the policy label of a compact label.

    Raises:
        ValueError: "compact move label must be in 0..1496".
    """
def is_structurally_valid_move_label(label: int) -> bool:
    """Tell whether some move of some piece has the policy label ``label``.

    Raises:
        ValueError: "move label must be in 0..2187".
    """

class _DtypeModule(ModuleType):
    PackedSfen: numpy.dtype[numpy.void]
    """A packed SFEN position: ``sfen``, 32 bytes (as :meth:`Board.to_packed_sfen` writes it)."""
    PackedSfenValue: numpy.dtype[numpy.void]
    """A 40-byte training row (as :meth:`Board.to_psv` writes it): ``sfen`` (32 bytes), ``score``
    (int16), ``move`` (uint16, a :class:`Move`: ``Move(int(row["move"]))``), ``game_ply`` (uint16),
    ``game_result`` (int8), ``padding`` (uint8)."""
    HuffmanCodedPos: numpy.dtype[numpy.void]
    """A HuffmanCodedPos position: ``hcp``, 32 bytes (as :meth:`Board.to_hcp` writes it)."""
    HuffmanCodedPosAndEval: numpy.dtype[numpy.void]
    """A 38-byte training row (as :meth:`Board.to_hcpe` writes it): ``hcp`` (32 bytes), ``eval``
    (int16), ``bestMove16`` (uint16, an Apery move), ``gameResult`` (int8: 0 draw, 1 Black won, 2
    White won), ``dummy`` (uint8).

    ``AperyMove(int(row["bestMove16"])).to_move()`` reads the best move back as a :class:`Move`;
    ``Move(int(row["bestMove16"]))`` would give another move, or none, for every drop and promotion,
    which the Apery form encodes otherwise."""

# The numpy structured dtypes of the binary rows a board writes.
dtype: _DtypeModule
"""The numpy structured dtypes of the binary rows a board writes: ``PackedSfen``, ``PackedSfenValue``,
``HuffmanCodedPos`` and ``HuffmanCodedPosAndEval``.

Looking one up raises ``ImportError`` while numpy cannot be imported.
"""


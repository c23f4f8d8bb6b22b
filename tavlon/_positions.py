"""Positions made to order, for the values `_tavlon` hands out but offers no constructor for.

A `BookKey`, a `ValidationIssue`, a `RecordEntry` holding a move or a `GameResultInfo` exists only
as the answer the module gives about some position or record. To make one again from its value,
these functions build a position (or a record) whose answer is exactly that value.
"""

from __future__ import annotations

import _tavlon
from _tavlon import (
    BookKey,
    Color,
    GameResult,
    GameResultInfo,
    Hand,
    Move,
    MoveEntry,
    Piece,
    PieceType,
    PositionState,
    Record,
    RecordEntry,
    SpecialMoveEntry,
    Square,
    ValidationIssue,
)

START_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
"""The SFEN text of the standard start position."""

# --- Book keys -----------------------------------------------------------------------------------
#
# A book key is the XOR of the piece-square keys of a position's pieces (hands empty, Black to
# move). The keys of one gold on each of the 81 squares span all 64 bits, so every key value is
# the key of some placement of golds: the squares whose gold keys XOR to it.

_gold_basis: list[tuple[int, int]] | None = None


def _basis() -> list[tuple[int, int]]:
    """Pairs (vector, squares): a vector of an echelon basis and the set of squares, as a bit
    mask, whose gold keys XOR to it."""
    global _gold_basis
    if _gold_basis is None:
        basis: list[tuple[int, int]] = []
        for square in range(81):
            key = _tavlon.book_key_from_position(_tavlon.Board(_golds_sfen(1 << square))).low
            squares = 1 << square
            for vector, made_of in basis:
                # The XOR is smaller exactly when the key holds the vector's leading bit.
                if key ^ vector < key:
                    key ^= vector
                    squares ^= made_of
            if key:
                basis.append((key, squares))
                basis.sort(reverse=True)
        _gold_basis = basis
    return _gold_basis


def _golds_sfen(squares: int) -> str:
    rows = []
    for rank in range(9):
        row = ""
        empty = 0
        for file in range(8, -1, -1):
            if squares >> (file * 9 + rank) & 1:
                row += (str(empty) if empty else "") + "G"
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + " b - 1"


def book_key(value: int) -> BookKey:
    """The `BookKey` whose value is `value` (0 to 2**64 - 1)."""
    if not 0 <= value < 1 << 64:
        raise ValueError(f"book key out of range: {value}")
    rest = value
    squares = 0
    for vector, made_of in _basis():
        if rest ^ vector < rest:
            rest ^= vector
            squares ^= made_of
    key = _tavlon.book_key_from_position(_tavlon.Board(_golds_sfen(squares)))
    if rest or key.low != value:
        raise ValueError(f"no position has the book key {value:#x}")
    return key


# --- Validation issues ---------------------------------------------------------------------------

_HAND_ORDER = [PieceType.PAWN, PieceType.LANCE, PieceType.KNIGHT, PieceType.SILVER, PieceType.GOLD,
               PieceType.BISHOP, PieceType.ROOK]


def _placement_color(issue: ValidationIssue) -> Color:
    # A pawn or lance is misplaced only on its last rank, a knight on its last two: the rank
    # tells whose piece it was.
    assert issue.square is not None
    return Color.BLACK if issue.square.rank <= 1 else Color.WHITE


def validation_position(issues: list[ValidationIssue]) -> PositionState:
    """A position whose full validation finds `issues`, in their order, when they are the issues
    of some position; the caller checks the report."""
    state = PositionState()
    used: set[int] = set()

    def put(square: int, piece: Piece) -> None:
        state.set_piece(Square(square), piece)
        used.add(square)

    kings = {0: 1, 1: 1}
    double_pawns: list[tuple[int, int]] = []
    hand_issues: list[ValidationIssue] = []
    for issue in issues:
        if issue.kind == "NO_KING" and issue.color is not None:
            kings[issue.color.value] = 0
        elif issue.kind == "TWO_KINGS" and issue.color is not None:
            kings[issue.color.value] = 2
        elif issue.kind == "DOUBLE_PAWN" and issue.color is not None and issue.file_usi is not None:
            double_pawns.append((int(issue.file_usi) - 1, issue.color.value))
        elif issue.kind == "INVALID_HAND_COUNT":
            hand_issues.append(issue)
        elif issue.kind == "INVALID_PLACEMENT" and issue.square is not None and issue.piece_type is not None:
            put(issue.square.value, Piece.from_color_type(_placement_color(issue), issue.piece_type))

    # Two unpromoted pawns on a file, counting a misplaced one already there, on ranks where a
    # pawn may stand.
    for file, color in double_pawns:
        pawn = Piece.from_color_type(Color(color), PieceType.PAWN)
        squares = [file * 9 + rank for rank in range(9)]
        have = sum(1 for square in squares if state.piece_on(Square(square)) == pawn)
        for square in squares[3:6]:
            if have >= 2:
                break
            if square not in used:
                put(square, pawn)
                have += 1

    # The side of a hand count is not kept; the report lists Black's hand before White's, each in
    # the kind order, so a kind that comes no later than the one before starts White's hand.
    hands = [Hand(), Hand()]
    side = 0
    previous = -1
    for issue in hand_issues:
        assert issue.piece_type is not None and issue.count is not None
        order = _HAND_ORDER.index(issue.piece_type)
        if order <= previous:
            side = 1
        previous = order
        hands[side].add(issue.piece_type, issue.count)
    state.set_hand(Color.BLACK, hands[0])
    state.set_hand(Color.WHITE, hands[1])

    free = (square for square in range(40, 81) if square not in used)
    for color, count in kings.items():
        for _ in range(count):
            put(next(free), Piece.from_color_type(Color(color), PieceType.KING))
    return state


# --- Record entries and results ------------------------------------------------------------------

# Rook and bishop reach every line a move can take and can promote anywhere; the others serve the
# moves only they make (a knight's jump) or that only they may make unpromoted.
_PIECES_BY_REACH = [PieceType.ROOK, PieceType.BISHOP, PieceType.KNIGHT, PieceType.LANCE, PieceType.PAWN,
                    PieceType.SILVER, PieceType.GOLD]
# Kings on the edges, apart from each other; one pair or another leaves the move's line free.
_KING_SQUARES = [(a, b) for a in (0, 8, 72, 80, 36, 44) for b in (0, 8, 72, 80, 36, 44) if a != b]


def position_for_move(move: Move) -> str:
    """The SFEN of a position in which the normal move `move` is legal."""
    to = move.to_sq.value
    origin = move.from_sq.value
    for color in (Color.BLACK, Color.WHITE):
        if move.is_drop():
            piece_types = [move.dropped_piece_type]
        else:
            piece_types = list(_PIECES_BY_REACH)
        for piece_type in piece_types:
            assert piece_type is not None
            for own_king, other_king in _KING_SQUARES:
                occupied = {own_king, other_king, to} | (set() if move.is_drop() else {origin})
                if len(occupied) < (3 if move.is_drop() else 4):
                    continue
                state = PositionState()
                state.side_to_move = color
                if move.is_drop():
                    hand = Hand()
                    hand.add(piece_type, 1)
                    state.set_hand(color, hand)
                else:
                    state.set_piece(Square(origin), Piece.from_color_type(color, piece_type))
                state.set_piece(Square(own_king), Piece.from_color_type(color, PieceType.KING))
                state.set_piece(Square(other_king), Piece.from_color_type(color.opponent(), PieceType.KING))
                board = _tavlon.Board()
                board.set_position_state(state)
                if board.is_legal_move(move):
                    return board.to_sfen()
    raise ValueError(f"no position found in which the move {move.to_usi()} is legal")


def move_record_entry(entry: MoveEntry) -> RecordEntry:
    """A `RecordEntry` holding the move entry `entry` (a record node is the only maker of one)."""
    record = Record(position_for_move(entry.move), moves=[entry])
    made = record.node_entry(1)
    assert made is not None
    return made


def special_record_entry(entry: SpecialMoveEntry) -> RecordEntry:
    """A `RecordEntry` holding the terminal entry `entry`."""
    record = Record(START_SFEN, terminal=entry)
    made = record.node_entry(1)
    assert made is not None
    return made


# Rooks stepping aside and back: a legal line of any length from the start position.
_SHUFFLE = ["2h3h", "8b7b", "3h2h", "7b8b"]


def result_info(
    result: GameResult, ply_count: int, reason: str | None, end_time_ms: int | None, end_comment: str | None
) -> GameResultInfo:
    """The `GameResultInfo` of a record with `ply_count` moves ending as given."""
    moves = [MoveEntry(_SHUFFLE[ply % 4]) for ply in range(ply_count)]
    terminal = None
    if result != GameResult.INVALID or reason is not None or end_time_ms is not None or end_comment is not None:
        terminal = SpecialMoveEntry.from_result(result, time_ms=end_time_ms, comment=end_comment, raw=reason)
    return Record(START_SFEN, moves=moves, terminal=terminal).result_info

"""Pickling and copying of the module's values.

`register()` gives `copyreg` a reducer for each class, so `pickle` (every protocol), `copy.copy`
and `copy.deepcopy` work on them. A reducer turns an object into plain values (ints, texts, bytes,
tuples) and names one of the functions below to make it again; pickles therefore name this module
(`tavlon._pickling`), and loading one imports `tavlon`. These function names and their arguments
are the stored form: keep them as they are.

Every value is made again through the module's own constructors and members; where a class has no
constructor, through a position or record that gives exactly that value (`tavlon._positions`).
"""

from __future__ import annotations

import copyreg
import pickle
import struct
from collections.abc import Callable
from typing import Any, NoReturn, TypeVar

import _tavlon
from _tavlon import (
    AperyMove,
    AperyMove32,
    Bitboard,
    Board,
    BookBuilder,
    BookEntry,
    BookKey,
    BookMove,
    Color,
    EngineInfo,
    GameResult,
    GameResultInfo,
    Hand,
    MemoryBook,
    Move,
    Move32,
    MoveEntry,
    MoveType,
    Piece,
    PieceType,
    PositionState,
    Record,
    RecordEditor,
    RecordEntry,
    RecordMetadata,
    RecordNodeId,
    RepetitionState,
    SazGame,
    SazMove,
    SazPolicyEntry,
    SbkBook,
    SpecialMoveEntry,
    Square,
    StaticBook,
    TimeControl,
    UsiPositionParts,
    ValidationIssue,
    ValidationReport,
    YaneuraOuBook,
)

from . import _positions

_T = TypeVar("_T")
_Reduced = tuple[Callable[..., object], tuple[object, ...]]

# --- One-number values ---------------------------------------------------------------------------


def color(value: int) -> Color:
    """The `Color` of number `value`, as a pickle stores it."""
    return Color(value)


def piece_type(value: int) -> PieceType:
    """The `PieceType` of number `value`, as a pickle stores it."""
    return PieceType(value)


def piece(value: int) -> Piece:
    """The `Piece` of number `value`, as a pickle stores it."""
    return Piece(value)


_square_paths: dict[int, tuple[int, str]] | None = None


def _square_path(byte: int) -> tuple[int, str]:
    """How to reach a square byte the constructor refuses (82 and up, which a move's 7-bit
    fields and the mirror and flip of other squares give): a move's destination, then mirrors
    and flips ("m", "f")."""
    global _square_paths
    if _square_paths is None:
        paths = {}
        todo = []
        for value in range(128):
            paths[value] = (value, "")
            todo.append(value)
        while todo:
            start, steps = paths[todo.pop(0)]
            made = _walk(start, steps)
            for step, next_square in (("m", made.mirror_file()), ("f", made.flip_side())):
                key = next_square.value & 0xFF
                if key not in paths:
                    paths[key] = (start, steps + step)
                    todo.append(key)
        _square_paths = paths
    return _square_paths[byte]


def _walk(move_value: int, steps: str) -> Square:
    made = Move(move_value).to_sq
    for step in steps:
        made = made.mirror_file() if step == "m" else made.flip_side()
    return made


def square(value: int) -> Square:
    """The `Square` holding the byte `value`, invalid squares included, as a pickle stores it."""
    byte = value & 0xFF
    if byte <= 81:
        return Square(byte)
    return _walk(*_square_path(byte))


def move(value: int) -> Move:
    """The `Move` holding `value`, as a pickle stores it."""
    return Move(value)


def move32(value: int) -> Move32:
    """The `Move32` holding `value`, as a pickle stores it."""
    return Move32(value)


def apery_move(value: int) -> AperyMove:
    """The `AperyMove` holding `value`, as a pickle stores it."""
    return AperyMove(value)


def apery_move32(value: int) -> AperyMove32:
    """The `AperyMove32` holding `value`, as a pickle stores it."""
    return AperyMove32(value)


def game_result(value: int) -> GameResult:
    """The `GameResult` of number `value`, as a pickle stores it."""
    return GameResult(value)


def record_node_id(raw: int) -> RecordNodeId:
    """The `RecordNodeId` of node `raw`, as a pickle stores it."""
    return RecordNodeId(raw)


def hand(value: int) -> Hand:
    """A new `Hand` holding the packed word `value`."""
    made = Hand()
    # Adding to the pawn field adds to the whole word, modulo 2**32.
    made.add(PieceType.PAWN, value)
    return made


def bitboard(first: int, second: int) -> Bitboard:
    """A new `Bitboard` of the two words `first` and `second`, the bit of `Square.NONE` included."""
    made = Bitboard.from_parts(first, second)
    # The bit of Square.NONE lies outside the board, where from_parts keeps nothing.
    if second >> 18 & 1:
        made.set(Square.NONE)
    return made


def move_type(name: str) -> MoveType:
    """The `MoveType` member named `name`."""
    made: MoveType = getattr(MoveType, name)
    return made


def repetition_state(name: str) -> RepetitionState:
    """The `RepetitionState` member named `name`."""
    made: RepetitionState = getattr(RepetitionState, name)
    return made


_MOVE_TYPE_NAMES = {"normal": "NORMAL", "promotion": "PROMOTION", "drop": "DROP"}
_REPETITION_NAMES = {"rep_none": "NONE", "rep_win": "WIN", "rep_lose": "LOSE", "rep_draw": "DRAW",
                     "rep_sup": "SUPERIOR", "rep_inf": "INFERIOR"}

# --- Positions -----------------------------------------------------------------------------------


def position_state(board: bytes, black_hand: int, white_hand: int, side_to_move: int, ply: int) -> PositionState:
    """A new `PositionState` of 81 piece bytes, both packed hands, the side to move and the ply."""
    made = PositionState()
    for index, value in enumerate(board):
        if value:
            made.set_piece(Square(index), Piece(value))
    made.set_hand(Color.BLACK, hand(black_hand))
    made.set_hand(Color.WHITE, hand(white_hand))
    made.side_to_move = Color(side_to_move)
    made.ply = ply
    return made


def _position_state_args(state: PositionState) -> tuple[bytes, int, int, int, int]:
    black, white = state.hands
    return (bytes(p.value for p in state.board), black.value, white.value, state.side_to_move.value, state.ply)


def board(root: PositionState, moves: tuple[int, ...]) -> Board:
    """A new `Board` at the position `root` with the moves `moves` (`Move32` values) played, so they can be undone."""
    made = Board()
    made.set_position_state(root)
    for value in moves:
        made.push_move32(Move32(value))
    return made


# The module's refusal of a call on a Board from a thread other than the one that made it.
_UNSENDABLE = "tavlon::PyBoard is unsendable, but sent to another thread"


def _reduce_board(value: Board) -> _Reduced:
    # The history is read from a copy taken back to its root: the moves as they were made, and
    # the position they were made from.
    try:
        walk = value.copy()
    except BaseException as refusal:
        # The refusal is a BaseException, so that ordinary handlers let it through: a process
        # pool's feeder thread would die of it and leave the pool waiting for ever. As a
        # PicklingError it fails the one task.
        if str(refusal) != _UNSENDABLE:
            raise
        raise pickle.PicklingError("a Board can be pickled only on the thread that made it; "
                                   "send its SFEN or USI position instead") from None
    moves = []
    while (last := walk.pop()) is not None:
        moves.append(last.value)
    return board, (walk.to_position_state(), tuple(reversed(moves)))


def validation_report(root: PositionState) -> ValidationReport:
    """The `ValidationReport` of the position `root`."""
    return root.validate_all()


def validation_issue(root: PositionState) -> ValidationIssue:
    """The one `ValidationIssue` of the position `root`."""
    return root.validate_all().issues[0]


def _reduce_report(value: ValidationReport) -> _Reduced:
    state = _positions.validation_position(value.issues)
    if state.validate_all() != value:
        raise TypeError(f"cannot pickle {value!r}: no position gives these issues")
    return validation_report, (state,)


def _reduce_issue(value: ValidationIssue) -> _Reduced:
    state = _positions.validation_position([value])
    issues = state.validate_all().issues
    if len(issues) != 1 or issues[0] != value:
        raise TypeError(f"cannot pickle {value!r}: no position gives this issue")
    return validation_issue, (state,)


# --- Record parts --------------------------------------------------------------------------------


def time_control(base_seconds: int, byoyomi_seconds: int, increment_seconds: int) -> TimeControl:
    """A new `TimeControl` of the three numbers of seconds."""
    return TimeControl(base_seconds, byoyomi_seconds, increment_seconds)


_Extras = dict[str, str | int | float | bool]
_EngineState = tuple[int | None, int | None, int | None, int | None, _Extras]


def engine_info(
    eval: int | None, depth: int | None, nodes: int | None, seldepth: int | None, extras: _Extras
) -> EngineInfo:
    """A new `EngineInfo` of the four numbers and the extras."""
    return EngineInfo(eval=eval, depth=depth, nodes=nodes, seldepth=seldepth, extras=extras)


def _engine_state(info: EngineInfo) -> _EngineState:
    return (info.eval, info.depth, info.nodes, info.seldepth, info.extras)


def move_entry(
    move: int, time_ms: int | None, comment: str | None, engine: _EngineState | None
) -> MoveEntry:
    """A new `MoveEntry` of the move's value and its annotation."""
    info = None if engine is None else engine_info(*engine)
    return MoveEntry(move, time_ms=time_ms, comment=comment, engine_info=info)


_MoveEntryState = tuple[int, int | None, str | None, _EngineState | None]


def _move_entry_state(entry: MoveEntry) -> _MoveEntryState:
    info = entry.engine_info
    return (entry.move.value, entry.time_ms, entry.comment, None if info is None else _engine_state(info))


def special_move_entry(
    kind: str, result: int, unknown_name: str | None, comment: str | None, time_ms: int | None, raw: str | None
) -> SpecialMoveEntry:
    """A new `SpecialMoveEntry` of its kind, result number and annotation."""
    return SpecialMoveEntry(kind, result, unknown_name, comment, time_ms, raw)


_SpecialState = tuple[str, int, str | None, str | None, int | None, str | None]


def _special_state(entry: SpecialMoveEntry) -> _SpecialState:
    return (entry.kind, entry.result.value, entry.unknown_name, entry.comment, entry.time_ms, entry.raw)


def record_entry_move(
    move: int, time_ms: int | None, comment: str | None, engine: _EngineState | None
) -> RecordEntry:
    """A `RecordEntry` holding the move entry that `move_entry` makes of the same arguments."""
    return _positions.move_record_entry(move_entry(move, time_ms, comment, engine))


def record_entry_special(
    kind: str, result: int, unknown_name: str | None, comment: str | None, time_ms: int | None, raw: str | None
) -> RecordEntry:
    """A `RecordEntry` holding the terminal that `special_move_entry` makes of the same arguments."""
    return _positions.special_record_entry(special_move_entry(kind, result, unknown_name, comment, time_ms, raw))


def _reduce_record_entry(value: RecordEntry) -> _Reduced:
    if value.move is not None:
        return record_entry_move, _move_entry_state(value.move)
    assert value.special is not None
    return record_entry_special, _special_state(value.special)


def game_result_info(
    result: int, ply_count: int, reason: str | None, end_time_ms: int | None, end_comment: str | None
) -> GameResultInfo:
    """A `GameResultInfo` holding exactly these fields."""
    return _positions.result_info(GameResult(result), ply_count, reason, end_time_ms, end_comment)


def usi_position_parts(command: str) -> UsiPositionParts:
    """The `UsiPositionParts` of the USI position command `command`."""
    return _tavlon.parse_usi_position_parts(command)


def _reduce_usi_position_parts(value: UsiPositionParts) -> _Reduced:
    command = " ".join(["position sfen", value.initial_sfen, "moves", *value.move_usi])
    return usi_position_parts, (command,)


_METADATA_FIELDS = ("event", "site", "black_player", "white_player", "game_name", "game_type", "time_control",
                    "black_time_control", "white_time_control", "max_moves", "impasse_rule", "start_date",
                    "end_date", "updated_date", "comment", "attributes")


def record_metadata(*fields: Any) -> RecordMetadata:
    """A new `RecordMetadata` of the constructor's fields, in its parameter order."""
    return RecordMetadata(*fields)


def _reduce_metadata(value: RecordMetadata) -> _Reduced:
    return record_metadata, tuple(getattr(value, name) for name in _METADATA_FIELDS)


# --- Records -------------------------------------------------------------------------------------
#
# A record is stored as its start (None for a record that starts from the standard position
# without naming it), its nodes in id order, each with its parent and its entry, the child orders
# that differ from creation order, its metadata and its root comment. It is made again by
# appending the nodes in id order with an editor, which gives them the same ids, and reordering
# children where the record had them reordered.

_NodeState = tuple[int, _MoveEntryState | _SpecialState]
_Orders = tuple[tuple[int, tuple[int, ...]], ...]
_RecordState = tuple[str | None, tuple[_NodeState, ...], _Orders, RecordMetadata, str | None]


def _record_state(value: Record) -> _RecordState:
    start: str | None = value.init_position_sfen
    try:
        if value.to_usi_position().startswith("position startpos"):
            start = None
    except ValueError:
        pass
    nodes: list[_NodeState] = []
    orders: list[tuple[int, tuple[int, ...]]] = []
    node_id = 0
    while True:
        children = value.children(node_id)
        if children != sorted(children):
            orders.append((node_id, tuple(children)))
        node_id += 1
        try:
            entry = value.node_entry(node_id)
        except IndexError:
            break
        parent = value.node_parent(node_id)
        assert entry is not None and parent is not None
        if entry.move is not None:
            nodes.append((parent, _move_entry_state(entry.move)))
        else:
            assert entry.special is not None
            nodes.append((parent, _special_state(entry.special)))
    return (start, tuple(nodes), tuple(orders), value.metadata, value.initial_comment)


def _build_editor(start: str | None, nodes: tuple[_NodeState, ...], orders: _Orders) -> RecordEditor:
    editor = RecordEditor("startpos" if start is None else start)
    for parent, entry in nodes:
        if editor.current_node != parent:
            editor.go_to(parent)
        if isinstance(entry[0], int):
            editor.append_move(move_entry(*entry))
        else:
            editor.append_special(special_move_entry(*entry))
    for node_id, order in orders:
        current = sorted(order)
        # Moving each child to the front, the last first, leaves them in the stored order.
        for child in reversed(order):
            editor.go_to(node_id)
            editor.branch_to(current.index(child))
            current.remove(child)
            current.insert(0, child)
    return editor


def record(
    start: str | None,
    nodes: tuple[_NodeState, ...],
    orders: _Orders,
    metadata: RecordMetadata,
    initial_comment: str | None,
) -> Record:
    """A new `Record` of its start, its nodes and their child orders, its metadata and initial comment."""
    made = _build_editor(start, nodes, orders).into_record()
    made.metadata = metadata
    made.initial_comment = initial_comment
    return made


def _reduce_record(value: Record) -> _Reduced:
    return record, _record_state(value)


def record_editor(state: _RecordState | None, current_node: int) -> RecordEditor:
    """A new `RecordEditor` over the record `state` with its cursor on `current_node`; a consumed one for None."""
    if state is None:
        consumed = RecordEditor("startpos")
        consumed.into_record()
        return consumed
    made = RecordEditor.from_record(record(*state))
    made.go_to(current_node)
    return made


def _reduce_editor(value: RecordEditor) -> _Reduced:
    if repr(value) == "RecordEditor(consumed)":
        return record_editor, (None, 0)
    return record_editor, (_record_state(value.record()), value.current_node)


# --- Books ---------------------------------------------------------------------------------------


def book_key(value: int) -> BookKey:
    """The `BookKey` of value `value`."""
    return _positions.book_key(value)


def book_move(move: int, score: int, depth: int) -> BookMove:
    """A new `BookMove` of the move's value, the score and the depth."""
    return BookMove(Move(move), score, depth)


def _book_move_state(value: BookMove) -> tuple[int, int, int]:
    return (value.mv.value, value.score, value.depth)


def book_entry(key: int, moves: tuple[tuple[int, int, int], ...]) -> BookEntry:
    """A `BookEntry` of key `key` holding `moves` (move value, score, depth) in order."""
    made_key = book_key(key)
    book = MemoryBook()
    for state in moves:
        book.insert_move(made_key, book_move(*state))
    entry = book.get(made_key)
    assert entry is not None
    return entry


def _reduce_book_entry(value: BookEntry) -> _Reduced:
    moves = tuple(_book_move_state(m) for m in value.moves)
    if not moves:
        # Only a static book file can hold a key without moves, and only its image makes one.
        raise TypeError(f"cannot pickle {value!r}: an entry without moves comes only from a static book file")
    return book_entry, (value.key.low, moves)


def _keys_of(image: bytes) -> list[int]:
    # The static image lists its keys, ascending, after a 22-byte header that counts them.
    (count,) = struct.unpack_from("<I", image, 14)
    return list(struct.unpack_from(f"<{count}Q", image, 22))


def static_book(image: bytes) -> StaticBook:
    """The `StaticBook` of the file image `image`."""
    return StaticBook.from_bytes(image)


def _fill(image: bytes, insert: Callable[[BookKey, BookMove], None]) -> None:
    """Inserts every move of a static book image, key by key, each key's moves in stored order."""
    static = StaticBook.from_bytes(image)
    for value in _keys_of(image):
        key = book_key(value)
        entry = static.get(key)
        assert entry is not None
        for book_move_value in entry.moves:
            insert(key, book_move_value)


def memory_book(image: bytes) -> MemoryBook:
    """A new `MemoryBook` holding what the static book image `image` holds."""
    made = MemoryBook()
    _fill(image, made.insert_move)
    return made


def book_builder(image: bytes) -> BookBuilder:
    """A new `BookBuilder` that has collected what the static book image `image` holds."""
    made = BookBuilder()
    _fill(image, lambda key, book_move_value: made.insert(key, book_move_value.mv, book_move_value.score,
                                                          book_move_value.depth))
    return made


def _reduce_memory_book(value: MemoryBook) -> _Reduced:
    # The static image keeps each key's moves in insertion order; no order of keys is kept by
    # either book.
    return memory_book, (StaticBook.from_memory_book(value).to_bytes(),)


def _reduce_book_builder(value: BookBuilder) -> _Reduced:
    # A builder can only be read by emptying it: take its book and put every move back.
    image = StaticBook.from_memory_book(value.into_memory()).to_bytes()
    _fill(image, lambda key, book_move_value: value.insert(key, book_move_value.mv, book_move_value.score,
                                                           book_move_value.depth))
    return book_builder, (image,)


def _refuse_file_book(value: YaneuraOuBook | SbkBook) -> NoReturn:
    name = type(value).__name__
    raise TypeError(
        f"cannot pickle {name!r} object: a {name} reads its file on every lookup and does not give its "
        f"path back; pickle the path and call {name}.open on it again"
    )


# --- Training data -------------------------------------------------------------------------------

# The USI text of MOVE_END is the empty text, which no reader takes as a move.
_MOVE_END_TEXT = ""


def _move_of(text: str) -> str | int:
    return Move.MOVE_END.value if text == _MOVE_END_TEXT else text


def saz_policy_entry(mv: str, visits: int) -> SazPolicyEntry:
    """A new `SazPolicyEntry` of the move's USI text and its visits."""
    return SazPolicyEntry(_move_of(mv), visits)


def saz_move(
    played: str, score_q: int, has_score_q: bool, mate: int | None, policy: tuple[tuple[str, int], ...], metadata: bytes
) -> SazMove:
    """A new `SazMove` of the played move's USI text and its training targets."""
    return SazMove(_move_of(played), score_q=score_q, has_score_q=has_score_q, mate=mate,
                   policy=[saz_policy_entry(*entry) for entry in policy], metadata=metadata)


_SazMoveState = tuple[str, int, bool, int | None, tuple[tuple[str, int], ...], bytes]


def _saz_move_state(value: SazMove) -> _SazMoveState:
    return (value.played, value.score_q, value.has_score_q, value.mate,
            tuple((entry.mv, entry.visits) for entry in value.policy), value.metadata)


def saz_game(stem: bytes, result: int, moves: tuple[_SazMoveState, ...]) -> SazGame:
    """A new `SazGame` of the packed start position, the result's number and the moves' states."""
    return SazGame(stem, result, [saz_move(*state) for state in moves])


# --- Registration --------------------------------------------------------------------------------


def _value(rebuild: Callable[[int], _T]) -> Callable[[Any], _Reduced]:
    return lambda value: (rebuild, (value.value,))


_REDUCERS: dict[type, Callable[[Any], _Reduced]] = {
    Color: _value(color),
    PieceType: _value(piece_type),
    Piece: _value(piece),
    Square: _value(square),
    Move: _value(move),
    Move32: _value(move32),
    AperyMove: _value(apery_move),
    AperyMove32: _value(apery_move32),
    GameResult: _value(game_result),
    Hand: _value(hand),
    RecordNodeId: lambda value: (record_node_id, (value.raw,)),
    Bitboard: lambda value: (bitboard, value.parts),
    MoveType: lambda value: (move_type, (_MOVE_TYPE_NAMES[str(value)],)),
    RepetitionState: lambda value: (repetition_state, (_REPETITION_NAMES[value.to_usi()],)),
    PositionState: lambda value: (position_state, _position_state_args(value)),
    Board: _reduce_board,
    ValidationIssue: _reduce_issue,
    ValidationReport: _reduce_report,
    TimeControl: lambda value: (time_control, (value.base_seconds, value.byoyomi_seconds, value.increment_seconds)),
    EngineInfo: lambda value: (engine_info, _engine_state(value)),
    MoveEntry: lambda value: (move_entry, _move_entry_state(value)),
    SpecialMoveEntry: lambda value: (special_move_entry, _special_state(value)),
    RecordEntry: _reduce_record_entry,
    GameResultInfo: lambda value: (
        game_result_info,
        (value.result.value, value.ply_count, value.reason, value.end_time_ms, value.end_comment),
    ),
    UsiPositionParts: _reduce_usi_position_parts,
    RecordMetadata: _reduce_metadata,
    Record: _reduce_record,
    RecordEditor: _reduce_editor,
    BookKey: lambda value: (book_key, (value.low,)),
    BookMove: lambda value: (book_move, _book_move_state(value)),
    BookEntry: _reduce_book_entry,
    MemoryBook: _reduce_memory_book,
    StaticBook: lambda value: (static_book, (value.to_bytes(),)),
    BookBuilder: _reduce_book_builder,
    YaneuraOuBook: _refuse_file_book,
    SbkBook: _refuse_file_book,
    SazPolicyEntry: lambda value: (saz_policy_entry, (value.mv, value.visits)),
    SazMove: lambda value: (saz_move, _saz_move_state(value)),
    SazGame: lambda value: (
        saz_game,
        (value.stem_packed_sfen, value.game_result.value, tuple(_saz_move_state(m) for m in value.moves)),
    ),
}


def register() -> None:
    """Give `copyreg` the reducer of every class of the module; `import tavlon` calls it."""
    for cls, reducer in _REDUCERS.items():
        copyreg.pickle(cls, reducer)

"""tavlon: shogi positions, moves, game records, training data and opening books.

Every class, constant and function of the extension module `_tavlon` is here under the same name,
the very same object; `__all__` lists them first, in the module's order, then the package's own
names: the road from a file to its rows that the tavlon command takes (`walk`, the command's input
walk, with `Input`, the items it yields, `read_record`, `decode_record` and the `rows` submodule).
Importing tavlon also registers what the module cannot do itself: pickling and copying of its
values (`tavlon._pickling`) and, inside a running IPython, a board shown as its diagram
(`tavlon._display`); in a process started as the command (`python -m tavlon`, the `tavlon`
script) it first makes Ctrl-C, SIGTERM and SIGHUP end the process with the command's exit status.
`tavlon.__version__` is the installed distribution's version, or "0+unknown" for a checkout
imported without being installed.
"""

# The command's first instruction, before any import: a stop from here, during the imports below
# (the module, numpy: a quarter of a second) as later, ends it with its own exit status and a line.
# The stopping signals are held while the start-up's handler is read in (the interpreter loaded
# _signal before the package), then handled. A Ctrl-C before they were held is caught here: the
# interpreter handles one that came before the first line as the signals are held.
try:
    import _signal  # type: ignore[import-not-found]  # (CPython's own module, which typeshed leaves out)

    _held = _signal.pthread_sigmask(_signal.SIG_BLOCK, (_signal.SIGHUP, _signal.SIGINT, _signal.SIGTERM))
except KeyboardInterrupt:
    _held = None

from . import _startup

_startup.stop_at_once_while_starting(_held)
del _held

from _tavlon import (
    Color,
    PieceType,
    Piece,
    Square,
    Bitboard,
    Hand,
    MoveType,
    RepetitionState,
    Svg,
    ValidationIssue,
    ValidationReport,
    PositionState,
    Board,
    Move,
    AperyMove,
    Move32,
    AperyMove32,
    GameResult,
    GameResultInfo,
    TimeControl,
    EngineInfo,
    MoveEntry,
    SpecialMoveEntry,
    RecordEntry,
    UsiPositionParts,
    RecordNodeId,
    RecordMetadataKey,
    RecordMetadata,
    RecordEditor,
    Record,
    BookKey,
    BookMove,
    BookEntry,
    YaneuraOuBookDiagnostics,
    YaneuraOuBookMove,
    YaneuraOuBookEntry,
    YaneuraOuBook,
    SbkDiagnostics,
    SbkOpenProgress,
    SbkEval,
    SbkMove,
    SbkEntry,
    SbkBook,
    MemoryBook,
    StaticBook,
    BookBuilder,
    MOVE_LABEL_COUNT,
    COMPACT_MOVE_LABEL_COUNT,
    MOVE_LABEL_TO_COMPACT,
    COMPACT_TO_MOVE_LABEL,
    SazPolicyEntry,
    SazMove,
    SazGame,
    write_sazpack,
    write_sazpack_file,
    decode_sazpack,
    decode_sazpack_file,
    book_key_from_position,
    book_key_after,
    book_builder_from_game_record,
    parse_usi_position,
    parse_usi_position_parts,
    normalize_usi_position,
    to_move,
    decode_pack,
    decode_pack_file,
    decode_sbinpack,
    decode_sbinpack_file,
    write_pack,
    write_pack_file,
    write_sbinpack,
    write_sbinpack_file,
    move_label,
    compact_move_label,
    move_label_to_compact,
    compact_move_label_to_move_label,
    is_structurally_valid_move_label,
    dtype,
)

from . import _display, _pickling, _version, rows
from ._encoding import decode_record
from ._reading import read_record
from ._files.inputs import Input, walk

_pickling.register()
_display.register()

__version__ = _version.version()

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
    "walk",
    "Input",
    "read_record",
    "decode_record",
    "rows",
]

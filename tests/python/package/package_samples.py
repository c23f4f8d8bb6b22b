"""Values of every class of the module, each with the full state it holds as plain data.

`state(value)` gives what two objects must share to be the same value: for a class with value
equality the object itself, otherwise every member that reads the object, so that a copy that
lost anything compares unequal. Reading a `BookBuilder` empties it, so a builder is read once.
"""

import pathlib

import tavlon
from tavlon import (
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
    SpecialMoveEntry,
    Square,
    StaticBook,
    TimeControl,
    UsiPositionParts,
    ValidationIssue,
    ValidationReport,
)

RECORDS = pathlib.Path(__file__).resolve().parents[2] / "data" / "records"
START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
# The rooks step aside and back: twelve moves give a fourfold repetition.
SHUFFLE = ["2h3h", "8b7b", "3h2h", "7b8b"]
# White promotes capturing, Black takes back, White drops the bishop it took.
WHITE_LINE = "position startpos moves 7g7f 3c3d 2g2f 2b8h+ 7i8h B*4e"


def read_record(path):
    """A fixture record, read by its extension; a file the default encoding cannot read is
    Windows' Shift_JIS or UTF-8."""
    suffix = path.suffix
    if suffix == ".json":
        return Record.from_jkf_file(path)
    reader = {".kif": Record.from_kif_file, ".kifu": Record.from_kif_file, ".ki2": Record.from_ki2_file,
              ".ki2u": Record.from_ki2_file, ".csa": Record.from_csa_file}[suffix]
    for encoding in (None, "cp932"):
        try:
            return reader(path, encoding)
        except UnicodeDecodeError:
            pass
    return reader(path, "utf-8")


def record_files():
    return sorted(p for p in RECORDS.rglob("*") if p.suffix in (".kif", ".kifu", ".ki2", ".ki2u", ".csa", ".json"))


# --- States -------------------------------------------------------------------------------------


def extras_state(extras):
    # True and 1 are equal in Python; the kind of each value is part of it.
    return sorted((key, type(value).__name__, value) for key, value in extras.items())


def engine_state(info):
    if info is None:
        return None
    return (info.eval, info.depth, info.nodes, info.seldepth, info.wall_time_ms, info.latency_delta_ms,
            extras_state(info.extras), repr(info))


def move_entry_state(entry):
    return (entry.move, entry.time_ms, entry.comment, engine_state(entry.engine_info), repr(entry))


def special_state(entry):
    return (entry.kind, entry.unknown_name, entry.result, entry.raw, entry.comment, entry.time_ms, repr(entry))


def record_entry_state(entry):
    if entry is None:
        return None
    return (entry.kind, None if entry.move is None else move_entry_state(entry.move),
            None if entry.special is None else special_state(entry.special), repr(entry))


def time_control_state(value):
    if value is None:
        return None
    return (value.base_seconds, value.byoyomi_seconds, value.increment_seconds)


METADATA_TEXTS = ("event", "site", "black_player", "white_player", "game_name", "game_type", "start_date",
                  "end_date", "updated_date", "comment", "impasse_rule")


def metadata_state(metadata):
    return (tuple(getattr(metadata, name) for name in METADATA_TEXTS), metadata.max_moves,
            time_control_state(metadata.time_control), time_control_state(metadata.black_time_control),
            time_control_state(metadata.white_time_control), sorted(metadata.attributes.items()), repr(metadata))


def node_ids(record):
    ids = [0]
    while True:
        try:
            record.node_entry(ids[-1] + 1)
        except IndexError:
            return ids
        ids.append(ids[-1] + 1)


def record_state(record):
    nodes = [(node, record.node_parent(node), record.children(node), record_entry_state(record.node_entry(node)))
             for node in node_ids(record)]
    try:
        usi = record.to_usi_position(include_special_tokens=True)
    except ValueError as error:
        usi = ("refused", str(error))
    return (record.init_position_sfen, usi, record.initial_comment, metadata_state(record.metadata), nodes,
            repr(record))


def board_history(board):
    """Every position of the board's history, from the last back to the first: its SFEN, the move
    that led there, the repetition answers and the board's keys."""
    walk = board.copy()
    steps = []
    while True:
        steps.append((walk.to_sfen(), walk.last_move(), walk.repetition_state(), walk.is_repetition(),
                      walk.is_repetition(2), walk.zobrist_hash(), walk.is_in_check()))
        if walk.pop() is None:
            return steps


def board_state(board):
    return (board_history(board), board.to_position_state(), board.turn, board.game_ply)


def editor_state(editor):
    if repr(editor) == "RecordEditor(consumed)":
        return "consumed"
    return (record_state(editor.record()), editor.current_node, editor.position_sfen,
            board_history(editor.position), repr(editor))


def book_move_state(move):
    return (move.mv, move.score, move.depth, repr(move))


def book_entry_state(entry):
    return (entry.key, [book_move_state(move) for move in entry.moves], repr(entry))


def saz_move_state(move):
    return (move.played, move.score_q, move.has_score_q, move.mate, [(e.mv, e.visits) for e in move.policy],
            move.metadata, repr(move))


def saz_game_state(game):
    return (game.stem_packed_sfen, game.game_result, [saz_move_state(move) for move in game.moves], repr(game))


STATES = {
    Hand: lambda value: (value.value, repr(value)),
    Bitboard: lambda value: (value.parts, value.count(), repr(value)),
    Board: board_state,
    TimeControl: lambda value: (time_control_state(value), repr(value)),
    EngineInfo: engine_state,
    MoveEntry: move_entry_state,
    SpecialMoveEntry: special_state,
    RecordEntry: record_entry_state,
    GameResultInfo: lambda value: (value.result, value.ply_count, value.reason, value.end_time_ms,
                                   value.end_comment, repr(value)),
    UsiPositionParts: lambda value: (value.to_dict(), repr(value)),
    RecordMetadata: metadata_state,
    Record: record_state,
    RecordEditor: editor_state,
    BookMove: book_move_state,
    BookEntry: book_entry_state,
    MemoryBook: lambda value: (len(value), StaticBook.from_memory_book(value).to_bytes()),
    StaticBook: lambda value: value.to_bytes(),
    BookBuilder: lambda value: StaticBook.from_memory_book(value.into_memory()).to_bytes(),
    SazPolicyEntry: lambda value: (value.mv, value.visits, repr(value)),
    SazMove: saz_move_state,
    SazGame: saz_game_state,
}


def state(value):
    """The value's full state; a class with value equality is its own state (with its type and
    text, which equality does not look at)."""
    read = STATES.get(type(value))
    if read is not None:
        return read(value)
    return (value, type(value), repr(value))


# --- Samples ------------------------------------------------------------------------------------


def shuffled_board(plies=12):
    board = Board()
    for ply in range(plies):
        board.push_usi(SHUFFLE[ply % 4])
    return board


def kingless_board():
    # A position no SFEN of a game holds: no kings, a hand beyond the game's counts; moves on it.
    state = PositionState("4g4/9/9/9/9/9/9/9/4G4 w 19P 0")
    board = Board()
    board.set_position_state(state)
    board.push_usi("5a5b")
    board.push_usi("P*1e")
    return board


def unfilled_push_board():
    # A Move32 pushed without its piece field is kept as it was given.
    board = Board()
    board.push_move32(Move32.from_usi("7g7f"))
    board.push_usi("3c3d")
    return board


def variation_record():
    """A fixture game with variations, comments and times, given engine information with extras
    on new lines of play, a reordered variation, metadata attributes and a root comment."""
    record = read_record(RECORDS / "kif" / "Shogidokoro.kif")
    editor = record.into_editor()
    full = EngineInfo(eval=-120, depth=18, nodes=123456789, seldepth=27, wall_time_ms=1500, latency_delta_ms=-3,
                      extras={"pv": "3c3d 2g2f", "rate": 0.625, "ponder": True, "hashfull": 512, "": ""})
    editor.append_move(MoveEntry("2g2f", time_ms=2500, comment="対抗\nline", engine_info=full))
    editor.append_move(MoveEntry("8c8d", engine_info={"eval": 32500, "extras": {"arena.wall_time_ms": 9}}))
    editor.append_special(SpecialMoveEntry("unknown", "PAUSED", unknown_name="封じ手", comment="sealed",
                                           time_ms=4294967295, raw="%HIFUKU"))
    editor.go_to(10)
    editor.append_move(MoveEntry(editor.position.legal_moves()[0], engine_info=EngineInfo(eval=-32768)))
    # The second variation at node 10 becomes its main continuation.
    editor.go_to(10)
    editor.branch_to(1)
    made = editor.into_record()
    made.set_metadata_attribute("engine", "kappa 1.0")
    made.set_metadata_attribute("", "empty key")
    made.initial_comment = "before the first move"
    return made


def editor_at_variation():
    editor = variation_record().into_editor()
    editor.go_to(len(node_ids(editor.record())) - 1)
    return editor


def consumed_editor():
    editor = RecordEditor("startpos")
    editor.into_record()
    return editor


def full_metadata():
    return RecordMetadata(event="名人戦", site="", black_player="A", white_player="B\t\"quoted\"", game_name="g",
                          game_type="t", time_control=TimeControl(600, 30, 0),
                          black_time_control=TimeControl(4294967295, 0, 10), white_time_control=TimeControl(0, 0, 0),
                          max_moves=4294967295, impasse_rule="24点法", start_date="2024/01/01", end_date=None,
                          updated_date="u", comment="c\nd", attributes={"x": "1", "event": "custom", "": ""})


def book_key_after_7g7f():
    board = Board()
    board.push_usi("7g7f")
    return tavlon.book_key_from_position(board)


def memory_book():
    book = MemoryBook()
    start = tavlon.book_key_from_position(Board())
    book.insert_move(start, BookMove(Move.from_usi("7g7f"), 30, 12))
    book.insert_move(start, BookMove(Move.from_usi("2g2f"), -32768, 65535))
    book.insert_move(start, BookMove(Move.from_usi("7g7f"), 30, 12))
    book.insert_move(book_key_after_7g7f(), BookMove(Move.MOVE_RESIGN, 0, 0))
    return book


def filled_builder():
    builder = BookBuilder()
    builder.extend_from_game_record(read_record(RECORDS / "kif" / "forks.kif"), default_score=5, default_depth=1)
    builder.insert(book_key_after_7g7f(), Move.MOVE_NONE, 1, 2)
    return builder


def saz_game():
    moves = [SazMove("7g7f", score_q=123, has_score_q=True, mate=-3,
                     policy=[SazPolicyEntry("7g7f", 10), SazPolicyEntry("2g2f", 0), SazPolicyEntry(MoveEntry("5g5f").move, 7)],
                     metadata=b"\x00\xffmeta"),
             SazMove("3c3d"),
             SazMove(Move.MOVE_RESIGN.value, mate=127, metadata=bytes(200))]
    return SazGame(START, GameResult.WHITE_WIN_BY_TRY_RULE, moves)


def validation_report():
    # Both kings of Black, none of White; doubled and misplaced pawns; hand counts of both sides.
    state = PositionState("P2K1K3/9/9/9/P8/9/p1N6/9/9 b 19P5L3R19p5G 1")
    state.set_piece(Square.from_usi("3d"), Piece.from_usi("p"))
    state.set_piece(Square.from_usi("3i"), Piece.from_usi("p"))
    return state.validate_all()


def result_record():
    record = read_record(RECORDS / "csa" / "floodgate.csa")
    record.main_terminal = SpecialMoveEntry("TIMEOUT", "WHITE_WIN_BY_TIMEOUT", comment="flag", time_ms=61000,
                                            raw="%TIME_UP")
    return record


def record_entries(record):
    return [record.node_entry(node) for node in node_ids(record)[1:]]


# One row per sample: a name and a function that makes the value afresh each time.
SAMPLES = [
    ("Color.WHITE", lambda: Color.WHITE),
    ("Color(None)", lambda: Color(None)),
    *[(f"PieceType({value})", lambda value=value: PieceType(value)) for value in range(16)],
    *[(f"Piece({value})", lambda value=value: Piece(value)) for value in (0, 1, 8, 14, 15, 17, 26, 31)],
    ("Square.NONE", lambda: Square.NONE),
    ("Square 5e", lambda: Square.from_usi("5e")),
    ("Square 127", lambda: Move(127).to_sq),
    ("Square mirrored NONE", lambda: Square.NONE.mirror_file()),
    ("Square flipped 127", lambda: Move(127).to_sq.flip_side()),
    ("Bitboard.ALL", lambda: Bitboard.from_parts(*Bitboard.ALL.parts)),
    ("Bitboard empty", Bitboard),
    ("Bitboard with NONE", lambda: Bitboard.from_square(Square.NONE)),
    ("Bitboard of a board", lambda: Board().pieces()),
    ("Hand empty", Hand),
    ("Hand counts", lambda: Board("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1").hand(Color.BLACK)),
    ("Hand beyond its fields", lambda: (hand := Hand(), hand.sub(PieceType.PAWN, 1), hand)[2]),
    ("MoveType.NORMAL", lambda: Move.from_usi("7g7f").move_type),
    ("MoveType.PROMOTION", lambda: Move.from_usi("2c2b+").move_type),
    ("MoveType.DROP", lambda: Move.from_usi("P*5e").move_type),
    *[(f"RepetitionState.{name}", lambda name=name: getattr(RepetitionState, name))
      for name in ("NONE", "WIN", "LOSE", "DRAW", "SUPERIOR", "INFERIOR")],
    ("RepetitionState of a board", lambda: shuffled_board().repetition_state()),
    *[(f"ValidationIssue {n}", lambda n=n: validation_report().issues[n]) for n in range(len(validation_report()))],
    ("ValidationIssue NO_KING", lambda: PositionState().validate_all().issues[1]),
    ("ValidationReport", validation_report),
    ("ValidationReport empty board", lambda: PositionState().validate_all()),
    ("ValidationReport valid", lambda: Board().validate_all()),
    ("PositionState start", PositionState),
    ("PositionState odd", lambda: (state := PositionState("4g4/9/9/9/9/9/9/9/4G4 w 31P7L 1"), setattr(state, "ply", 65535),
                                   state)[2]),
    ("Board start", Board),
    ("Board with a repetition", shuffled_board),
    ("Board without kings", kingless_board),
    ("Board with an unfilled Move32", unfilled_push_board),
    ("Board of a USI position", lambda: tavlon.parse_usi_position("position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*4e")),
    ("Board after set_hcp", lambda: (board := Board(), board.set_hcp(shuffled_board(3).to_hcp(), game_ply=9), board)[2]),
    ("Board of an editor", lambda: editor_at_variation().position),
    *[(f"Move({value})", lambda value=value: Move(value)) for value in (0, 129, 258, 387, 516, 7739, 0xFFFF, 0x4000 | 5 << 7 | 40)],
    *[(f"Move32 {usi}", lambda usi=usi: shuffled_board(0).move32_from_move(Move.from_usi(usi))) for usi in ("7g7f", "2h2c")],
    ("Move32 unfilled", lambda: Move32.from_usi("P*5e")),
    ("Move32 max", lambda: Move32(0xFFFFFFFF)),
    ("Move32.MOVE_WIN", lambda: Move32.MOVE_WIN),
    ("AperyMove", lambda: AperyMove.from_usi("8h2b+")),
    ("AperyMove32", lambda: tavlon.parse_usi_position("startpos moves 7g7f 3c3d").apery_move32_from_move(Move.from_usi("8h2b+"))),
    ("AperyMove32 raw", lambda: AperyMove32(0xFFFFFF)),
    *[(f"GameResult.{name}", lambda name=name: GameResult.from_str(name)) for name in GameResult.__members__],
    ("GameResultInfo without terminal", lambda: read_record(RECORDS / "kif" / "forks.kif").result_info),
    ("GameResultInfo with terminal", lambda: result_record().result_info),
    ("GameResultInfo of an empty record", lambda: Record(START).result_info),
    ("TimeControl", lambda: TimeControl(600, 30, 4294967295)),
    ("EngineInfo full", lambda: EngineInfo(eval=40000, depth=65535, nodes=2**64 - 1, seldepth=0, wall_time_ms=-2**63,
                                          latency_delta_ms=2**63 - 1, extras={"a": 1, "b": 1.5, "c": True, "d": "x"})),
    ("EngineInfo empty", EngineInfo),
    ("EngineInfo text time", lambda: EngineInfo(wall_time_ms=5, extras={"wall_time_ms": "slow", "arena.latency_delta_ms": 3})),
    ("MoveEntry plain", lambda: MoveEntry("7g7f")),
    ("MoveEntry full", lambda: MoveEntry(Move.from_usi("P*5e"), time_ms=4294967295, comment="",
                                         engine_info=EngineInfo(eval=-32001, extras={"k": False}))),
    ("SpecialMoveEntry named", lambda: SpecialMoveEntry("resign", 1)),
    ("SpecialMoveEntry unknown", lambda: SpecialMoveEntry("UNKNOWN", "ERROR", unknown_name="", comment="c", time_ms=0,
                                                         raw="%ERR")),
    ("SpecialMoveEntry from a result", lambda: SpecialMoveEntry.from_result(GameResult.BLACK_WIN_BY_TRY_RULE, raw="try")),
    ("RecordEntry move", lambda: variation_record().node_entry(140)),
    ("RecordEntry special", lambda: variation_record().node_entry(142)),
    *[(f"RecordEntry {usi}", lambda node=node: Record.from_usi_position(WHITE_LINE).node_entry(node))
      for node, usi in enumerate(WHITE_LINE.split()[3:], start=1)],
    ("UsiPositionParts startpos", lambda: tavlon.parse_usi_position_parts("startpos moves 7g7f 3c3d")),
    ("UsiPositionParts sfen", lambda: tavlon.parse_usi_position_parts("position sfen 4k4/9/9/9/9/9/9/9/4K4 w G 40")),
    ("RecordNodeId", lambda: RecordNodeId(4294967294)),
    ("RecordMetadata empty", RecordMetadata),
    ("RecordMetadata full", full_metadata),
    ("RecordEditor at a variation", editor_at_variation),
    ("RecordEditor new", lambda: RecordEditor("4k4/9/9/9/9/9/9/9/4K4 b G 1")),
    ("RecordEditor consumed", consumed_editor),
    ("Record with variations and extras", variation_record),
    ("Record without a start SFEN", lambda: Record.from_jkf_file(RECORDS / "kif" / "forks.json")),
    ("Record with a terminal", result_record),
    ("Record empty", lambda: Record(START)),
    ("BookKey start", lambda: tavlon.book_key_from_position(Board())),
    ("BookKey white to move", book_key_after_7g7f),
    ("BookKey zero", lambda: tavlon.book_key_from_position(Board("9/9/9/9/9/9/9/9/9 b - 1"))),
    ("BookMove", lambda: BookMove(Move.MOVE_END, -32768, 65535)),
    ("BookEntry", lambda: memory_book().get(tavlon.book_key_from_position(Board()))),
    ("MemoryBook", memory_book),
    ("MemoryBook empty", MemoryBook),
    ("StaticBook", lambda: filled_builder().build_static()),
    ("BookBuilder", filled_builder),
    ("BookBuilder empty", BookBuilder),
    ("SazPolicyEntry", lambda: SazPolicyEntry(Move.MOVE_END, 4294967295)),
    ("SazMove", lambda: saz_game().moves[0]),
    ("SazMove special", lambda: saz_game().moves[2]),
    ("SazGame", saz_game),
    ("SazGame decoded", lambda: tavlon.decode_sazpack(tavlon.write_sazpack(
        [SazGame(START, GameResult.DRAW_BY_IMPASSE, saz_game().moves[:2])]))[0]),
]

"""Every new Record, RecordEditor and RecordNodeId member on its success and failure paths,
looped: memory must not grow."""

import random

from _tavlon import MoveEntry, Record, RecordEditor, RecordMetadata, RecordNodeId, SpecialMoveEntry

from record_helpers import START, random_record


def record_paths():
    record = random_record(random.Random(1), plies=12, variations=2)
    data = record.to_dict()
    terminal = SpecialMoveEntry("resign", "BLACK_WIN", comment="c", time_ms=5)
    metadata = RecordMetadata(event="E", attributes={"k": "v"})
    moves = [MoveEntry("7g7f"), MoveEntry("3c3d")]

    def editor_walk():
        editor = RecordEditor.from_record(record)
        for node in range(len(record.main_line_ids())):
            editor.go_to(node)
        editor.go_forward(5)
        editor.branch_to(0)
        editor.go_back()
        editor.append_special(terminal)
        return editor.position, editor.position_sfen, editor.record(), repr(editor), editor.into_record()

    def editor_failures():
        editor = RecordEditor("startpos")
        for call in (lambda: editor.go_to(99), lambda: editor.append_move(MoveEntry("3c3d")),
                     lambda: editor.go_to(2**40)):
            try:
                call()
            except (ValueError, IndexError):
                pass
        editor.into_record()
        editor.go_back()

    return [
        lambda: Record(START, moves, metadata, terminal, "c"),
        lambda: Record.from_main_line(START, moves, terminal),
        lambda: Record(""),
        lambda: Record(START, metadata={}),
        lambda: (record.main_line_ids(), record.children(0), record.node_parent(1), record.node_entry(1),
                 record.node_move(1), record.node_terminal(1), repr(record)),
        lambda: record.children(10**6),
        lambda: record.children(-1),
        lambda: Record(START, moves).extend_main_line(moves),
        lambda: Record(START, terminal=terminal).extend_main_line(moves),
        lambda: Record(START).set_main_terminal(terminal),
        lambda: (record.moves, record.result, record.result_info, record.main_terminal, record.end_comment,
                 record.end_time_ms, record.metadata, record.game_name, record.black_time_control,
                 record.init_position_sfen, record.move_count, record.initial_comment),
        lambda: setattr(Record(START), "main_terminal", None),
        lambda: setattr(Record(START), "main_terminal", terminal),
        lambda: setattr(Record(START), "metadata", metadata),
        lambda: setattr(Record(START), "initial_comment", 5),
        lambda: Record(START).update_metadata({"event": "x", "custom": "y"}),
        lambda: Record(START).update_metadata({"event": 5}),
        lambda: Record(START).update_metadata([]),
        lambda: (Record(START).set_metadata_attribute("a", "b"), Record(START).remove_metadata_attribute("a"),
                 Record(START).clear_metadata_attributes()),
        lambda: Record.from_usi_position("startpos moves 7g7f resign", allow_special_tokens=True),
        lambda: Record.from_usi_position("startpos moves 7g7f resign"),
        lambda: Record.from_usi_position("startpos moves 7g6f"),
        lambda: record.to_usi_position(include_special_tokens=True),
        lambda: Record(START, [MoveEntry("7g6f")]).to_usi_position(),
        lambda: Record.from_usi_main_line("startpos", ["7g7f", "3c3d"], "BLACK_WIN", [1], [2], [3], [4], [5], [6],
                                          [7], metadata, "c"),
        lambda: Record.from_usi_main_line("startpos", ["7g7f", "7g7f"]),
        lambda: Record.from_usi_main_line("startpos", [], evals=["x"]),
        lambda: record.to_dict(),
        lambda: Record.from_dict(data),
        lambda: Record.from_dict(data, strict=True),
        lambda: Record.from_dict(dict(data, moves=["7g7f", "7g7f"])),
        lambda: Record.from_dict(dict(data, result={"result": 0, "reason": 1})),
        lambda: Record.from_dict({"init_position_sfen": START, "x": 1}, strict=True),
        editor_walk,
        editor_failures,
        lambda: RecordEditor(""),
        lambda: RecordEditor("bad sfen"),
        lambda: record.into_editor(),
        lambda: (RecordNodeId(3) == 3, RecordNodeId(3) == "x", repr(RecordNodeId(3)), int(RecordNodeId(3))),
        lambda: RecordNodeId(2**32),
    ]


def test_no_growth_over_every_record_path(assert_no_growth):
    assert_no_growth(record_paths())

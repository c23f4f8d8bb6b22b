"""Record construction, tree queries, properties and metadata members."""

import pytest

from _tavlon import (GameResult, MoveEntry, Record, RecordMetadata, RecordNodeId, SpecialMoveEntry,
                     TimeControl)

from record_helpers import START


def resign(result="BLACK_WIN", **kwargs):
    return SpecialMoveEntry("resign", result, **kwargs)


def two_moves_and_terminal():
    return Record(START, [MoveEntry("7g7f"), MoveEntry("3c3d", time_ms=5)], terminal=resign())


@pytest.mark.parametrize("build", [
    lambda: Record(START),
    lambda: Record.from_main_line(START, []),
])
def test_new_record_has_only_the_root(build):
    record = build()
    assert record.root_node_id() == 0
    assert record.main_line_ids() == [] and record.children(0) == []
    assert [record.node_entry(0), record.node_parent(0), record.node_move(0), record.node_terminal(0)] == [None] * 4
    assert repr(record) == f"Record(init_position_sfen='{START}', moves=0, result=INVALID)"
    with pytest.raises(IndexError, match="^node_id out of range$"):
        record.children(1)


def test_initial_sfen_is_parsed_and_never_empty():
    with pytest.raises(ValueError, match="^initial position SFEN cannot be empty$"):
        Record("")
    with pytest.raises(ValueError, match="^invalid initial position SFEN: missing field: Turn$"):
        Record("startpos")
    with pytest.raises(ValueError, match="^invalid initial position SFEN: invalid square$"):
        Record.from_main_line("9/9 b - 1", [])
    # The text comes back as the board's SFEN writer prints the position.
    record = Record("  4k4/9/9/9/9/9/9/9/4K4   w 14p3l4n4s4g2b2r 7")
    assert record.init_position_sfen == "4k4/9/9/9/9/9/9/9/4K4 w 2r2b4g4s4n3l14p 7"
    assert repr(record) == "Record(init_position_sfen='4k4/9/9/9/9/9/9/9/4K4 w 2r2b4g4s4n3l14p 7', moves=0, result=INVALID)"


def test_main_line_with_terminal():
    record = two_moves_and_terminal()
    assert record.main_line_ids() == [1, 2]
    assert record.children(2) == [3] and record.children(3) == []
    assert record.node_parent(3) == 2
    assert record.node_move(3) is None
    assert repr(record.node_terminal(3)) == "SpecialMoveEntry(kind=RESIGN, result=BLACK_WIN, time_ms=None)"
    assert repr(record.node_entry(1)) == "RecordEntry(kind=move, move=7g7f)"
    assert record.node_move(2).time_ms == 5
    assert repr(record) == f"Record(init_position_sfen='{START}', moves=2, result=BLACK_WIN)"
    # A second terminal replaces the first in place.
    assert record.set_main_terminal(resign("WHITE_WIN", comment="c")) == 3
    assert record.result == GameResult.WHITE_WIN and record.end_comment == "c"
    assert record.children(2) == [3]
    with pytest.raises(ValueError, match="^cannot append a child under terminal node 3$"):
        record.extend_main_line([MoveEntry("2g2f")])
    assert record.extend_main_line([]) == []
    assert record.main_line_ids() == [1, 2]


def test_terminal_without_moves_is_the_roots_only_child():
    record = Record(START, terminal=resign())
    assert record.children(0) == [1] and record.main_line_ids() == []
    assert record.node_terminal(1).kind == "RESIGN"
    assert repr(record) == f"Record(init_position_sfen='{START}', moves=0, result=BLACK_WIN)"


def test_moves_are_not_tested_until_replayed():
    record = Record(START, [MoveEntry("7g7f"), MoveEntry("7g7f")])
    assert record.extend_main_line([MoveEntry("1a1b")]) == [3]
    editor = record.into_editor()
    assert editor.go_forward()
    with pytest.raises(ValueError, match="^illegal move at current editor position$"):
        editor.go_forward()
    assert editor.current_node == 1


@pytest.mark.parametrize("node_id, error", [
    (4294967295, IndexError), (4294967294, IndexError), (2**64, OverflowError), (-1, OverflowError),
    ("1", TypeError), (1.0, TypeError),
])
def test_node_ids_that_name_no_node(node_id, error):
    record = two_moves_and_terminal()
    for member in (record.children, record.node_parent, record.node_entry, record.node_move, record.node_terminal):
        with pytest.raises(error):
            member(node_id)


def test_node_ids_read_through_index():
    class Index:
        def __init__(self, value):
            self.value = value

        def __index__(self):
            return self.value

    class Broken:
        def __index__(self):
            raise RuntimeError("broken")

    record = two_moves_and_terminal()
    assert record.children(RecordNodeId(1)) == [2] == record.children(Index(1))
    assert record.children(True) == [2]
    with pytest.raises(RuntimeError, match="broken"):
        record.children(Broken())
    with pytest.raises(TypeError, match="^argument 'node_id': "):
        record.children(None)


def test_argument_types():
    with pytest.raises(TypeError, match="^argument 'metadata': 'dict' object cannot be cast as 'RecordMetadata'$"):
        Record(START, metadata={})
    with pytest.raises(TypeError, match="^argument 'moves': "):
        Record(START, "7g7f")
    with pytest.raises(TypeError, match="^argument 'terminal': "):
        Record(START, terminal="resign")
    with pytest.raises(TypeError, match="^argument 'terminal': "):
        Record(START).set_main_terminal(None)


def test_properties_of_the_main_line():
    record = Record(START, [MoveEntry("7g7f", comment="first")], initial_comment="hello",
                    terminal=resign(time_ms=4294967295, comment="end", raw="%TORYO"))
    assert [entry.move.to_usi() for entry in record.moves] == ["7g7f"]
    assert record.moves[0].comment == "first"
    assert record.move_count == 1
    assert record.end_comment == "end" and record.end_time_ms == 4294967295
    assert record.main_terminal.raw == "%TORYO"
    info = record.result_info
    assert (info.result, info.ply_count, info.reason, info.end_time_ms, info.end_comment) == (
        GameResult.BLACK_WIN, 1, "%TORYO", 4294967295, "end")
    assert record.initial_comment == "hello"
    record.initial_comment = None
    assert record.initial_comment is None
    # Getters hand out copies.
    record.moves[0].comment = "changed"
    record.main_terminal.raw = "changed"
    assert record.moves[0].comment == "first" and record.main_terminal.raw == "%TORYO"


def test_record_without_terminal():
    record = Record(START, [MoveEntry("7g7f")])
    assert [record.main_terminal, record.end_comment, record.end_time_ms] == [None, None, None]
    assert record.result == GameResult.INVALID
    with pytest.raises(ValueError, match=r"^main_terminal cannot be cleared \(set a SpecialMoveEntry\)$"):
        record.main_terminal = None
    record.main_terminal = resign()
    record.main_terminal = resign("WHITE_WIN")
    assert record.children(1) == [2] and record.result == GameResult.WHITE_WIN
    for name in ("main_terminal", "initial_comment", "metadata"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(record, name)


def test_metadata_members():
    metadata = RecordMetadata(event="E", game_name="G", game_type="T", updated_date="D",
                              black_time_control=TimeControl(1, 2, 3), attributes={"k": "v"})
    record = Record(START, metadata=metadata)
    assert (record.game_name, record.game_type, record.updated_date) == ("G", "T", "D")
    assert record.black_time_control.base_seconds == 1 and record.white_time_control is None

    copy = record.metadata
    copy.event = "changed"
    assert record.metadata.event == "E"
    record.metadata = copy
    assert record.metadata.event == "changed"
    with pytest.raises(TypeError, match="^argument 'metadata': "):
        record.metadata = {}

    record.set_metadata_attribute("event", "custom")
    assert record.metadata.event == "changed"
    assert record.remove_metadata_attribute("event") == "custom"
    assert record.remove_metadata_attribute("event") is None
    record.update_metadata({"site": "S"})
    assert (record.metadata.site, record.metadata.event, record.metadata.attributes) == ("S", "changed", {"k": "v"})
    record.clear_metadata_attributes()
    assert record.metadata.attributes == {} and record.metadata.site == "S"
    record.update_metadata(RecordMetadata())
    assert record.metadata.event is None
    with pytest.raises(TypeError, match="^update_metadata expects RecordMetadata or dict$"):
        record.update_metadata([])


def test_borrow_conflicts():
    record = Record(START)

    class Hook:
        def __index__(self):
            record.extend_main_line([])
            return 0

    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        record.children(Hook())

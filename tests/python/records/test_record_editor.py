"""RecordEditor cursor moves and RecordNodeId."""

import pytest

from _tavlon import Board, MoveEntry, Record, RecordEditor, RecordNodeId, SpecialMoveEntry

from record_helpers import START

AFTER_7G7F = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"


@pytest.mark.parametrize("text", ["startpos", " startpos\n", "\u3000startpos"])
def test_startpos_words_start_from_the_standard_position(text):
    editor = RecordEditor(text)
    assert editor.position_sfen == START
    assert (editor.current_node, editor.go_back(), editor.go_forward()) == (0, False, False)
    assert repr(editor) == "RecordEditor(current_node=0)"
    assert editor.record().init_position_sfen == START


@pytest.mark.parametrize("text, message", [
    ("", "^initial position SFEN cannot be empty$"),
    ("   ", "^invalid initial position SFEN: "),
    ("startpos moves", "^invalid initial position SFEN: "),
])
def test_bad_start_texts(text, message):
    with pytest.raises(ValueError, match=message):
        RecordEditor(text)


def test_variations_and_branching():
    editor = RecordEditor("startpos")
    assert editor.append_move(MoveEntry("7g7f")) == 1
    assert editor.position_sfen == AFTER_7G7F
    assert editor.go_back()
    assert editor.append_move(MoveEntry("7g7f")) == 2
    assert editor.record().children(0) == [1, 2]
    assert editor.go_back() and editor.go_forward(1) and editor.current_node == 2
    assert editor.go_back()
    assert editor.go_forward(2) is False and editor.branch_to(2) is False
    assert editor.branch_to(1) is True
    assert editor.current_node == 2 and editor.record().children(0) == [2, 1]
    assert editor.record().main_line_ids() == [2]


def test_terminal_stops_the_line():
    editor = RecordEditor("startpos")
    editor.append_move(MoveEntry("7g7f"))
    assert editor.append_special(SpecialMoveEntry("resign", "BLACK_WIN")) == 2
    assert editor.position_sfen == AFTER_7G7F
    with pytest.raises(ValueError, match="^cannot append a child under terminal node 2$"):
        editor.append_move(MoveEntry("3c3d"))
    with pytest.raises(ValueError, match="^illegal move at current editor position$"):
        editor.append_move(MoveEntry("3c3c"))
    with pytest.raises(ValueError, match="^cannot append a child under terminal node 2$"):
        editor.append_special(SpecialMoveEntry("resign", "BLACK_WIN"))
    assert editor.current_node == 2


@pytest.mark.parametrize("argument, name", [
    ("7g7f", "move"), (7, "move"),
])
def test_append_move_takes_only_move_entries(argument, name):
    with pytest.raises(TypeError, match=f"^argument '{name}': "):
        RecordEditor("startpos").append_move(argument)


def test_go_to_ranges():
    editor = RecordEditor("startpos")
    editor.append_move(MoveEntry("7g7f"))
    with pytest.raises(ValueError, match="^invalid record node id 5$"):
        editor.go_to(5)
    for value in (4294967295, 2**40):
        with pytest.raises(IndexError, match="^node_id out of range$"):
            editor.go_to(value)
    with pytest.raises(OverflowError):
        editor.go_to(-1)
    editor.go_to(RecordNodeId(0))
    assert editor.current_node == 0 and editor.position_sfen == START


def test_stored_illegal_move_stops_the_cursor():
    record = Record(START, [MoveEntry("7g7f"), MoveEntry("3c3d"), MoveEntry("7f7f"), MoveEntry("8c8d")])
    editor = RecordEditor.from_record(record)
    assert editor.go_forward() and editor.go_forward()
    sfen = editor.position_sfen
    for step in (editor.go_forward, lambda: editor.go_to(4), lambda: editor.branch_to(0)):
        with pytest.raises(ValueError, match="^illegal move at current editor position$"):
            step()
        assert editor.current_node == 2 and editor.position_sfen == sfen


def test_copies_and_consumption():
    editor = RecordEditor("startpos")
    editor.append_move(MoveEntry("7g7f"))
    board = editor.position
    assert isinstance(board, Board) and board.to_sfen() == AFTER_7G7F
    assert board.pop().to_usi() == "7g7f"
    assert editor.position_sfen == AFTER_7G7F and editor.position is not editor.position
    snapshot = editor.record()
    editor.go_back()
    editor.append_move(MoveEntry("2g2f"))
    assert snapshot.children(0) == [1]
    taken = editor.into_record()
    assert taken.children(0) == [1, 2]
    assert repr(editor) == "RecordEditor(consumed)"
    consumed = [lambda: editor.current_node, editor.record, editor.into_record, lambda: editor.position,
                lambda: editor.position_sfen, editor.go_back, editor.go_forward, editor.branch_to,
                lambda: editor.go_to(0), lambda: editor.append_move(MoveEntry("7g7f"))]
    for call in consumed:
        with pytest.raises(ValueError, match="^RecordEditor has already been consumed$"):
            call()
    with pytest.raises(IndexError):
        editor.go_to(4294967295)


def test_from_record_copies():
    record = Record(START, [MoveEntry("7g7f")])
    for editor in (RecordEditor.from_record(record), record.into_editor()):
        assert editor.go_forward()
        editor.append_move(MoveEntry("3c3d"))
    assert record.children(0) == [1] and record.children(1) == []
    with pytest.raises(TypeError, match="^argument 'record': "):
        RecordEditor.from_record(START)


def test_editor_position_keeps_the_repetition_history():
    editor = RecordEditor("startpos")
    for usi in ["5i4h", "5a4b", "4h5i", "4b5a"] * 3:
        editor.append_move(MoveEntry(usi))
    editor.go_back()
    editor.go_forward()
    assert editor.position.is_repetition()


@pytest.mark.parametrize("raw", [0, 3, 4294967294])
def test_node_id_values(raw):
    node = RecordNodeId(raw)
    assert node.raw == raw == int(node) == node.__index__()
    assert repr(node) == f"RecordNodeId({raw})"
    assert node == raw and node == RecordNodeId(raw) and not node != raw


def test_node_id_comparisons():
    three = RecordNodeId(3)
    assert three == 3 and three != 4 and three == RecordNodeId(3)
    assert [three < RecordNodeId(4), three <= RecordNodeId(4), three > 2, three >= 3] == [False] * 4
    assert (three == "3", three != "3", three == None, three == -1) == (False, True, False, False)  # noqa: E711
    assert 3 == three
    with pytest.raises(TypeError):
        hash(three)


@pytest.mark.parametrize("raw, error", [(4294967295, IndexError), (-1, OverflowError), ("1", TypeError)])
def test_node_id_refusals(raw, error):
    with pytest.raises(error):
        RecordNodeId(raw)

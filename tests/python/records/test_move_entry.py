import pytest

from _tavlon import EngineInfo, Move, Move32, MoveEntry

MOVE_7G7F = (60 << 7) | 59


def test_entry_from_usi_text_alone():
    entry = MoveEntry("7g7f")
    assert type(entry.move) is Move and entry.move == MOVE_7G7F
    assert (entry.time_ms, entry.comment, entry.engine_info) == (None, None, None)
    assert repr(entry) == "MoveEntry(move=7g7f, time_ms=None, has_engine_info=false)"
    assert MoveEntry.__text_signature__ == "(move, *, time_ms=None, comment=None, engine_info=None)"


@pytest.mark.parametrize("move", ["7g7f", MOVE_7G7F, Move(MOVE_7G7F), Move32(MOVE_7G7F | (1 << 16))])
def test_move_forms(move):
    assert MoveEntry(move).move == MOVE_7G7F
    assert MoveEntry(move=move).move.to_usi() == "7g7f"


@pytest.mark.parametrize("move, error, message", [
    ("resign", ValueError, "move must be a normal move"),
    (0, ValueError, "move must be a normal move"),
    (129, ValueError, "move must be a normal move"),
    (81, ValueError, "move must be a normal move"),
    ("7g7z", ValueError, "move must be valid USI move when passed as str"),
    (70000, ValueError, "move must fit in uint16 range"),
    (True, ValueError, "move must be an integer fitting in uint16 range"),
    (1.5, TypeError, "move must be Move, Move32, int, or USI str"),
    (None, TypeError, "move must be Move, Move32, int, or USI str"),
])
def test_bad_moves_keep_their_own_messages(move, error, message):
    with pytest.raises(error) as raised:
        MoveEntry(move)
    assert str(raised.value) == message


def test_time_comment_and_engine_info():
    entry = MoveEntry("7g7f", time_ms=1500, comment="a\nb", engine_info={"foo": 1, "eval": 30})
    assert entry.time_ms == 1500 and entry.comment == "a\nb"
    assert entry.engine_info.eval == 30
    assert repr(entry) == "MoveEntry(move=7g7f, time_ms=Some(1500), has_engine_info=true)"
    assert MoveEntry("7g7f", time_ms=2**32 - 1).time_ms == 2**32 - 1


@pytest.mark.parametrize("info", [{}, EngineInfo(), {"extras": {}}, {"unknown": 5}])
def test_empty_engine_info_is_not_kept(info):
    entry = MoveEntry("7g7f", engine_info=info)
    assert entry.engine_info is None
    assert repr(entry).endswith("has_engine_info=false)")


@pytest.mark.parametrize("kwargs, error, message", [
    ({"time_ms": -1}, OverflowError, "out of range integral type conversion attempted"),
    ({"time_ms": 2**32}, OverflowError, "out of range integral type conversion attempted"),
    ({"time_ms": "1"}, TypeError, "argument 'time_ms': 'str' object cannot be interpreted as an integer"),
    ({"comment": 5}, TypeError, "argument 'comment': 'int' object cannot be cast as 'str'"),
    ({"engine_info": 5}, TypeError, "engine_info must be EngineInfo or dict"),
    ({"engine_info": {"eval": "x"}}, TypeError, "engine_info dict: 'eval' must be int or None"),
    # time_ms and comment are read before the move.
    ({"time_ms": -1, "move": "resign"}, OverflowError, "out of range integral type conversion attempted"),
])
def test_constructor_errors(kwargs, error, message):
    kwargs.setdefault("move", "7g7f")
    with pytest.raises(error) as raised:
        MoveEntry(**kwargs)
    assert str(raised.value) == message


def test_setters_and_copies():
    entry = MoveEntry("7g7f", engine_info=EngineInfo(eval=1))
    info = entry.engine_info
    info.eval = 99
    assert entry.engine_info.eval == 1
    entry.engine_info = info
    assert entry.engine_info.eval == 99
    entry.engine_info = EngineInfo()
    assert entry.engine_info is None
    entry.time_ms = 5
    entry.comment = ""
    assert (entry.time_ms, entry.comment) == (5, "")
    entry.time_ms = None
    entry.comment = None
    assert (entry.time_ms, entry.comment) == (None, None)


@pytest.mark.parametrize("name, value, error, message", [
    ("engine_info", {"eval": 1}, TypeError, "argument 'engine_info': 'dict' object cannot be cast as 'EngineInfo'"),
    ("time_ms", -1, OverflowError, "out of range integral type conversion attempted"),
    ("comment", b"x", TypeError, "argument 'comment': 'bytes' object cannot be cast as 'str'"),
])
def test_failed_setters_change_nothing(name, value, error, message):
    entry = MoveEntry("7g7f", time_ms=1, comment="c", engine_info={"depth": 2})
    with pytest.raises(error) as raised:
        setattr(entry, name, value)
    assert str(raised.value) == message
    assert (entry.time_ms, entry.comment, entry.engine_info.depth) == (1, "c", 2)


def test_properties_cannot_be_deleted_and_move_is_read_only():
    entry = MoveEntry("7g7f")
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del entry.comment
    with pytest.raises(AttributeError):
        entry.move = Move(1)
    assert MoveEntry("7g7f") != MoveEntry("7g7f")


# MoveEntry::extract_list, through the test hooks.
def test_extract_list(hooks):
    first, second = hooks.MoveEntry("7g7f", time_ms=3), hooks.MoveEntry("3c3d")
    copies = hooks.move_entries((first, second))
    assert [e.move.to_usi() for e in copies] == ["7g7f", "3c3d"]
    assert copies[0] is not first and copies[0].time_ms == 3
    assert hooks.move_entries([]) == []


@pytest.mark.parametrize("value, message", [
    ("7g7f", "a str cannot be extracted into a list"),
    (5, "'int' object cannot be cast as 'Sequence'"),
    ({"a": 1}, "'dict' object cannot be cast as 'Sequence'"),
])
def test_extract_list_refuses_non_sequences(hooks, value, message):
    with pytest.raises(TypeError) as raised:
        hooks.move_entries(value)
    assert str(raised.value) == message  # the caller adds its argument name


def test_extract_list_refuses_other_items(hooks):
    with pytest.raises(TypeError, match=r"'int' object cannot be cast as 'MoveEntry'"):
        hooks.move_entries([hooks.MoveEntry("7g7f"), 5])

import pytest

from _tavlon import GameResult, GameResultInfo, RecordEntry, SpecialMoveEntry

KIND_NAMES = [
    "INTERRUPT", "RESIGN", "MAX_MOVES", "IMPASSE", "DRAW", "REPETITION_DRAW", "MATE", "NO_MATE", "TIMEOUT",
    "WIN_BY_ILLEGAL_MOVE", "LOSE_BY_ILLEGAL_MOVE", "WIN_BY_DECLARATION", "WIN_BY_DEFAULT", "LOSE_BY_DEFAULT", "TRY",
]


def test_signature_and_repr():
    assert SpecialMoveEntry.__text_signature__ == (
        "(kind, result, unknown_name=None, comment=None, time_ms=None, raw=None)")
    entry = SpecialMoveEntry("RESIGN", GameResult.BLACK_WIN)
    assert repr(entry) == "SpecialMoveEntry(kind=RESIGN, result=BLACK_WIN, time_ms=None)"
    entry = SpecialMoveEntry("timeout", 17, comment="c", time_ms=1500, raw="%TIME_UP")
    assert repr(entry) == "SpecialMoveEntry(kind=TIMEOUT, result=WHITE_WIN_BY_TIMEOUT, time_ms=Some(1500))"
    assert (entry.comment, entry.time_ms, entry.raw) == ("c", 1500, "%TIME_UP")
    assert type(entry.result) is GameResult and entry.result == GameResult.WHITE_WIN_BY_TIMEOUT


@pytest.mark.parametrize("name", KIND_NAMES)
def test_every_named_kind_in_any_case(name):
    for text in (name, name.lower(), name.title()):
        entry = SpecialMoveEntry(text, "draw_by_repetition", unknown_name="ignored")
        assert entry.kind == name and entry.unknown_name is None


@pytest.mark.parametrize("kind, unknown_name, expected", [
    ("unknown", "abandoned", "abandoned"),
    ("UNKNOWN", None, "UNKNOWN"),
    ("Unknown", "", ""),
])
def test_unknown_kind_carries_a_name(kind, unknown_name, expected):
    entry = SpecialMoveEntry(kind, 0, unknown_name=unknown_name)
    assert entry.kind == "UNKNOWN" and entry.unknown_name == expected
    assert repr(entry).startswith("SpecialMoveEntry(kind=UNKNOWN,")


@pytest.mark.parametrize("args, kwargs, error, message", [
    (("bogus", 0), {}, ValueError, "invalid SpecialMove kind: BOGUS"),
    (("", 0), {}, ValueError, "invalid SpecialMove kind: "),
    (("resign\u00e9", 0), {}, ValueError, "invalid SpecialMove kind: RESIGN\u00e9"),
    # The result is read before the kind.
    (("bogus", 99), {}, ValueError, "invalid GameResult value"),
    (("resign", 14), {}, ValueError, "invalid GameResult value"),
    (("resign", "nope"), {}, ValueError, "invalid GameResult name: nope"),
    (("resign", 1.0), {}, TypeError, "result must be GameResult, int, or str"),
    ((5, 0), {}, TypeError, "argument 'kind': 'int' object cannot be cast as 'str'"),
    (("resign", 0), {"time_ms": -1}, OverflowError, "out of range integral type conversion attempted"),
    (("resign", 0), {"raw": 1}, TypeError, "argument 'raw': 'int' object cannot be cast as 'str'"),
    (("resign", 0), {"unknown_name": 1}, TypeError, "argument 'unknown_name': 'int' object cannot be cast as 'str'"),
])
def test_constructor_errors(args, kwargs, error, message):
    with pytest.raises(error) as raised:
        SpecialMoveEntry(*args, **kwargs)
    assert str(raised.value) == message


# Every result and the kind it implies.
RESULT_KINDS = [
    (GameResult.BLACK_WIN, "RESIGN"),
    (GameResult.WHITE_WIN, "RESIGN"),
    (GameResult.DRAW_BY_REPETITION, "REPETITION_DRAW"),
    (GameResult.ERROR, "INTERRUPT"),
    (GameResult.BLACK_WIN_BY_DECLARATION, "WIN_BY_DECLARATION"),
    (GameResult.WHITE_WIN_BY_DECLARATION, "WIN_BY_DECLARATION"),
    (GameResult.DRAW_BY_MAX_PLIES, "MAX_MOVES"),
    (GameResult.INVALID, "INTERRUPT"),
    (GameResult.BLACK_WIN_BY_FORFEIT, "WIN_BY_DEFAULT"),
    (GameResult.WHITE_WIN_BY_FORFEIT, "WIN_BY_DEFAULT"),
    (GameResult.DRAW_BY_IMPASSE, "IMPASSE"),
    (GameResult.PAUSED, "INTERRUPT"),
    (GameResult.BLACK_WIN_BY_ILLEGAL_MOVE, "WIN_BY_ILLEGAL_MOVE"),
    (GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "WIN_BY_ILLEGAL_MOVE"),
    (GameResult.BLACK_WIN_BY_TIMEOUT, "TIMEOUT"),
    (GameResult.WHITE_WIN_BY_TIMEOUT, "TIMEOUT"),
    (GameResult.BLACK_WIN_BY_TRY_RULE, "TRY"),
    (GameResult.WHITE_WIN_BY_TRY_RULE, "TRY"),
]


@pytest.mark.parametrize("result, kind", RESULT_KINDS)
def test_from_result(result, kind):
    entry = SpecialMoveEntry.from_result(result, time_ms=7, comment="c", raw="r")
    assert (entry.kind, entry.result, entry.time_ms, entry.comment, entry.raw) == (kind, result, 7, "c", "r")
    assert SpecialMoveEntry.from_result(result.name).kind == kind


def test_from_result_errors():
    with pytest.raises(ValueError, match=r"^invalid GameResult value$"):
        SpecialMoveEntry.from_result(14)
    with pytest.raises(OverflowError):
        SpecialMoveEntry.from_result(99, time_ms=-1)
    assert SpecialMoveEntry.from_result.__text_signature__ == "($cls, result, time_ms=None, comment=None, raw=None)"


def test_setters():
    entry = SpecialMoveEntry("resign", 0, raw="x")
    entry.raw, entry.comment, entry.time_ms = None, "", 2**32 - 1
    assert (entry.raw, entry.comment, entry.time_ms) == (None, "", 2**32 - 1)
    with pytest.raises(TypeError, match=r"^argument 'raw': "):
        entry.raw = 5
    with pytest.raises(OverflowError):
        entry.time_ms = 2**32
    assert entry.time_ms == 2**32 - 1
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del entry.raw
    with pytest.raises(AttributeError):
        entry.kind = "DRAW"


def test_record_entries_of_nodes(hooks):
    terminal = hooks.SpecialMoveEntry("resign", "white_win", time_ms=40, comment="end")
    move, special = hooks.record_entries([hooks.MoveEntry("7g7f", comment="m")], terminal)
    assert (move.kind, move.special) == ("move", None)
    assert move.move.move.to_usi() == "7g7f" and move.move.comment == "m"
    assert repr(move) == "RecordEntry(kind=move, move=7g7f)"
    assert (special.kind, special.move) == ("special", None)
    assert (special.special.kind, special.special.time_ms, special.special.comment) == ("RESIGN", 40, "end")
    assert repr(special) == "RecordEntry(kind=special, special=RESIGN)"
    unknown = hooks.record_entries([], hooks.SpecialMoveEntry("unknown", 0, unknown_name="x"))[0]
    assert repr(unknown) == "RecordEntry(kind=special, special=UNKNOWN)"


def test_classes_without_constructor():
    for cls in (RecordEntry, GameResultInfo):
        with pytest.raises(TypeError):
            cls()


def test_game_result_info(hooks):
    info = hooks.result_info("draw_by_repetition", 120)
    assert repr(info) == "GameResultInfo(result=DRAW_BY_REPETITION, ply_count=120, end_time_ms=None)"
    assert (info.reason, info.end_time_ms, info.end_comment) == (None, None, None)
    info = hooks.result_info(0, 2**64 - 1, "resign", 2**32 - 1, "gg")
    assert (info.result.name, info.ply_count, info.reason, info.end_time_ms, info.end_comment) == (
        "BLACK_WIN", 2**64 - 1, "resign", 2**32 - 1, "gg")
    assert repr(info) == f"GameResultInfo(result=BLACK_WIN, ply_count={2**64 - 1}, end_time_ms=Some(4294967295))"

"""The versioned dict form of a record."""

import json
import random

import pytest

from _tavlon import GameResult, Move, MoveEntry, Record, RecordMetadata, SpecialMoveEntry

from record_helpers import START, random_record

EMPTY_METADATA = {key: None for key in (
    "event", "site", "black_player", "white_player", "game_name", "game_type", "max_moves", "impasse_rule",
    "start_date", "end_date", "updated_date", "comment", "time_control", "black_time_control",
    "white_time_control")}


def test_written_form_of_a_small_record():
    record = Record.from_usi_main_line("startpos", ["7g7f"], evals=[50], move_times_ms=[1500],
                                       result="WHITE_WIN_BY_TIMEOUT", initial_comment="hi")
    record.set_metadata_attribute("b", "2")
    record.set_metadata_attribute("a", "1")
    data = record.to_dict()
    assert list(data) == ["version", "init_position_sfen", "initial_comment", "moves", "metadata", "result"]
    assert data["version"] == 1 and data["initial_comment"] == "hi"
    assert data["moves"] == [{"move": "7g7f", "comment": None, "time_ms": 1500,
                              "engine_info": {"eval": 50, "depth": None, "nodes": None, "seldepth": None,
                                              "extras": {}}}]
    assert data["metadata"] == dict(EMPTY_METADATA, attributes={"a": "1", "b": "2"})
    assert list(data["metadata"]) == list(EMPTY_METADATA) + ["attributes"]
    assert list(data["metadata"]["attributes"]) == ["a", "b"]
    assert data["result"] == {"result": 17, "ply_count": 1, "reason": None, "end_time_ms": None, "end_comment": None}
    json.dumps(data)


def test_record_without_terminal_or_sfen():
    record = Record.from_usi_position("startpos moves 7g7f")
    data = record.to_dict()
    assert data["init_position_sfen"] == START
    assert data["result"] == {"result": 7, "ply_count": 1, "reason": None, "end_time_ms": None, "end_comment": None}
    again = Record.from_dict(data)
    assert again.main_terminal is None and again.init_position_sfen == START
    assert again.to_dict() == data


@pytest.mark.parametrize("kind, result, read_kind", [
    ("mate", "BLACK_WIN", "RESIGN"), ("timeout", "WHITE_WIN_BY_TIMEOUT", "TIMEOUT"), ("draw", "INVALID", "INTERRUPT"),
])
def test_terminal_kind_comes_back_from_the_result(kind, result, read_kind):
    record = Record(START, [MoveEntry("7g7f")], terminal=SpecialMoveEntry(kind, result, raw="tok"))
    again = Record.from_dict(record.to_dict())
    assert again.main_terminal.kind == read_kind and again.main_terminal.raw == "tok"
    assert again.result == record.result


@pytest.mark.parametrize("value", ["BLACK_WIN", 0, GameResult.BLACK_WIN])
def test_bare_results(value):
    terminal = Record.from_dict({"init_position_sfen": START, "result": value}).main_terminal
    assert (terminal.kind, terminal.result) == ("RESIGN", GameResult.BLACK_WIN)


def test_result_dict_with_invalid_result_and_reason():
    terminal = Record.from_dict({"init_position_sfen": START, "result": {"result": 7, "reason": "x"}}).main_terminal
    assert (terminal.kind, terminal.result, terminal.raw) == ("INTERRUPT", GameResult.INVALID, "x")
    assert Record.from_dict({"init_position_sfen": START, "result": {"result": 7}}).main_terminal is None


def test_moves_in_every_form():
    data = {"init_position_sfen": START,
            "moves": ["7g7f", {"move": Move.from_usi("3c3d"), "time_ms": True, "engine_info": {}},
                      MoveEntry("8h2b+", comment="c")]}
    record = Record.from_dict(data)
    assert [entry.move.to_usi() for entry in record.moves] == ["7g7f", "3c3d", "8h2b+"]
    assert record.moves[1].time_ms == 1 and record.moves[1].engine_info is None
    assert record.moves[2].comment == "c"
    assert Record.from_dict({"init_position_sfen": START, "moves": iter(["7g7f"])}).move_count == 1


@pytest.mark.parametrize("data, error, message", [
    ([], TypeError, "from_dict expects dict"),
    ({}, ValueError, "from_dict: missing 'init_position_sfen'"),
    ({"init_position_sfen": None}, TypeError, "from_dict: 'init_position_sfen' must be str"),
    # The start is parsed whether or not moves are given: every writer would refuse it later.
    ({"init_position_sfen": "x", "moves": []}, ValueError, "from_dict: invalid init_position_sfen: "),
    ({"init_position_sfen": "x", "moves": ["7g7f"]}, ValueError, "from_dict: invalid init_position_sfen: "),
    ({"version": 1, "init_position_sfen": "garbage"}, ValueError, "from_dict: invalid init_position_sfen: "),
    ({"init_position_sfen": "9/9/9 b - 1"}, ValueError, "from_dict: invalid init_position_sfen: "),
    ({"init_position_sfen": START, "moves": ["7g7f", {"move": "7g7f"}]}, ValueError,
     "from_dict: moves[1] could not be normalized against current position"),
    ({"init_position_sfen": START, "moves": [{"move": "7g6f"}]}, ValueError,
     "from_dict: moves[0] is illegal in current position"),
    # A drop that carries the promotion flag is no move a position allows.
    ({"init_position_sfen": "4k4/9/9/9/9/9/9/9/4K4 b G 1", "moves": [Move(0x4000 | 0x8000 | 7 << 7 | 40)]},
     ValueError, "from_dict: moves[0] is illegal in current position"),
    ({"init_position_sfen": START, "moves": [{"comment": "x"}]}, ValueError, "move dict: missing 'move'"),
    ({"init_position_sfen": START, "moves": [{"move": "7g7f", "comment": 1}]}, TypeError,
     "move dict: 'comment' must be str or None"),
    ({"init_position_sfen": START, "moves": [{"move": "7g7f", "time_ms": -1}]}, TypeError,
     "move dict: 'time_ms' must be int or None"),
    ({"init_position_sfen": START, "moves": [{"move": "7g7f", "time_ms": 2**32}]}, TypeError,
     "move dict: 'time_ms' must be int or None"),
    ({"init_position_sfen": START, "moves": [5.0]}, TypeError, ""),
    ({"init_position_sfen": START, "moves": None}, TypeError, ""),
    ({"init_position_sfen": START, "main_terminal": None}, ValueError,
     "from_dict: 'main_terminal' is no longer supported; use 'result' payload"),
    ({"init_position_sfen": START, "result": None}, TypeError, "result must be GameResult, int, or str"),
    ({"init_position_sfen": START, "result": {}}, ValueError, "from_dict: result.result is required"),
    ({"init_position_sfen": START, "result": {"result": 0, "reason": 1}}, TypeError,
     "from_dict: result.reason must be str or None"),
    ({"init_position_sfen": START, "result": {"result": 0, "end_time_ms": "1"}}, TypeError,
     "from_dict: result.end_time_ms must be int or None"),
    ({"init_position_sfen": START, "result": {"result": 0, "end_comment": 1}}, TypeError,
     "from_dict: result.end_comment must be str or None"),
    ({"init_position_sfen": START, "initial_comment": 1}, TypeError, "from_dict: 'initial_comment' must be str or None"),
    ({"init_position_sfen": START, "metadata": []}, TypeError, ""),
])
def test_refusals(data, error, message):
    with pytest.raises(error) as raised:
        Record.from_dict(data)
    assert str(raised.value).startswith(message)


@pytest.mark.parametrize("data, error, message", [
    ({1: 0, "init_position_sfen": START}, TypeError, "from_dict: top-level keys must be str"),
    ({"init_position_sfen": START, "main_terminal": None}, ValueError, "from_dict: unknown top-level key 'main_terminal'"),
    ({"init_position_sfen": START, "moves": [{"move": "7g7f", 1: 0}]}, TypeError, "move dict keys must be str"),
    ({"init_position_sfen": START, "moves": [{"move": "7g7f", "x": 0}]}, ValueError,
     "move dict: unknown key 'x' in strict mode"),
    ({"init_position_sfen": START, "result": {"result": 0, 1: 0}}, TypeError, "from_dict: result keys must be str"),
    ({"init_position_sfen": START, "result": {"result": 0, "x": 0}}, ValueError,
     "from_dict: unknown result key 'x' in strict mode"),
])
def test_strict_refusals_that_permissive_mode_ignores(data, error, message):
    with pytest.raises(error, match="^" + message.replace("(", r"\(").replace(")", r"\)") + "$"):
        Record.from_dict(data, strict=True)
    if "main_terminal" not in data:
        Record.from_dict(data)


def test_strict_accepts_version_and_ply_count():
    data = {"version": "anything", "init_position_sfen": START, "result": {"result": 0, "ply_count": 99}}
    assert Record.from_dict(data, strict=True).result == GameResult.BLACK_WIN


@pytest.mark.parametrize("seed", range(8))
def test_random_records_round_trip(seed):
    record = random_record(random.Random(seed))
    data = record.to_dict()
    again = Record.from_dict(data)
    assert again.to_dict() == data
    assert Record.from_dict(json.loads(json.dumps(data)), strict=True).to_dict() == data


def test_game_ply_wraps_past_its_largest_value():
    data = {"init_position_sfen": "4k4/9/9/9/9/9/9/9/4K4 b - 65535", "moves": ["5i5h", "5a5b"]}
    assert Record.from_dict(data).move_count == 2

"""Records as USI position commands and from USI main lines."""

import random

import pytest

from _tavlon import GameResult, MoveEntry, Record, RecordMetadata, SpecialMoveEntry

from record_helpers import START, random_line


@pytest.mark.parametrize("command", [
    "position startpos moves 7g7f 3c3d",
    "  startpos   moves\t7g7f 3c3d\n",
    "position  startpos moves 7g7f 3c3d",
])
def test_same_record_from_spellings_of_one_command(command):
    record = Record.from_usi_position(command)
    assert [entry.move.to_usi() for entry in record.moves] == ["7g7f", "3c3d"]
    assert record.to_usi_position() == "position startpos moves 7g7f 3c3d"
    assert record.to_dict()["init_position_sfen"] == START


@pytest.mark.parametrize("command, allow, message", [
    ("", False, "USI position command must not be empty"),
    ("positionstartpos", False, "invalid USI position token sequence: positionstartpos"),
    ("position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -", False,
     "invalid USI position token sequence: sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -"),
    ("startpos 7g7f", False, "invalid USI position token sequence: startpos 7g7f"),
    ("startpos moves 7g7f resign", False,
     "special token is not allowed in strict USI position mode at index 1: resign"),
    ("startpos moves resign 7g7f", True, "move appears after terminal special token at index 1: 7g7f"),
    ("startpos moves 7g7f null", True, "invalid move token at index 1: null"),
    ("startpos moves 7g6f", False, "record construction failed: illegal move at current editor position"),
    ("sfen 9/9/9 b - 1", False, "invalid USI position SFEN: "),
])
def test_refused_commands(command, allow, message):
    with pytest.raises(ValueError) as raised:
        Record.from_usi_position(command, allow_special_tokens=allow)
    assert str(raised.value).startswith(message)


def test_special_tokens_keep_their_letter_case():
    for token, result in (("resign", GameResult.BLACK_WIN), ("RESIGN", GameResult.BLACK_WIN),
                          ("Win", GameResult.WHITE_WIN_BY_DECLARATION)):
        record = Record.from_usi_position(f"startpos moves 7g7f {token}", allow_special_tokens=True)
        assert record.result == result and record.main_terminal.raw == token
        assert record.to_usi_position(include_special_tokens=True) == f"position startpos moves 7g7f {token}"
        assert record.to_usi_position() == "position startpos moves 7g7f"


def test_bare_sfen_and_empty_moves():
    assert Record.from_usi_position(START).to_usi_position() == f"position sfen {START}"
    assert Record.from_usi_position(START + " moves").move_count == 0
    assert Record.from_usi_position("startpos moves").init_position_sfen == START


def test_writer_refuses_what_does_not_replay():
    with pytest.raises(ValueError, match="^record construction failed: illegal move at current editor position$"):
        Record(START, [MoveEntry("7g6f")]).to_usi_position()


@pytest.mark.parametrize("seed", range(6))
def test_random_games_round_trip_with_special_tokens(seed):
    rng = random.Random(seed)
    line = random_line(rng, rng.randint(0, 80))
    terminal = rng.choice([None, "resign", "win", "sennichite", "max_moves", "interrupt", "nomate", "time_up"])
    command = "position startpos" + (" moves " + " ".join(line + ([terminal] if terminal else [])) if line or terminal else "")
    record = Record.from_usi_position(command, allow_special_tokens=True)
    written = record.to_usi_position(include_special_tokens=True)
    assert written == command
    again = Record.from_usi_position(written, allow_special_tokens=True)
    assert [entry.move for entry in again.moves] == [entry.move for entry in record.moves]
    assert again.result == record.result


def test_main_line_with_engine_data():
    record = Record.from_usi_main_line(
        "startpos", ["7g7f", "3c3d"], evals=[50], move_times_ms=[1500, None, 3000], wall_times_ms=[None, 12],
        nodes=[None, None], depths=[10], seldepths=[None, 20], latency_deltas_ms=[-3],
        metadata=RecordMetadata(event="E"), initial_comment="c")
    first, second = record.moves
    assert (first.engine_info.eval, first.engine_info.depth, first.engine_info.latency_delta_ms) == (50, 10, -3)
    assert first.time_ms == 1500 and second.time_ms is None
    assert second.engine_info.extras == {"wall_time_ms": 12} and second.engine_info.seldepth == 20
    assert record.metadata.event == "E" and record.initial_comment == "c"
    assert record.to_usi_position() == f"position sfen {START} moves 7g7f 3c3d"
    assert record.main_terminal is None
    assert Record.from_usi_main_line("startpos", ["7g7f"]).moves[0].engine_info is None


@pytest.mark.parametrize("score, value, mate", [(40000, 32767, True), (-32001, -32001, True), (32000, 32000, False)])
def test_main_line_evals_are_clamped(score, value, mate):
    info = Record.from_usi_main_line("startpos", ["7g7f"], evals=[score]).moves[0].engine_info
    assert info.eval == value
    assert repr(info).startswith(f"EngineInfo(eval=Some({value})")
    assert (abs(info.eval) >= 32001) == mate


@pytest.mark.parametrize("arguments, message", [
    (("startpos moves 7g7f", []), "^init_position_sfen must not include moves; pass moves via usi_moves$"),
    (("startpos", ["7g7z"]), "^invalid USI move at index 0: 7g7z$"),
    (("startpos", ["resign"]), "^invalid move value at index 0: resign$"),
    (("startpos", ["7g7f", "7g7f"]), "^invalid move value at index 1: 7g7f$"),
    (("startpos", ["7g6f"]), "^illegal move at index 0: 7g6f$"),
    (("startpos", ["7g6f"], 99), "^illegal move at index 0: 7g6f$"),
    (("startpos", [], 99), "^invalid GameResult value$"),
    (("nonsense", []), "^invalid USI position token sequence: "),
])
def test_main_line_refusals(arguments, message):
    with pytest.raises(ValueError, match=message):
        Record.from_usi_main_line(*arguments)


def test_main_line_game_ply_wraps_past_its_largest_value():
    record = Record.from_usi_main_line("sfen 4k4/9/9/9/9/9/9/9/4K4 b - 65535", ["5i5h", "5a5b"])
    assert record.move_count == 2


def test_main_line_results_and_argument_types():
    assert Record.from_usi_main_line("startpos", [], result=GameResult.INVALID).main_terminal.kind == "INTERRUPT"
    assert Record.from_usi_main_line("startpos", [], result="BLACK_WIN").main_terminal.kind == "RESIGN"
    with pytest.raises(TypeError, match="^result must be GameResult, int, or str$"):
        Record.from_usi_main_line("startpos", [], result=1.5)
    with pytest.raises(TypeError, match="^argument 'usi_moves': "):
        Record.from_usi_main_line("startpos", "7g7f")
    with pytest.raises(TypeError, match="^argument 'metadata': "):
        Record.from_usi_main_line("startpos", [], metadata={})
    with pytest.raises(OverflowError):
        Record.from_usi_main_line("startpos", ["7g7f"], depths=[70000])
    with pytest.raises(TypeError, match="^argument 'evals': "):
        Record.from_usi_main_line("startpos", ["7g7f"], evals=["x"])

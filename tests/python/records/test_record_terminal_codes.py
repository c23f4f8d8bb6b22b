"""CSA and JKF terminal codes: read with the result they name, written so that they read back with
the stored result or left out, a game ended by a word no format names too; CSA games ended by an
illegal move; engine evaluations in CSA."""

import json

import pytest

from _tavlon import GameResult, MoveEntry, Record, SpecialMoveEntry

from record_helpers import START

BLACK_TO_MOVE, WHITE_TO_MOVE = [], ["7g7f"]


def csa_ending(moves, code):
    return "+\n" + ("+7776FU\n" if moves == WHITE_TO_MOVE else "") + code + "\n"


def jkf_ending(moves, name):
    document = json.loads(Record(START, [MoveEntry(usi) for usi in moves]).to_jkf())
    document["moves"].append({"special": name})
    return json.dumps(document)


# Code, then the result with Black to move and with White to move.
CODES = [
    ("TORYO", "WHITE_WIN", "BLACK_WIN"),
    ("TIME_UP", "WHITE_WIN_BY_TIMEOUT", "BLACK_WIN_BY_TIMEOUT"),
    ("ILLEGAL_MOVE", "WHITE_WIN_BY_ILLEGAL_MOVE", "BLACK_WIN_BY_ILLEGAL_MOVE"),
    ("+ILLEGAL_ACTION", "WHITE_WIN_BY_ILLEGAL_MOVE", "WHITE_WIN_BY_ILLEGAL_MOVE"),
    ("-ILLEGAL_ACTION", "BLACK_WIN_BY_ILLEGAL_MOVE", "BLACK_WIN_BY_ILLEGAL_MOVE"),
    ("KACHI", "BLACK_WIN_BY_DECLARATION", "WHITE_WIN_BY_DECLARATION"),
    ("SENNICHITE", "DRAW_BY_REPETITION", "DRAW_BY_REPETITION"),
    ("CHUDAN", "PAUSED", "PAUSED"),
]


@pytest.mark.parametrize(("code", "black", "white"), CODES)
def test_codes_read_with_the_result_they_name(code, black, white):
    for moves, result in ((BLACK_TO_MOVE, black), (WHITE_TO_MOVE, white)):
        assert Record.from_csa_str(csa_ending(moves, "%" + code)).result == getattr(GameResult, result)
        assert Record.from_jkf_str(jkf_ending(moves, code)).result == getattr(GameResult, result)


# Kind, stored result, moves before the terminal, then the CSA line and JKF name written (None:
# left out, as the format has no code that reads back the result).
WRITTEN = [
    ("WIN_BY_ILLEGAL_MOVE", "BLACK_WIN_BY_ILLEGAL_MOVE", WHITE_TO_MOVE, "%ILLEGAL_MOVE", "ILLEGAL_MOVE"),
    ("LOSE_BY_ILLEGAL_MOVE", "BLACK_WIN_BY_ILLEGAL_MOVE", BLACK_TO_MOVE, "%-ILLEGAL_ACTION", "-ILLEGAL_ACTION"),
    ("WIN_BY_ILLEGAL_MOVE", "WHITE_WIN_BY_ILLEGAL_MOVE", WHITE_TO_MOVE, "%+ILLEGAL_ACTION", "+ILLEGAL_ACTION"),
    ("WIN_BY_DEFAULT", "BLACK_WIN_BY_FORFEIT", BLACK_TO_MOVE, None, None),
    ("LOSE_BY_DEFAULT", "BLACK_WIN_BY_FORFEIT", WHITE_TO_MOVE, None, None),
    ("TRY", "WHITE_WIN_BY_TRY_RULE", WHITE_TO_MOVE, None, None),
    ("WIN_BY_DECLARATION", "WHITE_WIN_BY_DECLARATION", WHITE_TO_MOVE, "%KACHI", "KACHI"),
    ("RESIGN", "BLACK_WIN", BLACK_TO_MOVE, None, None),
    ("DRAW", "DRAW_BY_IMPASSE", BLACK_TO_MOVE, "%HIKIWAKE", "JISHOGI"),
]


@pytest.mark.parametrize(("kind", "result", "moves", "csa", "jkf"), WRITTEN)
def test_writers_name_the_stored_result_or_leave_the_terminal_out(kind, result, moves, csa, jkf):
    record = Record(START, [MoveEntry(usi) for usi in moves], terminal=SpecialMoveEntry(kind, result))
    csa_text = record.to_csa()
    jkf_moves = json.loads(record.to_jkf())["moves"]
    if csa is None:
        assert "%" not in csa_text and all("special" not in entry for entry in jkf_moves)
        return
    assert csa_text.endswith(csa + "\n")
    assert jkf_moves[-1]["special"] == jkf
    assert Record.from_csa_str(csa_text).result == getattr(GameResult, result)
    assert Record.from_jkf_str(record.to_jkf()).result == getattr(GameResult, result)


# Games whose last word no format names, which the KIF, KI2 and CSA readers take for an interruption.
UNKNOWN_ENDINGS = {
    "kif time-up": ("kif", "手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n   2 Time-up\n"),
    "kif sealed move": ("kif", "手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n   2 封じ手\n"),
    "ki2 time-up": ("ki2", "手合割：平手\n▲７六歩\n\nまで1手でTime-up\n"),
    "csa %FOO": ("csa", "V2.2\nPI\n+\n+7776FU\n%FOO\n"),
}


@pytest.mark.parametrize(("fmt", "text"), UNKNOWN_ENDINGS.values(), ids=UNKNOWN_ENDINGS)
def test_an_unknown_ending_keeps_its_result_through_jkf_and_back(fmt, text):
    record = getattr(Record, f"from_{fmt}_str")(text)
    assert record.result == GameResult.PAUSED
    back = Record.from_jkf_str(record.to_jkf())
    assert back.result == GameResult.PAUSED
    for other in ("kif", "ki2", "csa", "jkf"):
        assert getattr(Record, f"from_{other}_str")(getattr(back, f"to_{other}")()).result == GameResult.PAUSED


@pytest.mark.parametrize(("terminal", "result"), [
    ("%ILLEGAL_MOVE", "WHITE_WIN_BY_ILLEGAL_MOVE"),
    ("%+ILLEGAL_ACTION", "WHITE_WIN_BY_ILLEGAL_MOVE"),
])
def test_a_game_ended_by_an_illegal_move_keeps_the_move_in_the_terminal_comment(terminal, result):
    text = f"V2.2\nPI\n+\n+7776FU,T3\n-3334FU,T2\n+2725FU,T1\n{terminal}\n"
    record = Record.from_csa_str(text)
    assert [entry.move.to_usi() for entry in record.moves] == ["7g7f", "3c3d"]
    assert record.result == getattr(GameResult, result)
    assert record.end_comment == "+2725FU"
    again = Record.from_csa_str(record.to_csa())
    assert (again.result, again.end_comment) == (record.result, "+2725FU")
    # The other side named as offender is no such ending: the move stays refused.
    with pytest.raises(ValueError, match="^illegal move at index 2$"):
        Record.from_csa_str(text.replace(terminal, "%-ILLEGAL_ACTION"))


def test_engine_lines_give_evaluations():
    record = Record.from_csa_str("+\n+7776FU\n'** 120 3c3d 2g2f\n-3334FU\n'** -30000\n+2726FU\n'** 99999\n%TORYO\n")
    evals = [entry.engine_info.eval for entry in record.moves]
    assert evals == [120, -30000, 32767]
    assert [entry.comment for entry in record.moves] == [None, None, None]

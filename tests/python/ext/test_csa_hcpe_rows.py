"""_tavlon_ext.csa_hcpe_rows, the hcpe rows made while a CSA text is read, gives what the general
road gives: Record.from_csa_str's record or its error, and hcpe_rows of that record (its rows, or
the key of why it has none). The texts are
the fixtures, their every cut, seeded corruptions of a floodgate game, and games built to end in
each way the reader and the rows treat apart."""

import pathlib
import random

import _tavlon_ext
import pytest
from _tavlon import Record

FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "data" / "records" / "csa"
TEXTS = {path.name: path.read_text(encoding="utf-8") for path in sorted(FIXTURES.glob("*.csa"))}
FLOODGATE = TEXTS["floodgate.csa"]

OPENING = "+7776FU\nT3\n'** 40 -3334FU\n-3334FU\nT5\n'** -55\n+8822UM\n'** 99999\n"
GAMES = {
    "empty": "",
    "no record at all": "hello\nworld\n",
    "resigned": "PI\n+\n" + OPENING + "-3122GI\n%TORYO\n",
    "interrupted: no outcome": "PI\n+\n" + OPENING + "%CHUDAN\n",
    "move limit told by the summary alone": "PI\n+\n" + OPENING + "'summary:max_moves:a draw:b draw\n",
    "a refused move that ends as an illegal move": "PI\n+\n" + OPENING + "-1199KY\n%ILLEGAL_MOVE\n",
    "a refused move its side's illegal action ends": "PI\n+\n" + OPENING + "-1199KY\n'why\n%-ILLEGAL_ACTION\n",
    "a refused move": "PI\n+\n" + OPENING + "-1199KY\n-3122GI\n%TORYO\n",
    "a move of the wrong side": "PI\n+\n+7776FU\n+2726FU\n%TORYO\n",
    "statements joined by commas": "PI\n+\n+7776FU,T1,-3334FU,T2\n%SENNICHITE\n",
    "no moves, a terminal": "PI\n+\n%TORYO\n",
    "a nineteenth pawn in hand": "PI\nP+00FU\n+\n" + OPENING + "%TORYO\n",
    "a position no row holds before a refused move": "PI\nP+00FU\n+\n+1917KY\n%ILLEGAL_MOVE\n",
    "a board without White's king": "PI51OU\n+\n+7776FU\n%TORYO\n",
    "White to move first": "PI\n-\n-3334FU\n+7776FU\n%KACHI\n",
}


def outcome(read):
    """What a reading gives: the record's dict and the rows, or the message of its error."""
    try:
        record, rows = read()
    except ValueError as failure:
        return "refused", str(failure)
    return record.to_dict(), rows


def general(text):
    record = Record.from_csa_str(text)
    return record, _tavlon_ext.hcpe_rows(record)


def assert_same(text):
    assert outcome(lambda: _tavlon_ext.csa_hcpe_rows(text)) == outcome(lambda: general(text))


@pytest.mark.parametrize("text", [*TEXTS.values(), *GAMES.values()], ids=[*TEXTS, *GAMES])
def test_it_reads_and_rows_as_the_general_road_does(text):
    assert_same(text)


def test_the_games_built_reach_rows_skips_and_refusals():
    # The table above is worth its rows only if it reaches each of the three answers, and each key
    # of a skip the reading may give.
    answers = [outcome(lambda: general(text)) for text in GAMES.values()]
    assert any(record == "refused" for record, _ in answers)
    assert {rows for record, rows in answers if record != "refused" and isinstance(rows, str)} == {
        "INVALID", "PAUSED", "moves", "position"}
    assert any(isinstance(rows, bytes) and rows for record, rows in answers if record != "refused")


@pytest.mark.parametrize("step", [1, 7, 61])
def test_every_cut_of_a_floodgate_game_reads_as_the_general_road_reads_it(step):
    for end in range(0, len(FLOODGATE), step * 17):
        assert_same(FLOODGATE[:end])


@pytest.mark.parametrize("seed", range(8))
def test_corrupted_floodgate_games_read_as_the_general_road_reads_them(seed):
    rng = random.Random(seed)
    characters = "+-0123456789%'*,TNPFUKAHIOYEGIR \n"
    for _ in range(40):
        text = list(FLOODGATE)
        for _ in range(rng.randrange(1, 6)):
            text[rng.randrange(len(text))] = rng.choice(characters)
        assert_same("".join(text))


def test_its_record_is_a_record_of_the_module():
    record, rows = _tavlon_ext.csa_hcpe_rows(FLOODGATE)
    assert type(record) is Record and isinstance(rows, bytes) and len(rows) == 38 * record.move_count

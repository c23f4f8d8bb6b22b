"""A record's evaluations are Black's, as CSA comments give them; a row's is the side to move's. Every
road from a CSA file to rows (the hcpe command's native chunk road and its road reading each
record with its rows, the psv command, tavlon.rows) negates the value of each White-to-move row
and clamps it to ±32767, so that rows are positive for the winner to move and negative for the
loser to move once a game is decided."""

import numpy
import pytest
from _tavlon import Color, Record

import tavlon
from cli_helpers import FIXTURES, main_line_turns, run

# The first moves of a game, each followed by floodgate's comment of its value.
MOVES = ["+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU", "-8485FU", "+6978KI", "-4132KI", "+2524FU"]


def built(values):
    """A game of len(values) moves ended by the resignation of the side to move."""
    return "PI\n+\n" + "".join(f"{move}\n'** {value}\n" for move, value in zip(MOVES, values)) + "%TORYO\n"


def command_rows(command, *options):
    def rows(path, tmp_path, capsys):
        # The file's folder, not the file: only a file the walk lists as regular is read natively.
        out = tmp_path / "rows"
        assert run([command, path.parent, "-o", out, "--jobs", 1, *options], capsys)[0] == 0
        return out.read_bytes()
    return rows


def library_rows(made):
    return lambda path, tmp_path, capsys: made(tavlon.read_record(path))


# name: the rows' format, and their bytes for a CSA file by that road
ROADS = {
    "tavlon hcpe, natively over the files": ("hcpe", command_rows("hcpe")),
    "tavlon hcpe, reading each record with its rows": ("hcpe", command_rows("hcpe", "--encoding", "utf-8")),
    "tavlon psv": ("psv", command_rows("psv")),
    "tavlon.rows.hcpe": ("hcpe", library_rows(tavlon.rows.hcpe)),
    "tavlon.rows.psv": ("psv", library_rows(tavlon.rows.psv)),
}
DTYPES = {"hcpe": (tavlon.dtype.HuffmanCodedPosAndEval, "eval"), "psv": (tavlon.dtype.PackedSfenValue, "score")}


def row_values(road, text, tmp_path, capsys):
    """The rows' values of a CSA game's text, written to a file, by `road`."""
    path = tmp_path / "games" / "game.csa"
    path.parent.mkdir()
    path.write_text(text, encoding="utf-8")
    row_format, rows = ROADS[road]
    dtype, field = DTYPES[row_format]
    return numpy.frombuffer(rows(path, tmp_path, capsys), dtype=dtype)[field].tolist()


GAMES = {
    "floodgate, won by Black": (FIXTURES / "csa" / "floodgate.csa").read_text(encoding="utf-8"),
    "a championship game, won by White": (FIXTURES / "csa" / "WCSC32_F7_NBS_DLS.csa").read_text(encoding="utf-8"),
    "built, won by Black": built([150, 420, 800, 1200, 2500, 3100, 5000, 9000, 32760]),
    "built, won by White": built([-90, -300, -700, -1500, -2600, -4000, -8000, -32761]),
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("game", GAMES)
def test_rows_favour_the_winner_to_move(tmp_path, capsys, game, road):
    record = Record.from_csa_str(GAMES[game])
    winner = Color.BLACK if record.result.is_black_win() else Color.WHITE
    assert record.result.is_win()
    # The rows from the last record value on the loser's side on; the games' comments favour the
    # winner after both sides' moves there.
    sign = 1 if winner == Color.BLACK else -1
    recorded = [entry.engine_info.eval for entry in record.moves]
    decided = max((ply + 1 for ply, value in enumerate(recorded) if value * sign <= 0), default=0)
    turns = main_line_turns(record)[decided:]
    assert {Color.BLACK, Color.WHITE} <= set(turns) and len(turns) >= 8
    values = row_values(road, GAMES[game], tmp_path, capsys)[decided:]
    assert [value > 0 for value in values] == [turn == winner for turn in turns]
    assert all(values)


# Black's values past 16 bits on both sides to move, then each side's mate of the other.
RECORDED = [-40000, -40000, 40000, 40000, 32500, -32500]
ROW_VALUES = [-32767, 32767, 32767, -32767, 32500, 32500]


@pytest.mark.parametrize("road", ROADS)
def test_white_to_move_rows_are_negated_and_all_kept_within_32767(tmp_path, capsys, road):
    assert row_values(road, built(RECORDED), tmp_path, capsys) == ROW_VALUES


def test_record_to_psv_keeps_the_records_values():
    rows = numpy.frombuffer(b"".join(Record.from_csa_str(built(RECORDED)).to_psv()),
                            dtype=tavlon.dtype.PackedSfenValue)
    assert rows["score"].tolist() == [-32768, -32768, 32767, 32767, 32500, -32500]

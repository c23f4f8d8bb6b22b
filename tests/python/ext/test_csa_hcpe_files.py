"""_tavlon_ext.csa_hcpe_files, the hcpe rows of a chunk of CSA files made in one native call,
settles a file only as the command's own road would: the same rows, or a skip for the same reason where that road
skips. Whatever it leaves out (bytes that are not UTF-8, a rating in another form than plain
digits, a text the reader refuses, a game without moves, a file it cannot read at once) goes to
that road, which words the failure. Each case also says whether the call must settle it, so that
the fast road is known to be taken where it should be."""

import os
import pathlib
import random

import _tavlon_ext
import pytest

from tavlon.cli.filters import Filters
from tavlon.cli.rowfile import Rows
from tavlon.cli.run import Skipped

FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "data" / "records" / "csa"
FLOODGATE = (FIXTURES / "floodgate.csa").read_bytes()
LIMIT = 1 << 20

NONE = Filters()
ALL = Filters(60, True, 2000.0)
RATED = Filters(min_rating=1500.0)

OPENING = "PI\n+\n+7776FU\nT3\n'** 40 -3334FU\n-3334FU\nT5\n'** -55\n+8822UM\n'** 99999\n"


def rated(black: str, white: str, ending: str = "-3122GI\n%TORYO\n") -> bytes:
    return (f"'black_rate:a:{black}\n'white_rate:b:{white}\n" + OPENING + ending).encode()


CASES = {
    # name: (bytes, filters, whether the call settles it)
    "floodgate": (FLOODGATE, NONE, True),
    "floodgate, filtered": (FLOODGATE, ALL, True),
    "floodgate, rated": (FLOODGATE, RATED, True),
    "resigned": (rated("2000", "2000"), NONE, True),
    "interrupted: skipped for want of an outcome": (rated("2000", "2000", "%CHUDAN\n"), NONE, True),
    "move limit told by the summary": (rated("2000", "2000", "'summary:max_moves:a draw:b draw\n"), NONE, True),
    "a refused move that ends as an illegal move": (rated("2000", "2000", "-1199KY\n%ILLEGAL_MOVE\n"), NONE, True),
    "a position no row holds": (b"PI\nP+00FU\n+\n+7776FU\n%TORYO\n", NONE, True),
    "both ratings high enough": (rated("1500", "1500.5"), RATED, True),
    "a rating too low, read all the same": (rated("1499.9", "3000"), RATED, True),
    "one rating": (b"'black_rate:a:3000\n" + OPENING.encode() + b"%TORYO\n", RATED, True),
    "an empty rating field, passed over": (rated("", "2000") + b"'black_rate:a:2500\n", RATED, True),
    "a rating line within a line": (b"x'black_rate:a:3000\n" + rated("1000", "3000"), RATED, True),
    "names with colons, lines ending in CRLF": (rated("x:2600\r", "y:z:2700\r"), RATED, True),
    "a rating in a wider form": (rated(" 2500", "2500"), RATED, False),
    "a rating with an exponent": (rated("2e3", "2500"), RATED, False),
    "a rating without digits before the point": (rated(".5", "2500"), RATED, False),
    "a rating too large for a double": (rated("9" * 400, "2500"), RATED, False),
    "a wider form, no rating filter": (rated("2e3", "2500"), NONE, True),
    "won, too short": (rated("3000", "3000"), Filters(min_moves=60), True),
    "drawn, not decisive": (rated("3000", "3000", "%SENNICHITE\n"), Filters(decisive=True), True),
    "a byte-order mark": (b"\xef\xbb\xbf" + FLOODGATE, ALL, True),
    "two byte-order marks": (b"\xef\xbb\xbf\xef\xbb\xbf" + FLOODGATE, NONE, True),
    "a byte-order mark, then bytes that are not UTF-8": (b"\xef\xbb\xbf'\x82\xa0\n" + FLOODGATE, NONE, False),
    "Shift_JIS": ("'対局\n".encode("cp932") + FLOODGATE, NONE, False),
    "UTF-16 with its byte-order mark": (FLOODGATE.decode().encode("utf-16"), NONE, False),
    "a surrogate": (b"'\xed\xa0\x80\n" + FLOODGATE, NONE, False),
    "no moves, a terminal": (b"PI\n+\n%TORYO\n", NONE, False),
    "empty": (b"", NONE, False),
    "no record at all": (b"hello\nworld\n", NONE, False),
    "a move of the wrong side": (b"PI\n+\n+7776FU\n+2726FU\n%TORYO\n", ALL, False),
    "a refused move": (rated("3000", "3000", "-1199KY\n-3122GI\n%TORYO\n"), ALL, False),
}


def settled(data: bytes, filters: Filters) -> object:
    """What the native call makes of one file, as the command takes it (a skip with its reason)."""
    found = Rows("hcpe", filters, None).settle([("game.csa", data)], LIMIT)
    return found[0] if 0 in found else "unsettled"


def road(data: bytes, filters: Filters) -> object:
    """The command's own road for one file: its rows, a skip with its reason, or its failure."""
    try:
        return Rows("hcpe", filters, None)("game.csa", data)
    except ValueError as failure:
        return "failed: " + str(failure)


def assert_as_the_road(data: bytes, filters: Filters) -> object:
    answer = settled(data, filters)
    if answer != "unsettled":
        assert answer == road(data, filters)
    return answer


@pytest.mark.parametrize(("data", "filters", "settles"), CASES.values(), ids=CASES)
def test_it_settles_a_file_only_as_the_command_would(data, filters, settles):
    assert (assert_as_the_road(data, filters) != "unsettled") == settles


def test_the_cases_reach_rows_skips_and_failures():
    # The table is worth its rows only if the road gives each of its three answers, and skips for
    # every reason the call gives: each filter, a result no row holds and a position; and a game
    # without moves, which the call leaves to the road.
    answers = [road(data, filters) for data, filters, _ in CASES.values()]
    assert any(isinstance(answer, bytes) for answer in answers)
    assert len({answer.reason for answer in answers if isinstance(answer, Skipped)}) == 6
    assert any(isinstance(answer, str) for answer in answers)


@pytest.mark.parametrize("seed", range(6))
def test_corrupted_floodgate_bytes_are_settled_as_the_road_settles_them(seed):
    rng = random.Random(seed)
    characters = b"+-0123456789%'*,TNPFUKAHIOYEGIR \n:\r\x82\xe3\xff"
    for _ in range(40):
        data = bytearray(FLOODGATE)
        for _ in range(rng.randrange(1, 6)):
            data[rng.randrange(len(data))] = rng.choice(characters)
        for filters in (NONE, ALL):
            assert_as_the_road(bytes(data), filters)


@pytest.mark.parametrize("step", [3, 29])
def test_every_cut_of_a_floodgate_game_is_settled_as_the_road_settles_it(step):
    for end in range(0, len(FLOODGATE), step * 17):
        assert_as_the_road(FLOODGATE[:end], ALL)


def test_files_are_read_here_unless_anything_is_unusual(tmp_path):
    game = tmp_path / "game.csa"
    game.write_bytes(FLOODGATE)
    large = tmp_path / "large.csa"
    large.write_bytes(FLOODGATE + b"'" + b"x" * LIMIT + b"\n")
    fifo = tmp_path / "fifo.csa"
    os.mkfifo(fifo)
    folder = tmp_path / "folder.csa"
    folder.mkdir()
    entries = [
        (str(game), True),
        None,
        (str(game), False),  # not listed as a regular file: the road looks at it first
        (str(large), True),
        (str(fifo), True),  # opened without waiting for a writer, and left alone
        (str(folder), True),
        (str(tmp_path / "missing.csa"), True),
        (str(game), FLOODGATE),
        ("bytes given: the path is not opened", FLOODGATE),
    ]
    found = _tavlon_ext.csa_hcpe_files(entries, LIMIT, None, False, None)
    rows = road(FLOODGATE, NONE)
    assert isinstance(rows, bytes) and rows
    assert found == {0: rows, 7: rows, 8: rows}


@pytest.mark.parametrize("entries", [None, [42], [("game.csa",)], [("game.csa", "text")], [(b"game.csa", True)]])
def test_entries_of_another_shape_are_refused(entries):
    with pytest.raises(TypeError):
        _tavlon_ext.csa_hcpe_files(entries, LIMIT, None, False, None)

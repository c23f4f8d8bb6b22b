"""--min-moves, --decisive and --min-rating, and the records a row cannot hold."""

import pytest
from _tavlon import Record

from cli_helpers import csa_game, library_hcpe, library_psv, run

GAMES = {
    "a_long_win.csa": csa_game(9, "%TORYO", 2000, 1900.5),
    "b_short_win.csa": csa_game(3, "%TORYO", 2100, 2200),
    "c_draw.csa": csa_game(6, "%SENNICHITE", 2500, 2500),
    "d_paused.csa": csa_game(6, "%CHUDAN", 2500, 2500),
    "e_unrated.csa": csa_game(9, "%TORYO"),
    "f_half_rated.csa": csa_game(9, "%TORYO", 3000),
    "g_no_king.csa": "V2.2\nP1 *  *  *  *  *  *  *  *  * \nP2 *  *  *  *  * -OU *  *  * \n"
                     "P+00HI\nP-00AL\n+\n+0044HI\n%TSUMI\n",
}


@pytest.fixture(scope="module")
def games(tmp_path_factory):
    folder = tmp_path_factory.mktemp("games")
    for name, text in GAMES.items():
        (folder / name).write_text(text, encoding="utf-8")
    return folder


# Each reason of the summary, as it prints it.
RATING = "a player rated below --min-rating, or not rated"
MOVES = "fewer moves than --min-moves"
DECISIVE = "not won (--decisive)"
PAUSED = "interrupted or an unknown ending, so no result for the rows"
POSITION = "a position a row cannot hold"
EVALUATION = "a move without an evaluation"


# The games each command keeps, then the files it skipped by reason, the most common first (the
# first filter a game fails names it, its ratings looked at first).
@pytest.mark.parametrize(("options", "hcpe", "psv"), [
    # A row holds no paused or unfinished game; a position with one king does not fit 32 bytes.
    ([], ("abcef", [(1, POSITION), (1, PAUSED)]), ("abcdef", [(1, EVALUATION)])),
    (["--min-moves", "6"], ("acef", [(2, MOVES), (1, PAUSED)]), ("acdef", [(2, MOVES)])),
    (["--min-moves", "0"], ("abcef", [(1, POSITION), (1, PAUSED)]), ("abcdef", [(1, EVALUATION)])),
    (["--decisive"], ("abef", [(2, DECISIVE), (1, POSITION)]), ("abef", [(2, DECISIVE), (1, EVALUATION)])),
    # Both ratings at least R; a record without both is skipped.
    (["--min-rating", "1950"], ("bc", [(4, RATING), (1, PAUSED)]), ("bcd", [(4, RATING)])),
    (["--min-rating", "1900.5"], ("abc", [(3, RATING), (1, PAUSED)]), ("abcd", [(3, RATING)])),
    (["--min-rating", "1900", "--decisive", "--min-moves", "4"], ("a", [(3, RATING), (2, DECISIVE), (1, MOVES)]),
     ("a", [(3, RATING), (2, DECISIVE), (1, MOVES)])),
])
@pytest.mark.parametrize("command", ["hcpe", "psv"])
def test_filters(games, tmp_path, capsys, command, options, hcpe, psv):
    kept, skips = hcpe if command == "hcpe" else psv
    out = tmp_path / "rows"
    status, err = run([command, games, "-o", out, *options, "--jobs", 1], capsys)
    records = [Record.from_csa_str(text) for name, text in GAMES.items() if name[0] in kept]
    oracle = library_hcpe if command == "hcpe" else library_psv
    data = b"".join(map(oracle, records))
    assert all(oracle(record) for record in records)
    assert out.read_bytes() == data
    size = 38 if command == "hcpe" else 40
    assert (status, err) == (0, [*(f"  {files} skipped: {reason}" for files, reason in skips),
                                 f"7 files read, 0 failed, {7 - len(kept)} skipped, {len(data) // size} rows written"])


BROKEN = {
    "a_refused_move.csa": csa_game(3, "%TORYO", 1000, 1000).replace("+7776FU", "+7775FU"),
    "b_ratings_alone.csa": "'black_rate:a:1000\n'white_rate:b:1000\n",
    "c_low_rated.csa": csa_game(3, "%TORYO", 1000, 1000),
}


@pytest.mark.parametrize("options", [[], ["--min-rating", "3000"], ["--min-rating", "500", "--decisive"]])
def test_a_file_that_does_not_read_fails_whatever_the_filters_say(tmp_path, capsys, options):
    # hcpe reads CSA files its own way; psv takes the general road, whose failures it must tell.
    for name, text in BROKEN.items():
        (tmp_path / name).write_text(text, encoding="utf-8")
    told = {}
    for command in ("hcpe", "psv"):
        status, err = run([command, tmp_path, "-o", tmp_path / f"{command}.rows", *options, "--jobs", 1], capsys)
        # The summary's reason lines are indented: the skip of the low-rated game under a rating filter.
        *failures, summary = [line for line in err if not line.startswith("  ")]
        assert status == 1 and summary.startswith("1 file read, 2 failed")
        told[command] = failures
    assert told["hcpe"] == told["psv"] and len(told["hcpe"]) == 2

"""The package's road from a file to its rows (tavlon.read_record, tavlon.rows) gives what the
command writes; files that hold no record fail; a floodgate game ended at the move limit is kept."""

import codecs
import io
import os
import subprocess
import sys

import pytest
from _tavlon import GameResult, Record

import tavlon
from cli_helpers import FIXTURES, csa_game, environment, fixture_record, library_hcpe, library_psv, record_files, run

FILES = record_files(FIXTURES)


@pytest.mark.parametrize("command", ["hcpe", "psv"])
def test_the_road_gives_the_commands_bytes_on_the_fixtures(tmp_path, capsys, command):
    out = tmp_path / "rows"
    assert run([command, FIXTURES, "-o", out, "--jobs", 1], capsys)[0] == 0
    made = (tavlon.rows.hcpe if command == "hcpe" else tavlon.rows.psv)
    assert out.read_bytes() == b"".join(made(tavlon.read_record(path)) or b"" for path in FILES)


@pytest.mark.parametrize("path", FILES, ids=[path.name for path in FILES])
def test_each_fixture_reads_and_gives_the_rows_of_the_library_one_row_at_a_time(path):
    record = tavlon.read_record(path)
    assert record.to_dict() == fixture_record(path).to_dict()
    for made, skip, array, oracle, dtype in (
            (tavlon.rows.hcpe, tavlon.rows.hcpe_skip, tavlon.rows.hcpe_array, library_hcpe,
             tavlon.dtype.HuffmanCodedPosAndEval),
            (tavlon.rows.psv, tavlon.rows.psv_skip, tavlon.rows.psv_array, library_psv, tavlon.dtype.PackedSfenValue)):
        rows = made(record)
        assert rows == oracle(record)
        assert (skip(record) is None) == (rows is not None)
        if rows is not None:
            table = array(record)
            assert table.dtype == dtype and table.flags.writeable and table.tobytes() == rows
        else:
            assert array(record) is None


def test_read_record_takes_a_format_and_an_encoding(tmp_path):
    game = csa_game(3, "%TORYO").replace("V2.2", "V2.2\nN+高橋")
    path = tmp_path / "game.txt"
    path.write_bytes(game.encode("euc_jp"))
    with pytest.raises(ValueError, match="not a record file"):
        tavlon.read_record(path)
    with pytest.raises(UnicodeDecodeError):
        tavlon.read_record(path, format="csa", encoding="utf-8")
    record = tavlon.read_record(str(path), format="csa", encoding="euc_jp")
    assert record.to_csa() == Record.from_csa_str(game).to_csa() and record.metadata.black_player == "高橋"
    with pytest.raises(ValueError, match="unknown record format 'txt'"):
        tavlon.read_record(path, format="txt")


GAME = csa_game(3, "%TORYO")
KIF = Record.from_csa_str(GAME).to_kif()


def file_with(tmp_path, name, data):
    (tmp_path / name).write_bytes(data)
    return tmp_path / name


def main_line(record):
    return [entry.move.to_usi() for entry in record.moves], record.result


class Pending:
    """A non-blocking stream with nothing to give yet."""

    name = "game.csa"

    def read(self, size):
        return None


# Each source as a test makes it in tmp_path, with read_record's keyword arguments.
READABLE = {
    "a bytes path": (lambda tmp: os.fsencode(file_with(tmp, "game.csa", GAME.encode())), {}),
    "a binary file object named by its path": (lambda tmp: open(file_with(tmp, "game.csa", GAME.encode()), "rb"), {}),
    "a text file object named by its path":
        (lambda tmp: open(file_with(tmp, "game.csa", GAME.encode("cp932")), encoding="cp932"), {}),
    "io.BytesIO, its format named": (lambda tmp: io.BytesIO(GAME.encode()), {"format": "csa"}),
    "io.StringIO, its format named": (lambda tmp: io.StringIO("\ufeff" + GAME), {"format": "csa"}),
    "a bytearray's view": (lambda tmp: io.BytesIO(memoryview(bytearray(GAME.encode()))), {"format": "csa"}),
    "a file object within its limit": (lambda tmp: io.BytesIO(GAME.encode()),
                                       {"format": "csa", "max_size": len(GAME.encode())}),
    "UTF-16 with its mark, a Shift_JIS declaration passed over":
        (lambda tmp: file_with(tmp, "game.kif", "#KIF version=2.0 encoding=Shift_JIS\n".encode("utf-16")
                               + KIF.encode("utf-16-le")), {}),
    "UTF-16 big-endian with its mark": (lambda tmp: io.BytesIO(codecs.BOM_UTF16_BE + KIF.encode("utf-16-be")),
                                        {"format": "kif"}),
}


@pytest.mark.parametrize(("make", "options"), READABLE.values(), ids=READABLE)
def test_read_record_reads_paths_of_either_kind_and_file_objects(tmp_path, make, options):
    source = make(tmp_path)
    try:
        assert main_line(tavlon.read_record(source, **options)) == main_line(Record.from_csa_str(GAME))
    finally:
        if hasattr(source, "close"):
            source.close()


REFUSED = {
    "a file object without a record file's name": (lambda tmp: io.BytesIO(GAME.encode()), {},
                                                    ValueError, "needs format=, one of kif, ki2, csa, jkf"),
    "no path": (lambda tmp: 3, {}, TypeError, "^path must be a path .* or a file object .*, not int$"),
    "a file object that gives nothing yet": (lambda tmp: Pending(), {}, TypeError,
                                             r"^path\.read\(\) gave NoneType, not bytes or str$"),
    "a codec for a text file object": (lambda tmp: io.StringIO(GAME), {"format": "csa", "encoding": "cp932"},
                                       ValueError, "encoding 'cp932' cannot apply to a text file object"),
    "a negative limit": (lambda tmp: file_with(tmp, "game.csa", GAME.encode()), {"max_size": -1},
                         ValueError, "^max_size must be at least 0 bytes, not -1$"),
    "a limit that is no whole number": (lambda tmp: file_with(tmp, "game.csa", GAME.encode()), {"max_size": "1M"},
                                        TypeError, "^max_size must be a whole number of bytes, not str$"),
    "a file object past its limit": (lambda tmp: io.StringIO(GAME), {"format": "csa", "max_size": len(GAME) - 1},
                                     ValueError, f"^larger than the limit of {len(GAME) - 1} bytes$"),
    # The KIF and KI2 readers take a CSA or JKF file's "key:value" lines for headers they do not know.
    "CSA read as KIF": (lambda tmp: file_with(tmp, "game.csa", ("$EVENT:a\n$SITE:b\n" + GAME).encode()),
                        {"format": "kif"}, ValueError, "^holds no game record$"),
    "JKF read as KI2": (lambda tmp: io.BytesIO(Record.from_csa_str(GAME).to_jkf().encode()), {"format": "ki2"},
                        ValueError, "^holds no game record$"),
}


@pytest.mark.parametrize(("make", "options", "error", "message"), REFUSED.values(), ids=REFUSED)
def test_read_record_refuses_bad_arguments_by_name(tmp_path, make, options, error, message):
    with pytest.raises(error, match=message):
        tavlon.read_record(make(tmp_path), **options)


# Each path read by tavlon.read_record in a child process, so that a read that blocks fails the
# test at the timeout instead of hanging it.
READ_EACH = """
import sys, tavlon
for path in sys.argv[2:]:
    try:
        tavlon.read_record(path, max_size=int(sys.argv[1]))
        print("read")
    except ValueError as failure:
        print(failure)
"""


def test_read_record_reads_a_regular_file_within_its_limit_only(tmp_path):
    game = csa_game(3, "%TORYO")
    size = len(game.encode())
    os.mkfifo(tmp_path / "fifo.kif")
    (tmp_path / "zero.kif").symlink_to("/dev/zero")
    (tmp_path / "folder.csa").mkdir()
    (tmp_path / "game.csa").write_bytes(game.encode())
    paths = [tmp_path / name for name in ("fifo.kif", "zero.kif", "folder.csa", "game.csa")]
    for limit, last in ((size, "read"), (size - 1, f"larger than the limit of {size - 1} bytes")):
        done = subprocess.run([sys.executable, "-c", READ_EACH, str(limit), *map(str, paths)], env=environment(),
                              capture_output=True, text=True, timeout=60)
        assert done.stdout.splitlines() == ["not a regular file"] * 3 + [last], done.stderr
    assert tavlon.read_record(tmp_path / "game.csa").to_csa() == Record.from_csa_str(game).to_csa()


@pytest.mark.parametrize(("record", "reason"), [
    (Record.from_csa_str(csa_game(3, "%CHUDAN")),
     ("interrupted or an unknown ending, so no result for the rows", None)),
    (Record.from_csa_str(csa_game(3, "%TORYO", evaluations=False)), (None, "a move without an evaluation")),
    (Record.from_csa_str("V2.2\nP1 *  *  *  *  *  *  *  *  * \nP2 *  *  *  *  * -OU *  *  * \nP+00HI\nP-00AL\n"
                         "+\n+0044HI\n'**評価値=5\n%TSUMI\n"),
     ("a position a row cannot hold", "a position a row cannot hold")),
    (Record.from_csa_str("PI\n+\n%KACHI\n"), ("a game without moves", "a game without moves")),
])
def test_a_skipped_record_tells_why_in_the_summary_s_words(record, reason):
    assert (tavlon.rows.hcpe_skip(record), tavlon.rows.psv_skip(record)) == reason
    assert (tavlon.rows.hcpe(record) is None, tavlon.rows.psv(record) is None) == tuple(r is not None for r in reason)


MAX_MOVES_GAME = csa_game(6, "'summary:max_moves:black draw:white draw")


def test_a_floodgate_game_ended_at_the_move_limit_is_a_draw_in_the_rows(tmp_path, capsys):
    record = Record.from_csa_str(MAX_MOVES_GAME)
    assert record.result == GameResult.DRAW_BY_MAX_PLIES
    assert record.main_terminal.kind == "MAX_MOVES"
    text = record.to_csa()
    assert text.endswith("%MAX_MOVES\n")
    again = Record.from_csa_str(text).main_terminal
    assert (again.kind, again.result) == ("MAX_MOVES", GameResult.DRAW_BY_MAX_PLIES)
    (tmp_path / "limit.csa").write_text(MAX_MOVES_GAME)
    out = tmp_path / "rows.hcpe"
    assert run(["hcpe", tmp_path / "limit.csa", "-o", out], capsys) == (
        0, ["1 file read, 0 failed, 0 skipped, 6 rows written"])
    assert out.read_bytes() == library_hcpe(record)
    assert set(tavlon.rows.hcpe_array(record)["gameResult"].tolist()) == {0}


EMPTY = {
    "empty.csa": b"",
    "empty.kif": b"",
    "empty.ki2": b"",
    "hello.kif": b"hello",
    "script.kif": b"#!/bin/sh\necho hello\n",
    "script.csa": b"#!/bin/sh\n",
    "lines.ki2": b"\n\n\r\n",
    "start.csa": b"PI\n+\n",
    "bom.csa": b"\xef\xbb\xbf",
    "object.jkf": b"{}",
    "floodgate.kif": b"$EVENT:a\n'black_rate:b:1500\nPI\n+\n+7776FU\n%TORYO\n",  # CSA under a KIF name
}
HOLDING = {
    "header.kif": "棋戦：名人戦\n".encode(),
    "comment.csa": b"'*a comment\n",
    "white.csa": b"PI\n-\n",
    "handicap.csa": b"PI82HI22KA\n-\n",
    "terminal.csa": b"%CHUDAN\n",
    "move.ki2": "▲７六歩\n".encode(),
}


def test_a_file_that_holds_no_record_fails_and_one_that_holds_anything_is_read(tmp_path, capsys):
    folder = tmp_path / "in"
    folder.mkdir()
    for name, data in {**EMPTY, **HOLDING}.items():
        (folder / name).write_bytes(data)
    for name in EMPTY:
        with pytest.raises(ValueError, match="^holds no game record$"):
            tavlon.read_record(folder / name)
    for name in HOLDING:
        tavlon.read_record(folder / name)
    expected = [f"{folder / name}: holds no game record" for name in sorted(EMPTY)]
    status, err = run(["convert", folder, "--to", "kif", "-o", tmp_path / "out", "--jobs", 1], capsys)
    assert (status, err) == (1, expected + [f"{len(HOLDING)} files read, {len(EMPTY)} failed, 0 skipped, "
                                            f"{len(HOLDING)} files written"])
    status, err = run(["hcpe", folder, "-o", tmp_path / "rows", "--jobs", 2], capsys)
    # The summary's reason lines are indented: games without an ending give no hcpe rows.
    assert (status, [line for line in err[:-1] if not line.startswith("  ")]) == (1, expected)


def test_a_decoding_failure_suggests_the_encoding_option(tmp_path, capsys):
    path = tmp_path / "game.csa"
    path.write_bytes(csa_game(3, "%TORYO").replace("V2.2", "'髙橋\nV2.2").encode("cp932"))
    status, err = run(["hcpe", path, "-o", tmp_path / "rows", "--encoding", "ascii"], capsys)
    assert status == 1
    assert err[0].startswith(f"{path}: cannot be decoded ('ascii' codec can't decode byte 0x")
    assert err[0].endswith("; name its encoding with --encoding")
    assert run(["hcpe", path, "-o", tmp_path / "rows", "--encoding", "cp932"], capsys)[0] == 0


@pytest.mark.parametrize(("text", "found"), [
    ("'black_rate:a+b:3000\n'white_rate:c:d:2500.5\n", {"black": 3000.0, "white": 2500.5}),
    ("'black_rate:a:3000\r\n'white_rate:c:2500\r\n", {"black": 3000.0, "white": 2500.0}),
    # The first line of a side that reads as a number.
    ("'black_rate:a:x\n'black_rate:a:1\n'black_rate:a:2", {"black": 1.0}),
    # Only at a line's start, with a name before the rating.
    ("x'black_rate:a:1\n 'white_rate:a:2\n'black_rate:3\n", {}),
    ("'black_rate::7\n'white_rate:a:\n", {"black": 7.0}),
    ("", {}),
])
def test_ratings(text, found):
    assert tavlon.rows.ratings(text) == found


@pytest.mark.parametrize(("options", "kept"), [
    ({}, True),
    ({"min_moves": 4}, False),
    ({"min_moves": 3, "decisive": True}, True),
    ({"min_rating": 2000}, True),
    ({"min_rating": 2000.5}, False),
])
def test_keeps(options, kept):
    text = csa_game(3, "%TORYO", 2100, 2000)
    assert tavlon.rows.keeps(Record.from_csa_str(text), text, **options) == kept
    if "min_rating" not in options:
        # Only the rating filter reads the text.
        assert tavlon.rows.keeps(Record.from_csa_str(text), None, **options) == kept
    draw = csa_game(3, "%SENNICHITE", 2100, 2000)
    assert not tavlon.rows.keeps(Record.from_csa_str(draw), draw, decisive=True)


@pytest.mark.parametrize(("text", "min_rating", "error", "message"), [
    (None, 2000, TypeError, "^min_rating needs the record's text, .*: text must be a str, not NoneType$"),
    (b"'black_rate:a:3000\n", 2000, TypeError, "text must be a str, not bytes$"),
    ("", float("nan"), ValueError, "^min_rating must be a finite number of at least 0, not nan$"),
    ("", float("inf"), ValueError, "^min_rating must be a finite number of at least 0, not inf$"),
    ("", -5, ValueError, "^min_rating must be a finite number of at least 0, not -5$"),
    ("", "2000", TypeError, "^min_rating must be a number, not str$"),
])
def test_the_rating_filter_refuses_bad_arguments_whatever_the_record(text, min_rating, error, message):
    short = Record.from_csa_str(csa_game(3, "%TORYO", 2100, 2000))
    with pytest.raises(error, match=message):
        tavlon.rows.keeps(short, text, min_moves=4, min_rating=min_rating)
    with pytest.raises(error, match=message):
        tavlon.rows.rated(text, min_rating)

"""Record members that read and write CSA and JKF texts and files."""

import json
import pathlib

import jsonschema
import pytest

import _tavlon as t

DATA = pathlib.Path(__file__).parent / "data"
FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "data" / "records"
SCHEMA = json.loads((DATA / "jkf_schema.json").read_text(encoding="utf-8"))

GAME_CSA = "V2.2\nN+先手\nN-後手\nPI\n+\n+7776FU\nT3\n'*悪手\n-3334FU\nT5\n%TORYO\n"


def test_string_members_read_what_they_write():
    record = t.Record.from_csa_str(GAME_CSA)
    assert record.to_csa() == GAME_CSA
    again = t.Record.from_jkf_str(record.to_jkf())
    assert again.to_jkf() == record.to_jkf()
    assert again is not record
    assert t.Record.from_csa_str(again.to_csa()).to_csa() == GAME_CSA


@pytest.mark.parametrize(
    ("reader", "text", "message"),
    [
        ("from_csa_str", "+\n+7776FU\n-3334\n", "invalid CSA move line: -3334"),
        # A move line of the side not to move is a corrupted file, reported with its index.
        ("from_csa_str", "+\n+7776FU\n+2726FU\n", "illegal move at index 1"),
        ("from_csa_str", "PI82HI22\n", "invalid CSA board line: PI82HI22"),
        ("from_jkf_str", "[]", "invalid JKF structure: JKF root must be an object"),
        ("from_jkf_str", '{"initial":{"preset":"7"}}', "unsupported JKF preset: 7"),
        ("from_jkf_str", '{"moves":[{},{"move":{"same":true}}]}', "invalid move: same move without previous square"),
        ("from_jkf_str", '{"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":5}}}]}', "illegal move at index 1"),
        (
            "from_jkf_str",
            '{"moves":[{},\n {"time":{"now":x}}]}',
            "json serialization failed: syntax error while parsing value - invalid literal; last read: "
            "'\"now\":x' at line 2 column 17",
        ),
    ],
)
def test_reader_failures_are_value_errors_with_the_readers_message(reader, text, message):
    with pytest.raises(ValueError) as raised:
        getattr(t.Record, reader)(text)
    assert str(raised.value) == message


@pytest.mark.parametrize("kind", ["forks", "header"])
def test_deep_nesting_is_a_clean_error(kind):
    depth = 100_000
    if kind == "forks":
        move = '{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}},"forks":[['
        text = '{"moves":[{},' + move * depth + "]]}" * depth + "]}"
    else:
        text = '{"header":{"x":' + "[" * depth + "]" * depth + '},"moves":[{}]}'
    with pytest.raises(ValueError, match="nesting deeper than 1000 levels"):
        t.Record.from_jkf_str(text)


def record_with_header(header):
    return t.Record.from_jkf_str(json.dumps({"header": header, "moves": [{}]}))


@pytest.mark.parametrize(
    ("header", "attribute", "message"),
    [
        ({"棋戦": "x\n+2726FU"}, None, "invalid CSA line: $EVENT value holds a line break"),
        ({"先手": "x\r"}, None, "invalid CSA line: N+ value holds a line break"),
        ({"持将棋": "\n"}, None, "invalid CSA line: $JISHOGI value holds a line break"),
        ({}, ("K", "a\n%TORYO"), "invalid CSA line: $K value holds a line break"),
        ({}, ("a:b", "c"), "invalid CSA line: custom key a:b holds a colon"),
    ],
)
def test_values_that_would_add_lines_are_refused_and_nothing_is_written(tmp_path, header, attribute, message):
    record = record_with_header(header)
    if attribute:
        record.set_metadata_attribute(*attribute)
    path = tmp_path / "game.csa"
    with pytest.raises(ValueError) as raised:
        record.write_csa(path)
    assert str(raised.value) == message
    assert not path.exists()


def test_file_members_use_each_formats_default_encoding(tmp_path):
    record = t.Record.from_csa_str(GAME_CSA)
    record.write_csa(tmp_path / "game.csa")
    record.write_jkf(tmp_path / "game.jkf")
    assert (tmp_path / "game.csa").read_bytes() == GAME_CSA.encode("shift_jis")
    assert (tmp_path / "game.jkf").read_bytes() == record.to_jkf().encode("utf-8")
    assert t.Record.from_csa_file(tmp_path / "game.csa").to_csa() == GAME_CSA
    assert t.Record.from_jkf_file(str(tmp_path / "game.jkf")).to_csa() == GAME_CSA


@pytest.mark.parametrize(
    "call",
    [
        lambda r, p: r.write_csa(p, "utf-8"),
        lambda r, p: r.write_csa(p, encoding="utf-8"),
    ],
)
def test_an_explicit_encoding_wins_by_position_or_keyword(tmp_path, call):
    record = t.Record.from_csa_str(GAME_CSA)
    path = tmp_path / "game.csa"
    call(record, path)
    assert path.read_bytes() == GAME_CSA.encode("utf-8")
    assert t.Record.from_csa_file(path, "utf-8").to_csa() == GAME_CSA
    assert t.Record.from_csa_file(path, encoding="utf-8").to_csa() == GAME_CSA
    with pytest.raises(UnicodeDecodeError):
        t.Record.from_csa_file(path, encoding=None)


def test_host_errors_pass_unchanged(tmp_path):
    with pytest.raises(FileNotFoundError):
        t.Record.from_jkf_file(tmp_path / "missing.jkf")
    with pytest.raises(TypeError):
        t.Record.from_csa_file(b"game.csa")
    with pytest.raises(TypeError, match="argument 'encoding'"):
        t.Record.from_csa_file(tmp_path / "game.csa", encoding=5)
    with pytest.raises(TypeError, match="argument 'text'"):
        t.Record.from_csa_str(b"+\n")


@pytest.mark.parametrize(
    ("encoding", "error"),
    [(None, UnicodeEncodeError), ("no-such-codec", LookupError)],
)
def test_a_failed_write_keeps_the_old_file(tmp_path, encoding, error):
    path = tmp_path / "game.csa"
    path.write_bytes(b"old bytes")
    record = record_with_header({"棋戦": "\N{GRINNING FACE}"})
    with pytest.raises(error):
        record.write_csa(path, encoding=encoding)
    assert path.read_bytes() == b"old bytes"


def test_cp932_files_read_with_their_codec():
    path = DATA / "cp932_players.csa"
    with pytest.raises(UnicodeDecodeError):
        t.Record.from_csa_file(path)
    record = t.Record.from_csa_file(path, encoding="cp932")
    assert record.to_csa().startswith("V2.2\nN+①髙橋\nN-吉田\n")


@pytest.mark.parametrize(
    ("path", "expected"),
    [
        ("game.KIFU", "utf-8"),
        ("a.b.kifu", "utf-8"),
        ("dir/Game.Kifu", "utf-8"),
        ("dir/game.kifu/", "utf-8"),
        ("game.kif", "shift_jis"),
        ("game.kifu.bak", "shift_jis"),
        ("kifu", "shift_jis"),
        (".kifu", "shift_jis"),
        ("dir.kifu/game", "shift_jis"),
        ("game.kifu/..", "shift_jis"),
        ("", "shift_jis"),
        (pathlib.Path("x/game.kifu"), "utf-8"),
    ],
)
def test_kif_default_encoding_follows_the_file_names_extension(hooks, path, expected):
    assert hooks.default_kif_encoding(path) == expected


def fixture_records():
    records = []
    for path in sorted(FIXTURES.rglob("*.json")):
        records.append(pytest.param(t.Record.from_jkf_file(path), id=str(path.relative_to(FIXTURES))))
    for path in sorted(FIXTURES.rglob("*.csa")):
        records.append(pytest.param(t.Record.from_csa_file(path, encoding="utf-8"), id=str(path.relative_to(FIXTURES))))
    return records


@pytest.mark.parametrize("record", fixture_records())
def test_written_jkf_validates_against_the_formats_schema(record):
    jsonschema.validate(json.loads(record.to_jkf()), SCHEMA, cls=jsonschema.Draft202012Validator)


SCHEMA_SPECIALS = SCHEMA["$defs"]["entry"]["properties"]["special"]["enum"]


@pytest.mark.parametrize("special", SCHEMA_SPECIALS)
def test_every_special_of_the_schema_reads_and_writes_back_valid(special):
    text = json.dumps(
        {
            "header": {"最大手数": "256"},
            "initial": {"preset": "7_L"},
            "moves": [{}, {"special": special, "time": {"now": {"m": 0, "s": 3}, "total": {"m": 0, "s": 3}}}],
        }
    )
    record = t.Record.from_jkf_str(text)
    written = json.loads(record.to_jkf())
    jsonschema.validate(written, SCHEMA, cls=jsonschema.Draft202012Validator)
    assert written["initial"] == {"preset": "7_L"}
    assert written["header"] == {"最大手数": "256"}
    assert written["moves"][1]["time"] == {"now": {"m": 0, "s": 3}, "total": {"m": 0, "s": 3}}


def jkf_move(x_from, y_from, x_to, y_to, piece, **more):
    origin = {"x": x_from, "y": y_from} if x_from else None
    return {"color": more.pop("color", 0), "from": origin, "to": {"x": x_to, "y": y_to}, "piece": piece,
            "same": None, "promote": None, "capture": None, "relative": None, **more}


def jkf_entry(move=None, special=None):
    return {"move": move, "special": special, "comments": None, "forks": None, "time": None}


# A game as a title-match site writes it: every member it leaves empty is null, a drop's origin too.
NULL_MEMBERS_JKF = {
    "header": {"先手": "a", "後手": "b"},
    "initial": None,
    "moves": [
        jkf_entry(),
        jkf_entry(jkf_move(7, 7, 7, 6, "FU")),
        jkf_entry(jkf_move(3, 3, 3, 4, "FU", color=1)),
        jkf_entry(jkf_move(8, 8, 2, 2, "KA", promote=True, capture="KA")),
        jkf_entry(jkf_move(3, 1, 2, 2, "GI", color=1, capture="UM", same=True)),
        jkf_entry(jkf_move(None, None, 4, 5, "KA", relative="H")),
        jkf_entry(special="TORYO"),
    ],
}


def test_jkf_null_members_read_as_absent():
    record = t.Record.from_jkf_str(json.dumps(NULL_MEMBERS_JKF, ensure_ascii=False))
    assert [entry.move.to_usi() for entry in record.moves] == ["7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"]
    assert record.main_terminal.kind == "RESIGN"
    assert record.moves[0].comment is None and record.moves[0].time_ms is None


def test_jkf_capture_names_the_piece_as_it_stood_and_reads_either_way():
    record = t.Record.from_jkf_str(json.dumps(NULL_MEMBERS_JKF, ensure_ascii=False))
    written = json.loads(record.to_jkf())
    assert [entry["move"].get("capture") for entry in written["moves"][1:6]] == [None, None, "KA", "UM", None]
    # The unpromoted name that older writers gave reads as the same move.
    written["moves"][4]["move"]["capture"] = "KA"
    assert t.Record.from_jkf_str(json.dumps(written)).to_jkf() == record.to_jkf()


def written_terminal(text, fmt):
    return text.splitlines()[-1] if fmt == "csa" else json.loads(text)["moves"][-1]["special"]


# An UNKNOWN name is written only where it reads back as that name (after one leading "%" in CSA,
# upper-cased in JKF) with its result; otherwise the terminal is named as any other with its result.
# JKF reads a name it does not know as a game without a result: an interrupted game is CHUDAN there.
@pytest.mark.parametrize(("fmt", "name", "result", "side", "written", "kind", "name_back"), [
    ("csa", "-ILLEGAL_ACTION", "BLACK_WIN_BY_ILLEGAL_MOVE", "w", "%ILLEGAL_MOVE", "WIN_BY_ILLEGAL_MOVE", None),
    ("csa", "+ILLEGAL_ACTION", "WHITE_WIN_BY_ILLEGAL_MOVE", "b", "%ILLEGAL_MOVE", "WIN_BY_ILLEGAL_MOVE", None),
    ("csa", "+ILLEGAL_ACTION", "WHITE_WIN_BY_ILLEGAL_MOVE", "w", "%+ILLEGAL_ACTION", "LOSE_BY_ILLEGAL_MOVE", None),
    ("csa", "TORYO", "PAUSED", "b", "%CHUDAN", "INTERRUPT", None),
    ("csa", "%TORYO", "PAUSED", "b", "%CHUDAN", "INTERRUPT", None),
    ("csa", "%%mine", "PAUSED", "b", "%CHUDAN", "INTERRUPT", None),
    ("csa", "%mine", "PAUSED", "b", "%mine", "UNKNOWN", "mine"),
    ("csa", "toryo", "PAUSED", "w", "%toryo", "UNKNOWN", "toryo"),
    ("jkf", "+illegal_action", "WHITE_WIN_BY_ILLEGAL_MOVE", "b", "ILLEGAL_MOVE", "WIN_BY_ILLEGAL_MOVE", None),
    ("jkf", "-ILLEGAL_ACTION", "BLACK_WIN_BY_ILLEGAL_MOVE", "w", "ILLEGAL_MOVE", "WIN_BY_ILLEGAL_MOVE", None),
    ("jkf", "toryo", "PAUSED", "b", "CHUDAN", "INTERRUPT", None),
    ("jkf", "mine", "INVALID", "w", "MINE", "UNKNOWN", "MINE"),
    ("jkf", "mine", "PAUSED", "w", "CHUDAN", "INTERRUPT", None),
])
def test_unknown_names_are_written_only_where_they_read_back_as_themselves(fmt, name, result, side, written, kind,
                                                                           name_back):
    start = f"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL {side} - 1"
    terminal = t.SpecialMoveEntry("UNKNOWN", result, unknown_name=name)
    text = getattr(t.Record(start, [], None, terminal), f"to_{fmt}")()
    assert written_terminal(text, fmt) == written
    back = getattr(t.Record, f"from_{fmt}_str")(text)
    assert (back.main_terminal.kind, back.main_terminal.unknown_name) == (kind, name_back)
    assert back.result.name == result
    assert getattr(back, f"to_{fmt}")() == text

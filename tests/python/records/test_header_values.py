"""Header values of the time controls and the maximum number of moves, as KIF, KI2, CSA and JKF
write them: a value is written as it was read wherever the format reads that text as the field's
value, and a text no field reads is kept under its key and reaches every format."""

import json
import pathlib

import pytest

from _tavlon import Record, TimeControl

from record_helpers import HEADER_FIELD_OF_KEY, field_value

TEXT_FORMATS = ["kif", "ki2", "csa", "jkf"]

# The key each format writes a field's kept text under, when the text is not under its own key.
FIELD_KEYS = {
    "time_control": {"kif": "持ち時間", "ki2": "持ち時間", "jkf": "持ち時間", "csa": "TIME_LIMIT"},
    "black_time_control": {"kif": "先手持ち時間", "ki2": "先手持ち時間", "jkf": "先手持ち時間", "csa": "TIME+"},
    "white_time_control": {"kif": "後手持ち時間", "ki2": "後手持ち時間", "jkf": "後手持ち時間", "csa": "TIME-"},
    "max_moves": {"kif": "最大手数", "ki2": "最大手数", "jkf": "最大手数", "csa": "MAX_MOVES"},
}

MOVES = {
    "kif": "手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n",
    "ki2": "手合割：平手\n\n▲７六歩\n",
    "csa": "PI\n+\n+7776FU\n",
}


def text_with(name, key, value):
    """A one-move game of the format whose header holds the value under the key (any JSON value in
    JKF)."""
    if name == "jkf":
        return json.dumps({"header": {key: value}, "moves": [{}]}, ensure_ascii=False)
    if name == "csa":
        return f"V2.2\n${key}:{value}\n" + MOVES["csa"]
    return f"{key}：{value}\n" + MOVES[name]


def header_lines(name, text):
    """The (key, value) pairs of a text's header as its lines hold them: KIF and KI2 "key：value"
    lines before the moves, CSA dollar lines and player names, the JKF header object."""
    if name == "jkf":
        return [(key, value if isinstance(value, str) else json.dumps(value))
                for key, value in json.loads(text).get("header", {}).items()]
    pairs = []
    for line in text.splitlines():
        if name == "csa":
            if line.startswith("$"):
                key, _, value = line[1:].partition(":")
                pairs.append((key, value))
            elif line.startswith(("N+", "N-")):
                pairs.append((line[:2], line[2:]))
            continue
        stripped = line.strip()
        if (stripped.startswith(("手数----", "▲", "△", "まで")) or stripped[:1].isdigit()
                or stripped.startswith("手数＝")):
            break
        if stripped.startswith(("*", "|", "+", "先手の持駒", "後手の持駒", "下手の持駒", "上手の持駒")):
            continue
        separator = "：" if "：" in stripped else ":"
        if separator in stripped:
            key, _, value = stripped.partition(separator)
            pairs.append((key.strip(), value.strip()))
    return pairs


def write(record, name):
    return getattr(record, f"to_{name}")()


def read(text, name):
    return getattr(Record, f"from_{name}_str")(text)


# Rows: the format read, the key and the value as written there, the field's value read (a clock
# as a triple), and the line each format writes, (key, value), where it differs from the text read.
# Unreadable texts (full-width digits, the hh:mm form in KIF, words), texts read in part, texts
# read in another spelling than the writer's, and texts the writer writes itself.
CASES = [
    ("kif", "持ち時間", "各８時間", None, {"csa": ("TIME_LIMIT", "各８時間")}),
    ("kif", "持ち時間", "各６時間（チェスクロック使用）", None, {"csa": ("TIME_LIMIT", "各６時間（チェスクロック使用）")}),
    ("kif", "持ち時間", "00:30+00", None, {"csa": ("TIME_LIMIT", "00:30+00")}),
    ("kif", "最大手数", "256手", None, {"csa": ("MAX_MOVES", "256手")}),
    ("kif", "先手持ち時間", "1:00", None, {"csa": ("TIME+", "1:00")}),
    ("kif", "後手持ち時間", "", None, {"csa": ("TIME-", "")}),
    ("kif", "持ち時間", "60分 切れたら1分将棋", (3600, 0, 0), {"csa": ("TIME_LIMIT", "01:00+0")}),
    ("kif", "持ち時間", "5分+5秒追加", (300, 5, 0), {"csa": ("TIME_LIMIT", "00:05+5")}),
    ("kif", "持ち時間", "15分＋30秒＋（考慮時間10分）", (900, 30, 0), {"csa": ("TIME_LIMIT", "00:15+30")}),
    ("kif", "持ち時間", "6時間", (21600, 0, 0), {"csa": ("TIME_LIMIT", "06:00+0")}),
    ("kif", "持ち時間", "10分+30秒", (600, 30, 0), {"csa": ("TIME_LIMIT", "00:10+30")}),
    ("kif", "持ち時間", "30+0+5", (30, 0, 5), {"csa": ("TIME", "30+0+5")}),
    ("kif", "持ち時間", "1時間30分秒読み30秒", (5400, 30, 0), {"csa": ("TIME_LIMIT", "01:30+30")}),
    ("kif", "最大手数", "+256", 256, {"csa": ("MAX_MOVES", "+256")}),
    ("kif", "最大手数", "256", 256, {"csa": ("MAX_MOVES", "256")}),
    ("ki2", "持ち時間", "各８時間", None, {"csa": ("TIME_LIMIT", "各８時間")}),
    ("ki2", "持ち時間", "6時間", (21600, 0, 0), {"csa": ("TIME_LIMIT", "06:00+0")}),
    ("csa", "TIME_LIMIT", "00:25+00", (1500, 0, 0), {"kif": ("持ち時間", "25分"), "jkf": ("持ち時間", "25分")}),
    ("csa", "TIME_LIMIT", "6時間", None, {"kif": ("持ち時間", "6時間"), "jkf": ("持ち時間", "6時間")}),
    ("csa", "TIME", "600+30+0", (600, 30, 0), {"kif": ("持ち時間", "600+30+0"), "jkf": ("持ち時間", "600+30+0")}),
    ("csa", "TIME", "各８時間", None, {"kif": ("持ち時間", "各８時間"), "jkf": ("持ち時間", "各８時間")}),
    ("csa", "TIME_LIMIT", "01:30+10", (5400, 10, 0), {"kif": ("持ち時間", "1時間30分秒読み10秒"),
                                                      "jkf": ("持ち時間", "1時間30分秒読み10秒")}),
    ("csa", "TIME+", "1:00", None, {"kif": ("先手持ち時間", "1:00"), "jkf": ("先手持ち時間", "1:00")}),
    ("csa", "TIME-", "00:10+30", (600, 30, 0), {"kif": ("後手持ち時間", "600+30+0"), "jkf": ("後手持ち時間", "600+30+0")}),
    ("csa", "MAX_MOVES", "256手", None, {"kif": ("最大手数", "256手"), "jkf": ("最大手数", "256手")}),
    ("jkf", "持ち時間", "00:25+00", None, {"csa": ("TIME_LIMIT", "00:25+00")}),
    ("jkf", "持ち時間", "60分 切れたら1分将棋", (3600, 0, 0), {"csa": ("TIME_LIMIT", "01:00+0")}),
    ("jkf", "持ち時間", 600, None, {"csa": ("TIME_LIMIT", "600"), "jkf": ("持ち時間", "600"), "kif": ("持ち時間", "600")}),
    ("jkf", "最大手数", 256, 256, {"csa": ("MAX_MOVES", "256"), "jkf": ("最大手数", "256"), "kif": ("最大手数", "256")}),
    ("jkf", "最大手数", 1.5, None, {"csa": ("MAX_MOVES", "1.5"), "jkf": ("最大手数", "1.5"), "kif": ("最大手数", "1.5")}),
    ("jkf", "最大手数", "abc", None, {"csa": ("MAX_MOVES", "abc")}),
    ("jkf", "先手持ち時間", True, None, {"csa": ("TIME+", "true"), "jkf": ("先手持ち時間", "true"),
                                          "kif": ("先手持ち時間", "true")}),
]


def case_id(case):
    return f"{case[0]}-{case[1]}-{case[2]}"


@pytest.mark.parametrize("source, key, value, read_value, lines", CASES, ids=[case_id(c) for c in CASES])
def test_header_value_is_written_as_read_where_it_reads_as_its_field(source, key, value, read_value, lines):
    record = read(text_with(source, key, value), source)
    field = HEADER_FIELD_OF_KEY[key]
    assert field_value(getattr(record.metadata, field)) == read_value
    as_text = value if isinstance(value, str) else json.dumps(value)
    for name in TEXT_FORMATS:
        text = write(record, name)
        own_key = key if name == source or {name, source} == {"kif", "ki2"} else FIELD_KEYS[field][name]
        expected = lines.get(name, lines.get("kif") if name == "ki2" else None) or (own_key, as_text)
        assert [pair for pair in header_lines(name, text) if HEADER_FIELD_OF_KEY.get(pair[0]) == field] == [expected], name
        back = read(text, name)
        assert write(back, name) == text, name
        if read_value is not None:
            assert field_value(getattr(back.metadata, field)) == read_value, name
    # The text as read survives the dict form.
    again = Record.from_dict(record.to_dict())
    assert [write(again, name) for name in TEXT_FORMATS] == [write(record, name) for name in TEXT_FORMATS]


@pytest.mark.parametrize("name", TEXT_FORMATS)
def test_an_edited_field_is_written_as_its_own_text(name):
    """Once the field no longer holds what its text reads as, the field's own text is written."""
    key = FIELD_KEYS["time_control"][name]
    record = read(text_with(name, key, "60分 切れたら1分将棋" if name != "csa" else "01:00+00"), name)
    record.update_metadata({"time_control": TimeControl(600, 30, 0)})
    own = {"kif": ("持ち時間", "10分秒読み30秒"), "ki2": ("持ち時間", "10分秒読み30秒"),
           "jkf": ("持ち時間", "10分秒読み30秒"), "csa": ("TIME_LIMIT", "00:10+30")}
    for target in TEXT_FORMATS:
        text = write(record, target)
        assert [pair for pair in header_lines(target, text) if HEADER_FIELD_OF_KEY.get(pair[0])] == [own[target]], target
    # Put back, the value is written as it was read again.
    record.update_metadata({"time_control": TimeControl(3600, 0, 0)})
    assert header_lines(name, write(record, name))[0] == (key, "60分 切れたら1分将棋" if name != "csa" else "01:00+00")


def test_a_time_limit_in_words_keeps_its_line():
    body = "手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n"
    record = Record.from_kif_str("持ち時間：各８時間\n" + body)
    assert record.metadata.time_control is None and "持ち時間：各８時間" in record.to_kif()
    record = Record.from_kif_str("持ち時間：60分 切れたら1分将棋\n" + body)
    assert [line for line in record.to_kif().splitlines() if "持ち時間" in line] == ["持ち時間：60分 切れたら1分将棋"]
    assert record.metadata.time_control.base_seconds == 3600


# Real files: every header value comes back as written in its own format, and a value the reader
# keeps as an attribute reaches every other format.

DATA = pathlib.Path(__file__).resolve().parents[2] / "data" / "records"
# Windows tools write Shift_JIS with the vendor's extra characters.
FILE_FORMATS = {".kif": ("kif", "cp932"), ".kifu": ("kif", "utf-8"), ".ki2": ("ki2", "cp932"),
                ".ki2u": ("ki2", "utf-8"), ".csa": ("csa", "utf-8"), ".json": ("jkf", "utf-8")}
# Keys a format's reader takes as another spelling of the key its writer writes.
SPELLINGS = {"下手": "先手", "上手": "後手", "開始日": "開始日時", "終了日": "終了日時"}
# 手合割 follows the start position, which a diagram may give instead.
NOT_ATTRIBUTES = {"手合割"}


def fixture_paths():
    return sorted(path for path in DATA.rglob("*") if path.suffix in FILE_FORMATS)


@pytest.mark.parametrize("path", fixture_paths(), ids=lambda path: str(path.relative_to(DATA)))
def test_real_header_values_come_back_as_written(path):
    name, encoding = FILE_FORMATS[path.suffix]
    text = path.read_text(encoding=encoding)
    record = read(text, name)
    written = header_lines(name, write(record, name))
    for key, value in header_lines(name, text):
        if key in NOT_ATTRIBUTES:
            continue
        key = SPELLINGS.get(key, key) if name != "csa" else key
        value = value if name == "jkf" else value.strip()
        assert (key, value) in written, (key, value)
    for key, value in record.metadata.attributes.items():
        field = HEADER_FIELD_OF_KEY.get(key)
        # A text read in part is written by its field's value where a format does not read it.
        if key in NOT_ATTRIBUTES or (field is not None and getattr(record.metadata, field) is not None):
            continue
        for other in TEXT_FORMATS:
            target_key = key if field is None or other == name or {other, name} == {"kif", "ki2"} \
                else FIELD_KEYS[field][other]
            assert (target_key, value) in header_lines(other, write(record, other)), (other, key, value)

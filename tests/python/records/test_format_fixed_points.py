"""Random records of every shape through KIF, KI2, CSA, JKF, the dict form and USI: what a format
holds comes back, the main line stays the main line, no conversion changes who won, and the text
written from what was read is the text read."""

import pathlib
import random
import re

import pytest

from _tavlon import EngineInfo, MoveEntry, Record, RecordMetadata, SpecialMoveEntry, TimeControl

from record_helpers import HEADER_FIELD_OF_KEY, RESULTS, START, field_value, node_ids, random_line

FORMATS = ["kif", "ki2", "csa", "jkf", "dict", "usi"]
TREE_FORMATS = {"kif", "ki2", "jkf"}

STARTS = [
    START,
    # Three or more like pieces reaching one square from each side: golds, silvers, tokins,
    # dragons, for both colours.
    "4k4/9/9/9/3G1G3/4GG3/9/9/4K4 b - 1",
    "3gkg3/9/2s1s1s2/9/9/9/2S1S1S2/9/3GKG3 b - 1",
    "4k4/9/3+P+P+P3/9/3+P1+P3/9/3+P+P+P3/9/4K4 b - 1",
    "4K4/9/3+p+p+p3/9/3+p1+p3/9/3+p+p+p3/9/4k4 w - 1",
    "k8/9/9/3+R1+R3/9/3+B1+B3/9/9/K8 b - 1",
    # A game from its middle, a handicap, and an empty board with pieces in hand.
    "ln1g3nl/1r2kgs2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G4R1/LN2KGSNL w Bbs 1",
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "9/9/9/9/9/9/9/9/9 b 2G 1",
    # The standard start and a handicap at move numbers no format but USI and the dict form keeps.
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2",
    "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 57",
    # Nothing on the board or in either hand.
    "9/9/9/9/9/9/9/9/9 b - 1",
    "9/9/9/9/9/9/9/9/9 w - 1",
]

KINDS = ["INTERRUPT", "RESIGN", "MAX_MOVES", "IMPASSE", "DRAW", "REPETITION_DRAW", "MATE", "NO_MATE", "TIMEOUT",
         "WIN_BY_ILLEGAL_MOVE", "LOSE_BY_ILLEGAL_MOVE", "WIN_BY_DECLARATION", "WIN_BY_DEFAULT", "LOSE_BY_DEFAULT",
         "TRY", "UNKNOWN"]

# Names of every shape: one that reads back, empty and blank ones, ones with spaces, line breaks
# and commas, ones that read as a move, another ending, a time line or a comment.
UNKNOWN_NAMES = ["封じ手", "", "  ", "a b", " a", "a ", "a\nb", "a\rb", "７六歩(77)", "同　歩", "投了", "中断x",
                 "先手の勝ち", "消費時間", "x(1)", "*x", "a,b", "toryo", "Resign", "%X", "CHUDAN", "まで"]

COMMENTS = [None, None, "好手", "line\nnext", "a\rb", "a\r\nb", "*starred", "* * x", "'quoted", "  padded  ",
            "\n\nblank lines\n\n", "**評価値=5", "* 30 lines", "変化：1手", "まで3手で中断", "&amp"]

TIME_CONTROLS = [None, TimeControl(30, 0, 5), TimeControl(90, 30, 0), TimeControl(45, 0, 0), TimeControl(0, 0, 0),
                 TimeControl(3599, 0, 0), TimeControl(3600, 60, 0), TimeControl(3661, 10, 0), TimeControl(0, 30, 0),
                 TimeControl(0, 0, 10), TimeControl(600, 30, 0), TimeControl(5400, 60, 10)]


# Header texts under the keys of the time controls and the maximum number of moves in every format:
# unreadable ones (full-width digits, words, forms of other formats), ones read in part or in
# another spelling than the writers', and the writers' own.
HEADER_TEXTS = ["各８時間", "６時間", "各６時間（チェスクロック使用）", "00:30+00", "15分＋30秒＋（考慮時間10分）",
                "60分 切れたら1分将棋", "5分+5秒追加", "6時間", "10分+30秒", "30+0+5", "00:25+00", "1:00", "256手",
                "+256", "256", "1時間30分秒読み30秒", "", " 10分 ", "600+30+0", "0分30秒", "00:10+30"]


def write(record, name):
    if name == "dict":
        return record.to_dict()
    if name == "usi":
        return record.to_usi_position(include_special_tokens=True)
    return getattr(record, f"to_{name}")()


def read(text, name):
    if name == "dict":
        return Record.from_dict(text)
    if name == "usi":
        return Record.from_usi_position(text, allow_special_tokens=True)
    return getattr(Record, f"from_{name}_str")(text)


def entry(rng, usi):
    info = EngineInfo(eval=rng.randint(-9999, 9999)) if rng.random() < 0.3 else None
    return MoveEntry(usi, time_ms=rng.choice([None, rng.randint(0, 5000), rng.randint(0, 10**7)]),
                     comment=rng.choice(COMMENTS), engine_info=info)


def terminal(rng):
    kind = rng.choice(KINDS)
    return SpecialMoveEntry(kind, rng.choice(RESULTS), unknown_name=rng.choice(UNKNOWN_NAMES) if kind == "UNKNOWN" else None,
                            comment=rng.choice(COMMENTS), time_ms=rng.choice([None, rng.randint(0, 10**6)]))


def random_record(rng):
    """A random game from one of the starts, with nested variations, terminals on the main line and
    on variations (beside other variations too), annotations of every shape and time controls."""
    start = rng.choice(STARTS)
    metadata = RecordMetadata(event="Cup", black_player="先手", time_control=rng.choice(TIME_CONTROLS),
                              black_time_control=rng.choice(TIME_CONTROLS), white_time_control=rng.choice(TIME_CONTROLS),
                              max_moves=rng.choice([None, 256, 0]),
                              attributes={rng.choice(list(HEADER_FIELD_OF_KEY)): rng.choice(HEADER_TEXTS)
                                          for _ in range(rng.randint(0, 3))})
    line = random_line(rng, rng.randint(0, 30), start)
    record = Record(start, [entry(rng, usi) for usi in line], metadata, terminal(rng) if rng.random() < 0.8 else None,
                    rng.choice(COMMENTS))
    editor = record.into_editor()
    for _ in range(rng.randint(0, 5)):
        current = editor.record()
        editor.go_to(rng.choice([node for node in node_ids(current) if current.node_terminal(node) is None]))
        for usi in random_line(rng, rng.randint(0, 4), editor.position_sfen):
            editor.append_move(entry(rng, usi))
        if rng.random() < 0.6:
            editor.append_special(terminal(rng))
    return editor.into_record()


def comment_kept(comment, name):
    """A comment as a format gives it back: its lines (CR, LF and CRLF all break) trimmed, blank ones
    left out, and in KIF and KI2 without their leading marks; the dict form keeps it as it is."""
    if comment is None or name == "dict":
        return comment
    lines = []
    for line in re.split(r"\r\n|\r|\n", comment):
        line = line.strip()
        while name in ("kif", "ki2") and line[:1] in ("*", "'"):
            line = line[1:].strip()
        if line:
            lines.append(line)
    return "\n".join(lines) or None


def time_kept(time_ms, name, is_move):
    """A time as a format gives it back: whole seconds, a move without one as 0 where every move has
    a time column; none in KI2 and USI."""
    if name in ("ki2", "usi"):
        return None
    if name == "dict":
        return time_ms
    if time_ms is None:
        return 0 if is_move or name == "kif" else None
    return time_ms // 1000 * 1000


def move_kept(entry, name):
    if name == "usi":
        return entry.move.to_usi()
    info = entry.engine_info
    evaluation = info.eval if name in ("kif", "ki2", "dict") and info is not None else None
    return (entry.move.to_usi(), comment_kept(entry.comment, name), time_kept(entry.time_ms, name, True), evaluation)


def check_terminal(stored, back, beside_variations, name, context):
    """A terminal comes back with its result (one with no result recorded as whatever its name reads
    as), or is left out, or, beside variations in a format that keeps them, is written as an
    interrupted game."""
    if back is None:
        assert not (beside_variations and name in TREE_FORMATS), context
        return
    assert (back.result == stored.result or stored.result.name == "INVALID"
            or (beside_variations and back.kind == "INTERRUPT" and back.result.name == "PAUSED")), context
    if name != "usi":
        assert back.comment == comment_kept(stored.comment, name), context
        if back.kind == stored.kind or name == "dict":
            assert back.time_ms == time_kept(stored.time_ms, name, False), context


def compare_trees(record, back, name, node=None, back_node=None, path=""):
    """The moves of each node's children come back in order with what the format holds of them, the
    terminals beside them as check_terminal allows; only the main line in formats without variations."""
    node = record.root_node_id() if node is None else node
    back_node = back.root_node_id() if back_node is None else back_node
    children = record.children(node)
    back_children = back.children(back_node)
    if name not in TREE_FORMATS:
        children, back_children = children[:1], back_children[:1]
    back_terminals = [child for child in back_children if back.node_terminal(child) is not None]
    back_moves = [child for child in back_children if back.node_move(child) is not None]
    moves = [child for child in children if record.node_move(child) is not None]
    assert [move_kept(back.node_move(child), name) for child in back_moves] == \
        [move_kept(record.node_move(child), name) for child in moves], path
    for child in children:
        stored = record.node_terminal(child)
        if stored is None:
            continue
        back_terminal = back.node_terminal(back_terminals.pop(0)) if back_terminals else None
        check_terminal(stored, back_terminal, len(record.children(node)) > 1, name, f"{path} {stored!r}")
    # The first child continues the line in both: the main line stays the main line.
    if children and back_children:
        assert (record.node_move(children[0]) is None) == (back.node_move(back_children[0]) is None), path
    for child, back_child in zip(moves, back_moves):
        compare_trees(record, back, name, child, back_child, f"{path} {record.node_move(child).move.to_usi()}")


@pytest.mark.parametrize("name", FORMATS)
@pytest.mark.parametrize("seed", range(60))
def test_written_texts_read_back_as_written(name, seed):
    rng = random.Random(seed * 7 + FORMATS.index(name))
    record = random_record(rng)
    text = write(record, name)
    back = read(text, name)
    assert write(back, name) == text
    compare_trees(record, back, name)
    assert [entry.move.to_usi() for entry in back.moves] == [entry.move.to_usi() for entry in record.moves]
    if name != "usi":
        assert back.initial_comment == comment_kept(record.initial_comment, name)
        if name != "dict":
            # A text kept for a field the record lacks is written as it is.
            kept = [(key, value, HEADER_FIELD_OF_KEY[key]) for key, value in record.metadata.attributes.items()
                    if key in HEADER_FIELD_OF_KEY]
            for key, value, field in kept:
                if getattr(record.metadata, field) is None and [f for _, _, f in kept].count(field) == 1:
                    assert (value if name == "jkf" else value.strip()) in text, (key, value)
        for field in ("time_control", "black_time_control", "white_time_control", "max_moves"):
            # A field the record lacks may be read from a text kept for it.
            if getattr(record.metadata, field) is not None or field not in fields_with_kept_texts(record):
                assert field_value(getattr(back.metadata, field)) == field_value(getattr(record.metadata, field)), field


def fields_with_kept_texts(record):
    """The fields the record keeps header texts for."""
    return {HEADER_FIELD_OF_KEY[key] for key in record.metadata.attributes if key in HEADER_FIELD_OF_KEY}


def renumbered(kif, offset):
    """A KIF text whose moves are numbered from offset + 1, as editors write a game started from a
    diagram of move `offset`."""
    text = re.sub(r"^( *)([0-9]+) ", lambda m: f"{m.group(1)}{int(m.group(2)) + offset} ", kif, flags=re.M)
    return re.sub(r"^変化：([0-9]+)手", lambda m: f"変化：{int(m.group(1)) + offset}手", text, flags=re.M)


@pytest.mark.parametrize("seed", range(20))
def test_kif_numbered_on_from_its_diagram_reads_as_numbered_from_one(seed):
    rng = random.Random(seed)
    record = random_record(rng)
    kif = record.to_kif()
    assert Record.from_kif_str(renumbered(kif, rng.randint(1, 150))).to_kif() == kif


def fixture_records():
    """The real record files of the test data, each read in its own format."""
    # Windows tools write Shift_JIS with the vendor's extra characters.
    readers = {".kif": lambda path: Record.from_kif_file(path, "cp932"), ".kifu": Record.from_kif_file,
               ".ki2": lambda path: Record.from_ki2_file(path, "cp932"), ".ki2u": Record.from_ki2_file,
               ".json": Record.from_jkf_file, ".csa": lambda path: Record.from_csa_file(path, encoding="utf-8")}
    data = pathlib.Path(__file__).resolve().parents[2] / "data" / "records"
    return [(path.relative_to(data), readers[path.suffix](path)) for path in sorted(data.rglob("*"))
            if path.suffix in readers]


@pytest.mark.parametrize("name", FORMATS)
def test_real_records_converted_read_back_as_written(name):
    records = fixture_records()
    assert len(records) > 40
    for path, record in records:
        text = write(record, name)
        back = read(text, name)
        assert write(back, name) == text, path
        assert [entry.move.to_usi() for entry in back.moves] == [entry.move.to_usi() for entry in record.moves], path
        # A JKF name of no known ending is a game without a result, which another format's name
        # for it may read back as interrupted; any other result comes back the same, named or not.
        assert back.result == record.result or (path.suffix == ".json" and record.result.name == "INVALID"), path

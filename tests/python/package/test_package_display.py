import importlib.util
import json
import pathlib
import xml.etree.ElementTree

import pytest

from process_helpers import run_python

pytest.importorskip("IPython")


def test_a_board_shows_as_its_diagram_in_an_ipython_shell():
    result = run_python(
        "from IPython.core.interactiveshell import InteractiveShell\n"
        "shell = InteractiveShell.instance()\n"
        "import tavlon\n"
        "board = tavlon.Board()\n"
        "board.push_usi('7g7f')\n"
        "data, _ = shell.display_formatter.format(board)\n"
        "svg = data['image/svg+xml']\n"
        "assert svg == board.to_svg(last_move=board.last_move())._repr_svg_(), svg[:200]\n"
        "assert svg != tavlon.Board().to_svg()._repr_svg_()\n"
        "fresh, _ = shell.display_formatter.format(tavlon.Board())\n"
        "assert fresh['image/svg+xml'] == tavlon.Board().to_svg()._repr_svg_()\n"
        "print(sorted(data), '<svg' in svg)")
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["['image/svg+xml',", "'text/plain']", "True"]


def test_without_a_running_shell_importing_tavlon_changes_nothing():
    # Without IPython imported, nothing is imported; with IPython imported but no shell running,
    # no formatter is touched, so a shell made later shows a board as text.
    result = run_python(
        "import sys\n"
        "import tavlon\n"
        "print('IPython' in sys.modules)\n"
        "from IPython.core.interactiveshell import InteractiveShell\n"
        "del sys.modules['tavlon']\n"
        "import tavlon\n"
        "data, _ = InteractiveShell.instance().display_formatter.format(tavlon.Board())\n"
        "print(sorted(data))")
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["False", "['text/plain']"]


# Values shown in a real IPython shell: each sample's MIME types, HTML and plain text as JSON. Text
# with markup characters in it tests the escaping.
_SHOWN = '''
import json
from IPython.core.interactiveshell import InteractiveShell
shell = InteractiveShell.instance()
import tavlon
from tavlon import *

record = Record.from_main_line(
    Board().to_sfen(),
    [MoveEntry(Move.from_usi("7g7f"), comment="a <b>bold</b> & move", time_ms=3000, engine_info=EngineInfo(35)),
     MoveEntry(Move.from_usi("3c3d"), time_ms=65250)],
    terminal=SpecialMoveEntry.from_result(GameResult.from_str("BLACK_WIN")),
    metadata=RecordMetadata(black_player="<Sente & co>", white_player="Gote"),
    initial_comment="opening")
record.set_metadata_attribute("場所", "a&b")
editor = record.into_editor()
editor.go_to(1)
editor.append_move(MoveEntry(Move.from_usi("8c8d")))
editor.append_move(MoveEntry(Move.from_usi("2g2f")))
editor.go_to(4)
editor.append_move(MoveEntry(Move.from_usi("6g6f")))
record = editor.into_record()
book = MemoryBook()
book.insert_move(book_key_from_position(Board()), BookMove(Move.from_usi("7g7f"), 30, 10))
book.insert_move(book_key_from_position(Board()), BookMove(Move.from_usi("2g2f"), -5, 8))
yaneuraou = YaneuraOuBook.open(paths[0]).lookup_position(Board())
sbk = SbkBook.open(paths[1]).lookup_position(Board())
samples = {
    "record": record,
    "move_entry": record.moves[0],
    "plain_move_entry": record.moves[1],
    "special_move_entry": record.main_terminal,
    "engine_info": EngineInfo(35, depth=3),
    "result_info": record.result_info,
    "metadata": record.metadata,
    "book_entry": book.get(book_key_from_position(Board())),
    "invalid_report": PositionState("4k4/9/9/9/9/9/9/9/9 b - 1").validate_all(),
    "valid_report": Board().validate_all(),
    "yaneuraou_move": yaneuraou.moves[0],
    "sbk_entry": sbk,
    "sbk_move": sbk.moves[0],
    "boards": [Board(), Board("4k4/9/9/9/9/9/9/9/4K4 b G 1")],
    "unfinished": Record.from_usi_position("startpos moves 7g7f"),
}
shown = {}
for name, value in samples.items():
    data, _ = shell.display_formatter.format(value)
    shown[name] = {"mimes": sorted(data), "html": data.get("text/html"), "text": data["text/plain"],
                   "repr": repr(value)}
print(json.dumps(shown))
'''


@pytest.fixture(scope="module")
def shown(tmp_path_factory):
    folder = tmp_path_factory.mktemp("display")
    yaneuraou = folder / "book.db"
    yaneuraou.write_text("#YANEURAOU-DB2016 1.00\n"
                         "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n7g7f 3c3d 35 20 4\n")
    writer = _sbk_writer()
    sbk = folder / "book.sbk"
    sbk.write_bytes(writer.book(writer.state(7, moves=[writer.move("7g7f", 8, 30, 5)],
                                             evals=[writer.evaluation(12, depth=3, engine_name="e")])))
    result = run_python(f"paths = {[str(yaneuraou), str(sbk)]!r}\n" + _SHOWN)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def _sbk_writer():
    spec = importlib.util.spec_from_file_location("display_sbk_writer",
                                                  pathlib.Path(__file__).parents[1] / "book" / "sbk_writer.py")
    writer = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(writer)
    return writer


def _tree(html):
    """The markup read as XML, which it must be: every view is a single well-formed element."""
    return xml.etree.ElementTree.fromstring(html)


def _cells(table):
    return [["".join(cell.itertext()) for cell in row] for row in table.iter("tr")]


def test_a_record_shows_its_header_its_moves_its_result_and_its_variations(shown):
    view = shown["record"]
    assert view["mimes"] == ["text/html", "text/plain"]
    root = _tree(view["html"])
    header, main, variation, nested = root.findall("table")
    assert _cells(header) == [["Black", "<Sente & co>"], ["White", "Gote"], ["場所", "a&b"]]
    assert _cells(main) == [
        ["#", "Move", "Time", "Evaluation", "Comment"],
        ["", "Start", "", "", "opening"],
        ["1", "▲７六歩", "0:03", "35", "a <b>bold</b> & move"],
        ["2+", "△３四歩", "1:05.250", "", ""],
        ["3", "RESIGN", "", "", ""],
    ]
    assert [paragraph.text for paragraph in root.findall("p")] == [
        "Result: BLACK_WIN (RESIGN) after 2 moves", "Variation at move 2+", "Variation at move 3+"]
    assert _cells(variation)[1:] == [["2+", "△８四歩", "", "", ""], ["3+", "▲２六歩", "", "", ""]]
    assert _cells(nested)[1:] == [["3+", "▲６六歩", "", "", ""]]
    # Markup in the values is escaped, not passed through.
    assert "&lt;b&gt;bold&lt;/b&gt; &amp; move" in view["html"] and "<b>" not in view["html"]


@pytest.mark.parametrize(("name", "rows"), [
    ("move_entry", [["Move", "Time", "Evaluation", "Comment"], ["7g7f", "0:03", "35", "a <b>bold</b> & move"]]),
    ("plain_move_entry", [["Move", "Time", "Evaluation", "Comment"], ["3c3d", "1:05.250", "", ""]]),
    ("book_entry", [["Move", "Score", "Depth"], ["7g7f", "30", "10"], ["2g2f", "-5", "8"]]),
    ("invalid_report", [["Issue", "Side", "Where", "Piece", "Count", "Message"],
                        ["NO_KING", "Black", "", "", "", "Black king is missing"]]),
])
def test_a_value_shows_as_a_table(shown, name, rows):
    view = shown[name]
    assert view["mimes"] == ["text/html", "text/plain"]
    root = _tree(view["html"])
    [table] = root.iter("table")
    assert _cells(table) == rows


def test_a_record_without_a_result_says_so(shown):
    root = _tree(shown["unfinished"]["html"])
    [table] = root.findall("table")  # no header fields
    assert _cells(table)[1:] == [["1", "▲７六歩", "", "", ""]]
    assert [paragraph.text for paragraph in root.findall("p")] == ["No result after 1 move"]


def test_a_valid_position_is_said_to_be_one(shown):
    assert _tree(shown["valid_report"]["html"]).text == "A valid position"


@pytest.mark.parametrize(("name", "text"), [
    ("move_entry", "MoveEntry(move=Move(7g7f),\n          time_ms=3000,\n          engine_info=EngineInfo(eval=35),\n"
                   "          comment='a <b>bold</b> & move')"),
    ("plain_move_entry", "MoveEntry(move=Move(3c3d), time_ms=65250)"),
    ("special_move_entry", "SpecialMoveEntry(kind='RESIGN', result=GameResult.BLACK_WIN)"),
    ("engine_info", "EngineInfo(eval=35, depth=3)"),
    ("result_info", "GameResultInfo(result=GameResult.BLACK_WIN, ply_count=2)"),
    ("metadata", "RecordMetadata(black_player='<Sente & co>',\n               white_player='Gote',\n"
                 "               attributes={'場所': 'a&b'})"),
    ("book_entry", "BookEntry(key=BookKey(low=0x5e36b3075c74b019, high=0x0),\n"
                   "          moves=[BookMove(move=7g7f, score=30, depth=10),\n"
                   "           BookMove(move=2g2f, score=-5, depth=8)])"),
    ("invalid_report", "ValidationReport(is_valid=False,\n"
                       "                 issues=[ValidationIssue(kind='NO_KING', message=\"Black king is missing\")])"),
    ("valid_report", "ValidationReport(is_valid=True)"),
    ("yaneuraou_move", "YaneuraOuBookMove(mv=Move(7g7f),\n                  ponder=Move(3c3d),\n"
                       "                  score=35,\n                  depth=20,\n                  count=4)"),
    ("sbk_move", "SbkMove(mv=Move(7g7f),\n        raw_move=30327,\n        evaluation=30,\n        weight=5,\n"
                 "        next_state_id=8)"),
    ("boards", "[Board('lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1'),\n"
               " Board('4k4/9/9/9/9/9/9/9/4K4 b G 1')]"),
])
def test_plain_text_reads_as_python(shown, name, text):
    assert shown[name]["text"] == text


def test_the_classes_own_repr_is_left_as_it_is(shown):
    assert shown["plain_move_entry"]["repr"] == "MoveEntry(move=3c3d, time_ms=Some(65250), has_engine_info=false)"
    assert "Some(" not in shown["sbk_entry"]["text"] and "Some(" in shown["sbk_entry"]["repr"]

import pathlib
import xml.etree.ElementTree as ElementTree

import pytest

from _tavlon import Board, Move, Move32, Svg

from board_helpers import START, play

GOLDEN = pathlib.Path(__file__).parent / "golden"

START_CSA = """\
P1-KY-KE-GI-KI-OU-KI-GI-KE-KY
P2 * -HI *  *  *  *  * -KA * 
P3-FU-FU-FU-FU-FU-FU-FU-FU-FU
P4 *  *  *  *  *  *  *  *  * 
P5 *  *  *  *  *  *  *  *  * 
P6 *  *  *  *  *  *  *  *  * 
P7+FU+FU+FU+FU+FU+FU+FU+FU+FU
P8 * +KA *  *  *  *  * +HI * 
P9+KY+KE+GI+KI+OU+KI+GI+KE+KY
P+
P-
+"""

START_BOD = """\
後手の持駒：なし
  ９ ８ ７ ６ ５ ４ ３ ２ １
+---------------------------+
|v香v桂v銀v金v玉v金v銀v桂v香|一
| ・v飛 ・ ・ ・ ・ ・v角 ・|二
|v歩v歩v歩v歩v歩v歩v歩v歩v歩|三
| ・ ・ ・ ・ ・ ・ ・ ・ ・|四
| ・ ・ ・ ・ ・ ・ ・ ・ ・|五
| ・ ・ ・ ・ ・ ・ ・ ・ ・|六
| 歩 歩 歩 歩 歩 歩 歩 歩 歩|七
| ・ 角 ・ ・ ・ ・ ・ 飛 ・|八
| 香 桂 銀 金 玉 金 銀 桂 香|九
+---------------------------+
先手の持駒：なし"""


def test_csa_lines():
    assert Board().to_csa() == START_CSA
    lines = play("4k4/9/9/9/9/9/9/9/4K4 w 2Pb 1").to_csa().split("\n")
    assert lines[9:] == ["P+00FU00FU", "P-00KA", "-"]


def test_bod_of_a_fresh_board_has_no_move_line():
    assert Board().to_bod() == START_BOD


@pytest.mark.parametrize(
    "sfen, moves, move_line",
    [
        (None, "7g7f", "手数＝1　▲７六歩　まで"),
        (None, "7g7f 3c3d", "手数＝2　△３四歩　まで"),
        # A recapture names its square before 同, dropping the padding space ...
        (None, "7g7f 3c3d 8h2b+ 3a2b", "手数＝4　△２二同銀　まで"),
        # ... and keeps the piece and the promotion after it.
        ("4k4/7g1/9/9/9/9/9/7R1/4K4 w - 1", "2b2c 2h2c+", "手数＝2　▲２三同飛成　まで"),
        ("4k4/7g1/9/9/9/9/9/7R1/4K4 w - 30", "2b2c 2h2c", "手数＝31　▲２三同飛不成　まで"),
    ],
)
def test_bod_move_line(sfen, moves, move_line):
    board = play(sfen, moves)
    text = board.to_bod()
    assert text.split("\n")[-1] == move_line
    assert text.startswith(Board(board.to_sfen()).to_bod() + "\n")
    assert text.count("\n") == Board(board.to_sfen()).to_bod().count("\n") + 1


def test_bod_after_undo_has_no_move_line():
    board = play(None, "7g7f")
    board.pop()
    assert board.to_bod() == START_BOD
    # A position set from parts has no last move either.
    board = play(None, "7g7f 3c3d")
    board.set_sfen(board.to_sfen())
    assert "手数" not in board.to_bod()
    # Nor does a move that no KI2 words tell from the other horses reaching its square.
    board = play("8k/9/9/5+b+b+b1/9/9/9/8K/9 w - 1", "3d3e")
    assert board.to_bod() == Board(board.to_sfen()).to_bod()


def test_svg_golden_and_well_formed():
    board = play(None, "7g7f")
    svg = board.to_svg(last_move=board.last_move())
    assert isinstance(svg, Svg)
    text = str(svg)
    assert text == (GOLDEN / "after_7g7f.svg").read_text(encoding="utf-8")
    assert text == repr(svg) == svg._repr_svg_()
    root = ElementTree.fromstring(text)
    assert root.tag == "{http://www.w3.org/2000/svg}svg"
    # A Move is widened against the position: it must be a move of the side to move there.
    assert str(board.to_svg(last_move=Move.from_usi("3c3d"))).count("<rect") == text.count("<rect")
    assert str(board.to_svg()).count("<rect") == text.count("<rect") - 2


@pytest.mark.parametrize("scale, width, height", [(None, "230", "192"), (2, "460", "384"), (0, "230", "192"),
                                                  (-1.5, "230", "192"), (0.5, "115", "96")])
def test_svg_scale(scale, width, height):
    svg = str(Board().to_svg() if scale is None else Board().to_svg(scale=scale))
    root = ElementTree.fromstring(svg)
    assert (root.get("width"), root.get("height")) == (width, height)
    if scale in (0, -1.5):
        assert svg == str(Board().to_svg(scale=1.0))


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        (dict(last_move=Move32(0x80000 | 0x4000 | 8 << 7 | 40)), ValueError, "invalid move value"),  # drops a king
        (dict(last_move=Move.from_usi("5e5d")), ValueError, "invalid move value"),  # nothing on 5e
        (dict(last_move=Move(0)), ValueError, "invalid move value"),
        (dict(last_move=Move32(258)), ValueError, "invalid move value"),
        (dict(last_move="7g7f"), TypeError, "move must be Move32 or Move"),
        (dict(last_move=7), TypeError, "move must be Move32 or Move"),
        (dict(scale=None), TypeError, "argument 'scale': must be real number, not NoneType"),
        (dict(scale="2"), TypeError, "argument 'scale': must be real number, not str"),
        (dict(last_move="7g7f", scale=None), TypeError, "argument 'scale': must be real number, not NoneType"),
    ],
)
def test_svg_errors(kwargs, error, message):
    with pytest.raises(error) as info:
        Board().to_svg(**kwargs)
    assert str(info.value) == message


def test_renderings_do_not_change_the_board():
    board = play(START, "7g7f 3c3d 8h2b+")
    sfen, last = board.to_sfen(), board.last_move()
    board.to_bod(), board.to_csa(), board.to_svg()
    assert board.to_sfen() == sfen and board.last_move() == last

"""How KIF and KI2 texts end, read through the module: results named by 上手/下手, games lost by
an illegal move, comments after the terminal, and the .ki2u default encoding."""

import pathlib

import pytest

import _tavlon as t

SERVER_KIF = (
    "手合割：平手\n先手：black\n後手：white\n手数----指手---------消費時間--\n"
    "   1 ２六歩(27)   ( 0:01/00:00:01)\n   2 ３四歩(33)   ( 0:01/00:00:01)\n"
    "   3 ２五歩(26)   ( 0:01/00:00:02)\n   4 ４四歩(43)   ( 0:01/00:00:02)\n"
    "   5 ２四歩(25)   ( 0:01/00:00:03)\n   6 同　歩(23)   ( 0:01/00:00:03)\n"
    "   7 同　飛(28)   ( 0:01/00:00:04)\n"
)


@pytest.mark.parametrize(
    ("reader", "text", "moves", "kind", "result", "comment"),
    [
        ("ki2", "手合割：香落ち\n△３四歩 ▲７六歩 △４四歩\nまで3手で上手の勝ち\n", 3, "RESIGN", "WHITE_WIN", None),
        ("kif", "手合割：角落ち\n1 ３四歩(33)\n2 投了\nまで1手で上手の勝ち\n", 1, "RESIGN", "WHITE_WIN", None),
        ("kif", SERVER_KIF + "   8 ３三歩打   ( 0:02/00:00:05)\n   9 反則勝ち\nまで8手で先手の反則勝ち\n", 7,
         "LOSE_BY_ILLEGAL_MOVE", "BLACK_WIN_BY_ILLEGAL_MOVE", "8 ３三歩打"),
        ("kif", SERVER_KIF + "   8 ３三歩打\n   9 反則負け\n", 7,
         "LOSE_BY_ILLEGAL_MOVE", "BLACK_WIN_BY_ILLEGAL_MOVE", "8 ３三歩打"),
        ("kif", SERVER_KIF + "   8 ８四歩(83)\n   9 ７六歩打\n  10 反則勝ち\n", 8,
         "LOSE_BY_ILLEGAL_MOVE", "WHITE_WIN_BY_ILLEGAL_MOVE", "9 ７六歩打"),
        ("kif", "1 ７六歩(77)\n2 トライ\n", 1, "TRY", "WHITE_WIN_BY_TRY_RULE", None),
        ("kif", "1 ７六歩(77)\n2 投了\n*well played\nまで1手で先手の勝ち\n\n変化：1手\n1 ２六歩(27)\n", 1,
         "RESIGN", "BLACK_WIN", "well played"),
        ("ki2", "▲７六歩\nまで1手で先手の勝ち\n*well played\n\n変化：1手\n▲２六歩\n", 1,
         "RESIGN", "BLACK_WIN", "well played"),
    ],
)
def test_the_ending_a_text_names(reader, text, moves, kind, result, comment):
    record = getattr(t.Record, f"from_{reader}_str")(text)
    assert record.move_count == moves
    terminal = record.main_terminal
    assert (terminal.kind, terminal.result, terminal.comment) == (kind, getattr(t.GameResult, result), comment)


def test_variations_after_a_commented_terminal_are_kept():
    record = t.Record.from_kif_str("1 ７六歩(77)\n2 投了\n*well played\n\n変化：1手\n1 ２六歩(27)\n")
    assert "変化：1手" in record.to_kif()


def test_an_illegal_move_not_followed_by_its_ending_still_fails():
    with pytest.raises(ValueError, match="^illegal move at index 7$"):
        t.Record.from_kif_str(SERVER_KIF + "   8 ３三歩打\n   9 投了\n")


def test_move_count_line_is_a_header_line():
    record = t.Record.from_kif_str("手数：3\n手数----指手---------消費時間--\n1 ７六歩(77)\n")
    assert record.move_count == 1
    assert record.metadata.attributes["手数"] == "3"


def test_board_diagram_with_its_footer_reads_as_its_position():
    board = t.Board()
    board.push_usi("7g7f")
    text = board.to_bod()
    assert text.endswith("手数＝1　▲７六歩　まで")
    for read in (t.Record.from_kif_str, t.Record.from_ki2_str):
        # The record starts its own count of moves at 1.
        assert read(text).init_position_sfen.rsplit(" ", 1)[0] == board.to_sfen().rsplit(" ", 1)[0]


@pytest.mark.parametrize(
    ("path", "expected"),
    [("game.ki2u", "utf-8"), ("dir/Game.KI2U", "utf-8"), ("game.ki2", "shift_jis"), ("game.ki2u.bak", "shift_jis")],
)
def test_ki2_default_encoding_follows_the_file_names_extension(hooks, path, expected):
    assert hooks.default_ki2_encoding(path) == expected


def test_ki2u_files_are_utf8_by_default(tmp_path):
    record = t.Record.from_ki2_str("先手：髙橋\n▲７六歩\nまで1手で中断\n")
    path = tmp_path / "game.ki2u"
    record.write_ki2(path)
    assert path.read_bytes().decode("utf-8") == record.to_ki2()
    assert t.Record.from_ki2_file(pathlib.Path(path)).to_ki2() == record.to_ki2()

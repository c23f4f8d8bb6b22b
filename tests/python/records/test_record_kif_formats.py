"""Record members that read and write KIF and KI2 texts and files."""

import pathlib

import pytest

import _tavlon as t

FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "data" / "records"

GAME_KIF = (
    "先手：先手\n手合割：平手\n手数----指手---------消費時間--\n"
    "   1 ７六歩(77)   ( 0:03/00:00:03)\n*好手\n   2 ３四歩(33)   ( 0:05/00:00:05)\n"
    "   3 投了         ( 0:00/00:00:03)\nまで2手で後手の勝ち\n"
)


def test_string_members_read_what_they_write():
    record = t.Record.from_kif_str(GAME_KIF)
    assert record.to_kif() == GAME_KIF
    ki2 = record.to_ki2()
    assert ki2 == "先手：先手\n手合割：平手\n▲７六歩\n*好手\n△３四歩\n\nまで2手で後手の勝ち\n"
    again = t.Record.from_ki2_str(ki2)
    assert again is not record
    assert again.to_ki2() == ki2


@pytest.mark.parametrize(
    ("reader", "text", "message"),
    [
        ("from_kif_str", "1 ７六歩(77)\n2 ３四x(33)\n", "invalid KIF move: 2 ３四x(33)"),
        ("from_kif_str", "1 ７六歩(77)\n2 ７五歩(76)\n", "illegal move at index 1"),
        ("from_kif_str", "手合割：十一枚落ち\n", "invalid KIF line: 手合割：十一枚落ち"),
        ("from_ki2_str", "▲７六金\n", "invalid KI2 move: ▲７六金"),
    ],
)
def test_reader_failures_are_value_errors(reader, text, message):
    with pytest.raises(ValueError) as caught:
        getattr(t.Record, reader)(text)
    assert str(caught.value) == message


def _crlf(text):
    return text.replace("\n", "\r\n")


def _padded(text):
    return "\n".join(f"\u3000 {line}\u3000\t" if line else line for line in text.split("\n"))


@pytest.mark.parametrize(
    "form",
    [
        _crlf,
        lambda text: text.replace("\n", "\r"),
        lambda text: text.rstrip("\n"),
        lambda text: "\ufeff" + _crlf(text),
        _padded,
        lambda text: text.replace("( 0:03/", "（\u30000:03\u3000/").replace("00:00:05)", "00:00:05）"),
    ],
    ids=["crlf", "cr", "no_final_break", "byte_order_mark", "spaces_about_lines", "fullwidth_time_column"],
)
def test_kif_line_forms_read_alike(form):
    # Line breaks, a byte-order mark and white space of other widths change nothing read.
    assert t.Record.from_kif_str(form(GAME_KIF)).to_kif() == GAME_KIF


def test_header_values_that_break_a_line_are_refused():
    record = t.Record.from_kif_str(GAME_KIF)
    record.metadata = t.RecordMetadata(white_player="B\n手合割：香落ち")
    for writer, word in (("to_kif", "KIF"), ("to_ki2", "KI2")):
        with pytest.raises(ValueError, match=f"invalid {word} line: header value WHITE_PLAYER holds a line break"):
            getattr(record, writer)()


@pytest.mark.parametrize("name", ["kif/forks.kif", "kif/forks.kifu", "ki2/simple.ki2", "ki2/simple.ki2u"])
def test_files_read_in_their_default_encodings(name, tmp_path):
    path = FIXTURES / name
    ki2 = path.suffix.startswith(".ki2")
    read = t.Record.from_ki2_file if ki2 else t.Record.from_kif_file
    encoding = "utf-8" if path.suffix.endswith("u") else "shift_jis"
    record = read(str(path), encoding)
    assert read(path).move_count == record.move_count > 0
    # Written back with the default of the target's name, the file reads the same.
    target = tmp_path / ("copy" + path.suffix)
    (record.write_ki2 if ki2 else record.write_kif)(target)
    text = (record.to_ki2 if ki2 else record.to_kif)()
    assert target.read_text(encoding=encoding) == text
    assert (read(target).to_ki2 if ki2 else read(target).to_kif)() == text


def test_kif_file_encoding_follows_the_extension_unless_given(tmp_path):
    record = t.Record.from_kif_str(GAME_KIF)
    record.write_kif(tmp_path / "game.KIFU")
    assert (tmp_path / "game.KIFU").read_bytes().decode("utf-8") == GAME_KIF
    record.write_ki2(tmp_path / "game.Ki2u")
    assert (tmp_path / "game.Ki2u").read_bytes().decode("utf-8") == record.to_ki2()
    assert t.Record.from_ki2_file(tmp_path / "game.Ki2u").to_ki2() == record.to_ki2()
    record.write_kif(tmp_path / "game.kif", encoding="utf-8")
    assert t.Record.from_kif_file(tmp_path / "game.kif", encoding="utf-8").to_kif() == GAME_KIF
    with pytest.raises(UnicodeDecodeError):
        t.Record.from_kif_file(tmp_path / "game.kif")

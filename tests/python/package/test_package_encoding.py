"""tavlon.decode_record: the caller's codec, else a byte-order mark, a declaration, UTF-8, cp932."""

import codecs

import pytest

from tavlon import decode_record

NAMES = "先手：髙橋　～\n後手：﨑山\n"  # 髙, 﨑 and the full-width tilde exist in cp932 only
KIF_UTF8 = "#KIF version=2.0 encoding=UTF-8\n"
KIF_SJIS = "#KIF version=2.0 encoding=Shift_JIS\n"
KI2_EUC = "# written by hand\n#KI2 version=2.0 encoding=EUC-JP\n"


@pytest.mark.parametrize(("data", "record_format", "text"), [
    # A byte-order mark gives UTF-8 for every format, and goes.
    (b"\xef\xbb\xbf" + NAMES.encode(), "csa", NAMES),
    (b"\xef\xbb\xbf" + NAMES.encode(), "kif", NAMES),
    # Undeclared bytes: UTF-8 when they are, else cp932 (not shift_jis, which lacks 髙 and maps ～ elsewhere).
    (NAMES.encode(), "kif", NAMES),
    (NAMES.encode("cp932"), "kif", NAMES),
    (NAMES.encode("cp932"), "csa", NAMES),
    ("後手：山田\n".encode("cp932"), "ki2", "後手：山田\n"),
    # A declaration names the codec, Shift_JIS as cp932, even where the bytes would read otherwise.
    ((KIF_UTF8 + NAMES).encode(), "kif", KIF_UTF8 + NAMES),
    ((KIF_SJIS + NAMES).encode("cp932"), "kif", KIF_SJIS + NAMES),
    ((KI2_EUC + "後手：山田\n").encode("euc_jp"), "ki2", KI2_EUC + "後手：山田\n"),
    # A declaration the bytes contradict, as converters leave it, or whose codec is unknown: passed over.
    ((KIF_UTF8 + NAMES).encode("cp932"), "kif", KIF_UTF8 + NAMES),
    (("#KIF encoding=klingon\n" + NAMES).encode("cp932"), "kif", "#KIF encoding=klingon\n" + NAMES),
    # Only KIF and KI2 declare; only the leading '#' lines are looked at.
    (("'#KIF encoding=EUC-JP\n" + NAMES).encode("cp932"), "csa", "'#KIF encoding=EUC-JP\n" + NAMES),
    (("x\n#KIF encoding=EUC-JP\n" + NAMES).encode("cp932"), "kif", "x\n#KIF encoding=EUC-JP\n" + NAMES),
    # JKF is UTF-8.
    ('{"header": {"先手": "髙橋"}}'.encode(), "jkf", '{"header": {"先手": "髙橋"}}'),
    # UTF-16's marks, in either byte order, give UTF-16 for every format, over a declaration, and go.
    (codecs.BOM_UTF16_LE + (KIF_SJIS + NAMES).encode("utf-16-le"), "kif", KIF_SJIS + NAMES),
    (codecs.BOM_UTF16_BE + NAMES.encode("utf-16-be"), "ki2", NAMES),
    (codecs.BOM_UTF16_LE + '{"header": {}}'.encode("utf-16-le"), "jkf", '{"header": {}}'),
])
def test_auto(data, record_format, text):
    assert decode_record(data, record_format) == text


@pytest.mark.parametrize(("data", "record_format", "forced", "text"), [
    (NAMES.encode("cp932"), "kif", "cp932", NAMES),
    (b"\xef\xbb\xbf" + NAMES.encode(), "kif", "utf-8", NAMES),
    ("先手：山田\n".encode("euc_jp"), "csa", "euc_jp", "先手：山田\n"),
    # The named codec decides over a declaration.
    ((KIF_UTF8 + "先手：山田\n").encode("euc_jp"), "kif", "euc_jp", KIF_UTF8 + "先手：山田\n"),
])
def test_forced(data, record_format, forced, text):
    assert decode_record(data, record_format, forced) == text


@pytest.mark.parametrize(("data", "record_format", "forced"), [
    (NAMES.encode("cp932"), "kif", "shift_jis"),
    (NAMES.encode("cp932"), "jkf", "auto"),
    (b"\xef\xbb\xbf\xff", "kif", "auto"),
    (b"\x82\xff", "kif", "auto"),  # neither UTF-8 nor cp932
    (codecs.BOM_UTF16_LE + b"a", "csa", "auto"),  # an odd number of bytes after UTF-16's mark
])
def test_undecodable(data, record_format, forced):
    with pytest.raises(UnicodeDecodeError):
        decode_record(data, record_format, forced)


def test_an_unknown_format_is_refused():
    with pytest.raises(ValueError, match="unknown record format 'kifu'"):
        decode_record(b"", "kifu")


@pytest.mark.parametrize("data", [bytearray(NAMES.encode("cp932")), memoryview(NAMES.encode("cp932"))])
def test_any_bytes_like_object_is_decoded(data):
    assert decode_record(data, "kif") == NAMES


@pytest.mark.parametrize("data", [NAMES, None, 3])
def test_what_is_not_bytes_like_is_refused_by_name(data):
    with pytest.raises(TypeError, match=f"^data must be bytes-like .*, not {type(data).__name__}$"):
        decode_record(data, "kif")

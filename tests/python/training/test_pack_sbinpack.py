import struct

import pytest

import _tavlon as t

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
BLACK_WIN_RESIGN = struct.pack("<HB", 0x0081, 0)


def pack_bytes(moves, terminal=BLACK_WIN_RESIGN):
    """A standard-start pack record of board moves (no drops or promotions) with their evals."""
    body = b"".join(struct.pack("<Hh", t.Move.from_usi(usi).value, ev) for usi, ev in moves)
    return b"\x01" + body + terminal


GAME = [("7g7f", 50), ("3c3d", -32767), ("2g2f", 32001), ("8c8d", 7)]


def game_record():
    return t.Record.from_pack(pack_bytes(GAME))


def test_pack_round_trips():
    record = game_record()
    assert record.move_count == 4 and record.result == t.GameResult.BLACK_WIN
    data = record.to_pack()
    assert data == pack_bytes([("7g7f", 50), ("3c3d", -32000), ("2g2f", 32000), ("8c8d", 7)])
    assert t.write_pack([record, record]) == data * 2
    assert t.write_pack(r for r in [record]) == data
    assert t.write_pack([]) == b""
    for form in (data * 2, bytearray(data * 2), list(data * 2)):
        assert [r.to_pack() for r in t.decode_pack(form)] == [data, data]
    assert t.Record.from_pack(data).to_usi_position() == "position sfen " + START + " moves 7g7f 3c3d 2g2f 8c8d"


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: t.Record.from_pack(b""), ValueError, "^pack: no games found$"),
        (lambda: t.Record.from_pack(pack_bytes(GAME) * 2), ValueError, "^pack: multiple games not supported$"),
        (lambda: t.decode_pack(b"\x01\x81\x00\x00\x02"), ValueError, "^pack: invalid pack start state: 2$"),
        (lambda: t.decode_pack("\x01"), TypeError, None),
        (lambda: t.write_pack([game_record(), 1]), TypeError, "^records must contain Record instances$"),
        (lambda: t.write_pack(5), TypeError, None),
        (lambda: t.Record.from_usi_position("position startpos").to_pack(), ValueError,
         "^pack: pack export requires a terminal result$"),
    ],
)
def test_pack_refusals(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_pack_files(tmp_path):
    path = tmp_path / "games.pack"
    assert t.write_pack_file(path, [game_record()]) is None
    assert path.read_bytes() == game_record().to_pack()
    assert [r.to_pack() for r in t.decode_pack_file(str(path))] == [game_record().to_pack()]
    path.write_bytes(b"old")
    with pytest.raises(ValueError, match="^pack: pack export requires a terminal result$"):
        t.write_pack_file(path, [game_record(), t.Record.from_usi_position("position startpos")])
    assert path.read_bytes() == b"old"
    missing = tmp_path / "missing.pack"
    with pytest.raises(ValueError, match=rf"^failed to read pack file '{missing}': No such file or directory \(os error 2\)$"):
        t.decode_pack_file(missing)
    with pytest.raises(ValueError, match=rf"^failed to write pack file '{tmp_path}': .*\(os error 21\)$"):
        t.write_pack_file(tmp_path, [])
    empty = tmp_path / "empty.pack"
    empty.write_bytes(b"")
    assert t.decode_pack_file(empty) == []


def test_sbinpack_round_trips(tmp_path):
    record = game_record()
    data = record.to_sbinpack(metadata=b"meta")
    back, metadata = t.Record.from_sbinpack_with_metadata(data)
    assert metadata == b"meta"
    assert back.to_usi_position() == record.to_usi_position()
    assert back.result == t.GameResult.BLACK_WIN
    assert t.Record.from_sbinpack(data).to_pack() == record.to_pack()[:-1] + b"\x00"
    both = t.write_sbinpack([record, record], metadatas=[b"a", bytearray(b"b")], stem_score=-3)
    assert [m for _, m in t.decode_sbinpack(both)] == [b"a", b"b"]
    plain = t.decode_sbinpack(t.write_sbinpack([record, record]))
    assert [m for _, m in plain] == [b"", b""]
    path = tmp_path / "games.sbinpack"
    assert t.write_sbinpack_file(path, [record], metadatas=[bytes(127)]) is None
    [(again, blob)] = t.decode_sbinpack_file(path)
    assert blob == bytes(127) and again.to_usi_position() == record.to_usi_position()
    assert t.decode_sbinpack(b"") == []


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: t.write_sbinpack([]), ValueError, "^sbinpack: no chains to serialize$"),
        (lambda: t.write_sbinpack([game_record()], include_main=False), ValueError, "^sbinpack: no chains to serialize$"),
        (lambda: game_record().to_sbinpack(include_main=False), ValueError, "^sbinpack: no chains to serialize$"),
        (lambda: t.write_sbinpack([game_record()] * 2, metadatas=[bytes(1)]), ValueError,
         "^sbinpack: metadatas length must match records length$"),
        (lambda: t.write_sbinpack([game_record()], metadatas=[bytes(128)]), ValueError,
         r"^sbinpack: MetadataTooLarge \{ len: 128, max: 127 \}$"),
        (lambda: game_record().to_sbinpack(metadata=bytes(200)), ValueError,
         r"^sbinpack: MetadataTooLarge \{ len: 200, max: 127 \}$"),
        (lambda: t.write_sbinpack([game_record()], stem_score=40000), OverflowError, None),
        (lambda: t.write_sbinpack([game_record()], include_main=1), TypeError, "^argument 'include_main'"),
        (lambda: t.write_sbinpack([game_record()], metadatas="ab"), TypeError, "^argument 'metadatas'"),
        (lambda: game_record().to_sbinpack(metadata="ab"), TypeError, "^argument 'metadata'"),
        (lambda: t.write_sbinpack([1]), TypeError, "^records must contain Record instances$"),
        (lambda: t.Record.from_usi_position("position startpos moves 7g7f").to_sbinpack(), ValueError,
         r"^sbinpack: MissingEval\(0\)$"),
        (lambda: t.Record.from_sbinpack(t.write_sbinpack([game_record()] * 2)), ValueError,
         "^sbinpack: multiple chains not supported$"),
        (lambda: t.Record.from_sbinpack(b""), ValueError, "^sbinpack: no chains found$"),
        (lambda: t.decode_sbinpack(b"SBN2"), ValueError, "^sbinpack: Truncated$"),
        (lambda: t.decode_sbinpack("SBN2"), TypeError, "^(?!argument)"),
    ],
)
def test_sbinpack_refusals(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_sbinpack_file_errors(tmp_path):
    missing = tmp_path / "missing.sbinpack"
    with pytest.raises(ValueError, match=rf"^failed to read sbinpack file '{missing}': No such file or directory \(os error 2\)$"):
        t.decode_sbinpack_file(missing)
    existing = tmp_path / "keep.sbinpack"
    existing.write_bytes(b"old")
    with pytest.raises(ValueError, match="^sbinpack: no chains to serialize$"):
        t.write_sbinpack_file(existing, [])
    assert existing.read_bytes() == b"old"


def test_to_psv_rows():
    record = game_record()
    rows = record.to_psv()
    assert len(rows) == 4 and all(len(row) == 40 for row in rows)
    assert rows[0] == t.Board().to_psv("7g7f", 50, t.GameResult.BLACK_WIN)
    assert rows[0][32:] == bytes([50, 0, 0x3B, 0x1E, 1, 0, 0, 0])
    board = t.Board()
    board.push_usi("7g7f")
    assert rows[1] == board.to_psv("3c3d", -32767, t.GameResult.BLACK_WIN)
    assert struct.unpack_from("<h", rows[2], 32)[0] == 32001
    assert record.to_psv(include_main=False) == []
    assert t.Record.from_usi_position("position startpos moves 7g7f").to_psv(include_main=False) == []
    with pytest.raises(ValueError, match=r"^to_psv: missing eval at node_id=1 \(move=7g7f\)$"):
        t.Record.from_usi_position("position startpos moves 7g7f").to_psv()
    with pytest.raises(TypeError, match="^argument 'include_variations'"):
        record.to_psv(include_variations=0)
    no_terminal = t.Record.from_sbinpack(record.to_sbinpack())
    assert no_terminal.to_psv()[0][38] == 0

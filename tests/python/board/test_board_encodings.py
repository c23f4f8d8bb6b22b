import struct

import numpy
import pytest

import _tavlon
from _tavlon import AperyMove, AperyMove32, Board, GameResult, Move, Move32
from board_helpers import MIDGAME, START

KINGLESS = "4k4/9/9/9/9/9/9/9/9 b - 1"

PSV = struct.Struct("<32shHHbB")
HCPE = struct.Struct("<32shHbB")

HCP_REFUSAL = "out must be writable uint8[32] or HuffmanCodedPos ndarray with 'hcp' field"
PSFEN_REFUSAL = "out must be writable uint8[32] or PackedSfen ndarray with 'sfen' field"
PSV_REFUSAL = "out must be writable uint8[40] or PackedSfenValue ndarray with fields"
HCPE_REFUSAL = "out must be writable uint8[38] or HuffmanCodedPosAndEval ndarray with fields"


def raises(error, message, call):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message
    return info.value


def test_sizes_and_shared_position_bytes():
    board = Board(MIDGAME)
    hcp, packed = board.to_hcp(), board.to_packed_sfen()
    assert type(hcp) is bytes and len(hcp) == 32 and len(packed) == 32
    psv, hcpe = board.to_psv(), board.to_hcpe(game_result=0)
    assert len(psv) == 40 and psv[:32] == packed
    assert len(hcpe) == 38 and hcpe[:32] == hcp


@pytest.mark.parametrize("sfen", [START, MIDGAME])
def test_psv_defaults(sfen):
    board = Board(sfen)
    assert PSV.unpack(board.to_psv()) == (board.to_packed_sfen(), 0, 0, board.game_ply, 7, 0)


P_DROP_5E = 40 | 1 << 7 | 0x4000  # P*5e
B_8H2B_PROMOTE = 10 | 70 << 7 | 0x8000  # 8h2b+


@pytest.mark.parametrize(
    "kwargs, fields",
    [
        (dict(mv=Move(P_DROP_5E)), (0, P_DROP_5E, 1, 7)),
        (dict(mv=Move32(0x10000 | B_8H2B_PROMOTE)), (0, B_8H2B_PROMOTE, 1, 7)),
        (dict(mv=65535, score=-32768), (-32768, 65535, 1, 7)),
        (dict(mv="P*5e", score=32767), (32767, P_DROP_5E, 1, 7)),
        (dict(mv="resign"), (0, 258, 1, 7)),
        (dict(game_result=GameResult.WHITE_WIN_BY_TIMEOUT), (0, 0, 1, 17)),
        (dict(game_result=21), (0, 0, 1, 21)),
        (dict(game_result="draw_by_impasse"), (0, 0, 1, 10)),
        (dict(game_ply=0), (0, 0, 0, 7)),
        (dict(game_ply=65535), (0, 0, 65535, 7)),
        (dict(mv=None, game_result=None, game_ply=None, out=None), (0, 0, 1, 7)),
    ],
)
def test_psv_fields(kwargs, fields):
    assert PSV.unpack(Board().to_psv(**kwargs))[1:] == (*fields, 0)


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        (dict(game_ply=65536), ValueError, "game_ply must fit in uint16 range (0..65535)"),
        (dict(game_ply=-1), OverflowError, "out of range integral type conversion attempted"),
        (dict(game_ply=2**32), OverflowError, "out of range integral type conversion attempted"),
        (dict(game_ply="1"), TypeError, "argument 'game_ply': 'str' object cannot be interpreted as an integer"),
        (dict(score=40000), OverflowError, "out of range integral type conversion attempted"),
        (dict(score=None), TypeError, "argument 'score': 'NoneType' object cannot be interpreted as an integer"),
        (dict(mv="7g7z"), ValueError, "move must be valid USI move when passed as str"),
        (dict(mv=1.5), TypeError, "move must be Move, Move32, int, or USI str"),
        (dict(mv=65536), ValueError, "move must fit in uint16 range"),
        (dict(game_result=14), ValueError, "invalid GameResult value"),
        (dict(game_result="LOST"), ValueError, "invalid GameResult name: LOST"),
        (dict(game_result=1.0), TypeError, "result must be GameResult, int, or str"),
        # Conversion order: score, then the ply's width, then mv and game_result, then its range.
        (dict(score=None, game_ply=-1), TypeError, "argument 'score': 'NoneType' object cannot be interpreted as an integer"),
        (dict(game_ply=-1, mv="bad"), OverflowError, "out of range integral type conversion attempted"),
        (dict(game_ply=65536, mv="bad"), ValueError, "move must be valid USI move when passed as str"),
        (dict(game_ply=65536, game_result="x"), ValueError, "invalid GameResult name: x"),
        (dict(out=bytearray(39)), TypeError, PSV_REFUSAL),
    ],
)
def test_psv_errors(kwargs, error, message):
    raises(error, message, lambda: Board().to_psv(**kwargs))


@pytest.mark.parametrize(
    "game_result, stored",
    [
        (GameResult.BLACK_WIN, 1),
        (GameResult.WHITE_WIN, 2),
        (GameResult.DRAW_BY_REPETITION, 0),
        (GameResult.DRAW_BY_MAX_PLIES, 0),
        (GameResult.DRAW_BY_IMPASSE, 0),
        (0, 0),
        (1, 1),
        (2, 2),
        (True, 1),
        (numpy.int64(2), 2),
        ("draw", 0),
        ("Black_Win", 1),
        ("WHITE_WIN", 2),
    ],
)
def test_hcpe_game_result(game_result, stored):
    assert HCPE.unpack(Board().to_hcpe(game_result=game_result))[3] == stored


@pytest.mark.parametrize(
    "game_result, error, message",
    [
        (None, ValueError, "game_result is required for hcpe export"),
        (GameResult.BLACK_WIN_BY_DECLARATION, ValueError, "unsupported GameResult for hcpe export: BlackWinByDeclaration"),
        (GameResult.PAUSED, ValueError, "unsupported GameResult for hcpe export: Paused"),
        (GameResult.BLACK_WIN_BY_TIMEOUT, ValueError, "unsupported GameResult for hcpe export: BlackWinByTimeout"),
        (3, ValueError, "invalid hcpe game result: 3"),
        (-1, ValueError, "invalid hcpe game result: -1"),
        (-128, ValueError, "invalid hcpe game result: -128"),
        (200, ValueError, "invalid hcpe game result: -56"),
        (255, ValueError, "invalid hcpe game result: -1"),
        (300, TypeError, "game_result must be GameResult, int, or str"),
        (-129, TypeError, "game_result must be GameResult, int, or str"),
        (1.0, TypeError, "game_result must be GameResult, int, or str"),
        ("resign", ValueError, "invalid hcpe game result name: RESIGN"),
    ],
)
def test_hcpe_game_result_errors(game_result, error, message):
    raises(error, message, lambda: Board().to_hcpe(game_result=game_result))
    if game_result is None:
        raises(error, message, lambda: Board().to_hcpe())


APERY_P_DROP_5E = 40 | 81 << 7
APERY_8H2B_PROMOTE = 10 | 70 << 7 | 0x4000


@pytest.mark.parametrize(
    "best_move, stored",
    [
        (None, 0),
        (AperyMove(APERY_P_DROP_5E), APERY_P_DROP_5E),
        (AperyMove32(0x00AB0000 | 1234), 1234),
        (Move(P_DROP_5E), APERY_P_DROP_5E),
        (Move32(0x10000 | P_DROP_5E), APERY_P_DROP_5E),
        (Move(B_8H2B_PROMOTE), APERY_8H2B_PROMOTE),
        ("P*5e", APERY_P_DROP_5E),
        ("8h2b+", APERY_8H2B_PROMOTE),
        ("resign", 258),
        (Move(516), 516),
        (65535, 65535),  # an int is already the Apery value
        (P_DROP_5E, P_DROP_5E),
    ],
)
def test_hcpe_best_move(best_move, stored):
    record = Board().to_hcpe(best_move=best_move, score=-7, game_result=1)
    assert HCPE.unpack(record)[1:] == (-7, stored, 1, 0)
    assert stored & 0x8000 == 0 or best_move == 65535


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        (dict(best_move=65536), ValueError, "best_move must fit in uint16 range"),
        (dict(best_move=True), ValueError, "best_move must be an integer fitting in uint16 range"),
        (dict(best_move="7g7z"), ValueError, "best_move must be valid USI move when passed as str"),
        (dict(best_move=1.5), TypeError, "best_move must be AperyMove, AperyMove32, Move, Move32, int, or USI str"),
        (dict(score=None), TypeError, "argument 'score': 'NoneType' object cannot be interpreted as an integer"),
        (dict(score=-32769), OverflowError, "out of range integral type conversion attempted"),
        # Order: score, best_move, game_result.
        (dict(score=None, best_move=1.5), TypeError, "argument 'score': 'NoneType' object cannot be interpreted as an integer"),
        (dict(best_move=1.5, game_result=None), TypeError, "best_move must be AperyMove, AperyMove32, Move, Move32, int, or USI str"),
    ],
)
def test_hcpe_errors(kwargs, error, message):
    kwargs.setdefault("game_result", 0)
    raises(error, message, lambda: Board().to_hcpe(**kwargs))


# Positions that do not fit 32 bytes are ordinary errors; argument errors of to_hcpe come first.
def test_unencodable_positions_raise_value_error():
    board = Board(KINGLESS)
    for call in (board.to_hcp, board.to_packed_sfen, board.to_psv, lambda: board.to_hcpe(game_result=0)):
        with pytest.raises(ValueError, match="^position cannot be encoded in 32 bytes: "):
            call()
    raises(ValueError, "game_result is required for hcpe export", board.to_hcpe)
    with pytest.raises(ValueError, match="^position cannot be encoded"):
        board.to_psv(mv="bad")


class PartialList(list):
    """Refuses the item at index 5."""

    def __setitem__(self, index, value):
        if index == 5:
            raise KeyError("refused")
        super().__setitem__(index, value)


@pytest.mark.parametrize("method, field, refusal", [("to_hcp", "hcp", HCP_REFUSAL), ("to_packed_sfen", "sfen", PSFEN_REFUSAL)])
def test_single_field_output(method, field, refusal):
    board = Board(MIDGAME)
    expected = getattr(board, method)()
    write = getattr(board, method)
    for out in (bytearray(32), [0] * 32, numpy.zeros(32, numpy.uint8)):
        assert write(out=out) is None
        assert bytes(bytearray(out)) == expected
    rows = numpy.zeros(2, numpy.dtype([(field, numpy.uint8, 32)]))
    assert write(rows) is None
    assert rows[0][field].tobytes() == expected and not rows[1][field].any()
    raises(TypeError, "'bytes' object does not support item assignment", lambda: write(out=bytes(32)))
    for bad in (bytearray(31), {field: bytearray(32)}, 5, numpy.zeros(1, numpy.dtype([("other", numpy.uint8, 32)]))):
        raises(TypeError, refusal, lambda: write(out=bad))
    partial = PartialList([0] * 32)
    with pytest.raises(KeyError):
        write(out=partial)
    assert partial[:5] == list(expected[:5]) and partial[5:] == [0] * 27


@pytest.mark.parametrize("method", ["to_psv", "to_hcpe"])
def test_record_output_into_buffers(method):
    board = Board(MIDGAME)
    write = lambda out: getattr(board, method)(score=-3, game_result=2, out=out)
    expected = write(None)
    for out in (bytearray(len(expected)), [0] * len(expected), numpy.zeros(len(expected), numpy.uint8)):
        assert write(out) is None
        assert bytes(bytearray(out)) == expected


def test_psv_rows_in_numpy_arrays():
    rows = numpy.zeros(4, _tavlon.dtype.PackedSfenValue)
    board = Board(MIDGAME)
    board.to_psv(mv="7g7f", score=-300, game_result=GameResult.WHITE_WIN, game_ply=77, out=rows)  # row 0
    board.to_psv(mv=Move(P_DROP_5E), score=12, game_result=1, out=rows[1])  # a structured scalar
    board.to_psv(out=rows[2:3])  # a one-row slice
    for i, (mv, score, ply, result) in enumerate([(7739, -300, 77, 1), (P_DROP_5E, 12, 124, 1), (0, 0, 124, 7)]):
        assert rows[i]["sfen"].tobytes() == board.to_packed_sfen()
        assert (rows[i]["move"], rows[i]["score"], rows[i]["game_ply"], rows[i]["game_result"]) == (mv, score, ply, result)
        assert rows[i]["padding"] == 0
    assert not rows[3]["sfen"].any()
    assert rows.tobytes()[40:80] == board.to_psv(mv=Move(P_DROP_5E), score=12, game_result=1)


def test_hcpe_rows_in_numpy_arrays():
    hcpe = _tavlon.dtype.HuffmanCodedPosAndEval
    board = Board(MIDGAME)
    one = numpy.zeros(1, hcpe)
    assert board.to_hcpe(best_move="P*5e", score=-1, game_result=2, out=one) is None
    assert one.tobytes() == board.to_hcpe(best_move="P*5e", score=-1, game_result=2)
    assert (one[0]["eval"], one[0]["bestMove16"], one[0]["gameResult"], one[0]["dummy"]) == (-1, APERY_P_DROP_5E, 2, 0)
    rows = numpy.zeros(3, hcpe)
    board.to_hcpe(game_result=1, out=rows[2])
    assert rows[2]["hcp"].tobytes() == board.to_hcp() and rows[2]["gameResult"] == 1
    assert not rows[:2]["hcp"].any()


def test_records_into_mappings():
    board = Board(MIDGAME)
    row = {"sfen": bytearray(32)}
    board.to_psv(score=5, game_result=0, out=row)
    assert list(row) == ["sfen", "score", "move", "game_ply", "game_result", "padding"]
    assert row == {"sfen": bytearray(board.to_packed_sfen()), "score": 5, "move": 0, "game_ply": 124, "game_result": 0,
                   "padding": 0}
    rows = [{"hcp": [0] * 32}]
    board.to_hcpe(game_result=2, out=rows)
    assert bytes(rows[0]["hcp"]) == board.to_hcp() and list(rows[0])[1:] == ["eval", "bestMove16", "gameResult", "dummy"]
    raises(TypeError, HCPE_REFUSAL, lambda: board.to_hcpe(game_result=2, out={"hcp": [0] * 31}))


class RefusingPadding(dict):
    def __setitem__(self, key, value):
        if key == "padding":
            raise ValueError("no padding here")
        super().__setitem__(key, value)


def test_failed_row_attempts_keep_what_they_wrote():
    board = Board(MIDGAME)
    row = RefusingPadding(sfen=bytearray(32))
    raises(TypeError, PSV_REFUSAL, lambda: board.to_psv(out=row))
    assert row["sfen"] == board.to_packed_sfen() and row["game_result"] == 7 and "padding" not in row


class Reentrant(list):
    """Calls back into the board while the writer holds it."""

    def __init__(self, board):
        super().__init__([0] * 32)
        self.board, self.seen = board, []

    def __setitem__(self, index, value):
        if index == 0:
            self.seen.append(self.board.to_sfen())
            with pytest.raises(RuntimeError, match="^Already borrowed$"):
                self.board.set_packed_sfen(bytes(32))
        super().__setitem__(index, value)


def test_writers_hold_a_shared_borrow_while_assigning():
    board = Board(MIDGAME)
    out = Reentrant(board)
    board.to_packed_sfen(out=out)
    assert out.seen == [MIDGAME] and bytes(out) == board.to_packed_sfen()
    assert board.to_sfen() == MIDGAME


@pytest.mark.parametrize("sfen", [START, MIDGAME, "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124"])
def test_setters_restore_the_position(sfen):
    board = Board(sfen)
    hcp, packed = board.to_hcp(), board.to_packed_sfen()
    target = Board()
    assert target.set_hcp(hcp, game_ply=7) is None
    assert target.to_sfen() == sfen.rsplit(" ", 1)[0] + " 7"
    assert target.set_packed_sfen(packed) is None
    assert target.to_sfen() == sfen.rsplit(" ", 1)[0] + " 1"
    target.set_hcp(hcp)
    assert target.game_ply == 1


@pytest.mark.parametrize(
    "wrap",
    [
        lambda b: b,
        lambda b: bytearray(b),
        lambda b: list(b),
        lambda b: tuple(b),
        lambda b: numpy.frombuffer(b, numpy.uint8),
        lambda b: {"FIELD": b},
        lambda b: [{"FIELD": b}],
        lambda b: [b],
        lambda b: [list(b)],
    ],
)
@pytest.mark.parametrize("setter, getter, field", [("set_hcp", "to_hcp", "hcp"), ("set_packed_sfen", "to_packed_sfen", "sfen")])
def test_setter_inputs(wrap, setter, getter, field):
    source = Board(MIDGAME)
    encoded = getattr(source, getter)()
    wrapped = wrap(encoded)
    if isinstance(wrapped, dict):
        wrapped = {field: encoded}
    elif isinstance(wrapped, list) and wrapped and isinstance(wrapped[0], dict):
        wrapped = [{field: encoded}]
    board = Board()
    getattr(board, setter)(wrapped)
    assert board.to_sfen().rsplit(" ", 1)[0] == MIDGAME.rsplit(" ", 1)[0]


def test_setter_inputs_from_structured_arrays():
    source = Board(MIDGAME)
    hcps = numpy.zeros(1, _tavlon.dtype.HuffmanCodedPos)
    source.to_hcp(out=hcps)
    psvs = numpy.zeros(2, _tavlon.dtype.PackedSfenValue)
    source.to_psv(out=psvs)
    for setter, value in (("set_hcp", hcps), ("set_packed_sfen", psvs), ("set_packed_sfen", psvs[0])):
        board = Board()
        getattr(board, setter)(value)
        assert board.to_sfen().rsplit(" ", 1)[0] == MIDGAME.rsplit(" ", 1)[0]


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda b: b.set_hcp(bytes(31)), ValueError, "hcp must be 32 bytes"),
        (lambda b: b.set_hcp([bytes(33)]), ValueError, "hcp must be 32 bytes"),
        (lambda b: b.set_packed_sfen(bytearray(33)), ValueError, "psfen must be 32 bytes"),
        (lambda b: b.set_hcp("x" * 32), TypeError, "hcp must be bytes-like, uint8[32], or HuffmanCodedPos ndarray with 'hcp' field"),
        (lambda b: b.set_hcp([256] * 32), TypeError, "hcp must be bytes-like, uint8[32], or HuffmanCodedPos ndarray with 'hcp' field"),
        (lambda b: b.set_hcp(None), TypeError, "hcp must be bytes-like, uint8[32], or HuffmanCodedPos ndarray with 'hcp' field"),
        (lambda b: b.set_packed_sfen({}), TypeError, "psfen must be bytes-like, uint8[32], or PackedSfen ndarray with 'sfen' field"),
        (lambda b: b.set_hcp(bytes(32), game_ply=65536), ValueError, "game_ply must fit in uint16 range (0..65535)"),
        (lambda b: b.set_hcp(bytes(31), game_ply=65536), ValueError, "game_ply must fit in uint16 range (0..65535)"),
        (lambda b: b.set_hcp(bytes(32), game_ply=-1), OverflowError, "out of range integral type conversion attempted"),
        (lambda b: b.set_hcp(bytes(32), game_ply=None), TypeError, "argument 'game_ply': 'NoneType' object cannot be interpreted as an integer"),
        (lambda b: b.set_hcp(bytes(32)), ValueError, "invalid huffman cursor"),
        (lambda b: b.set_hcp(bytes([162]) + Board().to_hcp()[1:]), ValueError, "invalid king square in HuffmanCodedPos: 81"),
        (lambda b: b.set_packed_sfen(b"\xff" * 32), ValueError, "InvalidCursor"),
    ],
)
def test_setter_errors_leave_the_board_unchanged(call, error, message):
    board = Board(MIDGAME)
    raises(error, message, lambda: call(board))
    assert board.to_sfen() == MIDGAME


class EndlessBytes:
    """A sequence whose iteration never ends; it refuses to be read far past 32 items."""

    def __init__(self):
        self.reads = 0

    def __getitem__(self, index):
        if not isinstance(index, int):
            raise TypeError("indices only")
        self.reads += 1
        if self.reads > 1000:
            raise RuntimeError("read far past the encoding's size")
        return 0


@pytest.mark.parametrize(
    "setter, message", [("set_hcp", "hcp must be 32 bytes"), ("set_packed_sfen", "psfen must be 32 bytes")]
)
def test_setters_stop_reading_an_endless_sequence(setter, message):
    board = Board(MIDGAME)
    endless = EndlessBytes()
    raises(ValueError, message, lambda: getattr(board, setter)(endless))
    assert endless.reads == 33
    assert board.to_sfen() == MIDGAME

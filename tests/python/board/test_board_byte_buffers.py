"""Rows written into and read from byte buffers in one copy must match the item-by-item route:
the same bytes, the same errors, and the item route kept for everything that is not a plain
contiguous buffer of unsigned bytes or a writable numpy row of the module's own dtype."""

import array

import numpy
import pytest

import _tavlon
from _tavlon import Board
from board_helpers import MIDGAME

HCP_REFUSAL = "out must be writable uint8[32] or HuffmanCodedPos ndarray with 'hcp' field"

WRITERS = {
    "to_hcp": lambda board, out: board.to_hcp(out=out),
    "to_packed_sfen": lambda board, out: board.to_packed_sfen(out=out),
    "to_psv": lambda board, out: board.to_psv(mv="7g7f", score=-3, game_result=2, out=out),
    "to_hcpe": lambda board, out: board.to_hcpe(best_move="7g7f", score=-3, game_result=2, out=out),
}


def outcome(call):
    try:
        return call()
    except (TypeError, ValueError, OverflowError) as error:
        return type(error), str(error)


@pytest.mark.parametrize("writer", WRITERS)
@pytest.mark.parametrize(
    "make, read",
    [
        (bytearray, bytes),
        (lambda n: numpy.zeros(n, numpy.uint8), bytes),
        (lambda n: memoryview(bytearray(n)), bytes),
        (lambda n: array.array("B", bytes(n)), bytes),
        (lambda n: numpy.zeros(2 * n, numpy.uint8)[::2], bytes),  # strided: item by item
        (lambda n: numpy.zeros((1, n), numpy.uint8)[0], bytes),
    ],
)
def test_buffers_receive_the_bytes_of_the_item_route(writer, make, read):
    board = Board(MIDGAME)
    expected = WRITERS[writer](board, None)
    items = [0] * len(expected)
    WRITERS[writer](board, items)
    out = make(len(expected))
    assert WRITERS[writer](board, out) is None
    assert read(out) == bytes(items) == expected


@pytest.mark.parametrize("writer", WRITERS)
def test_buffers_that_are_not_unsigned_bytes_keep_the_item_routes_errors(writer):
    board = Board(MIDGAME)
    size = len(WRITERS[writer](board, None))
    # Signed bytes refuse values above 127 item by item; a copy would have stored them.
    signed = numpy.zeros(size, numpy.int8)
    assert outcome(lambda: WRITERS[writer](board, signed))[0] is OverflowError
    # Read-only memory and buffers of another size fail as they did before.
    assert outcome(lambda: WRITERS[writer](board, memoryview(bytes(size)))) == (
        TypeError, "cannot modify read-only memory")
    short, longer = outcome(lambda: WRITERS[writer](board, bytearray(size - 1))), outcome(
        lambda: WRITERS[writer](board, numpy.zeros(size + 1, numpy.uint8)))
    assert short == longer and short[0] is TypeError


@pytest.mark.parametrize(
    "wrap",
    [
        lambda b: memoryview(b),
        lambda b: array.array("B", b),
        lambda b: numpy.frombuffer(b, numpy.uint8),
        lambda b: numpy.repeat(numpy.frombuffer(b, numpy.uint8), 2)[::2],  # strided: item by item
        lambda b: [numpy.frombuffer(b, numpy.uint8)],
    ],
)
@pytest.mark.parametrize("setter, getter", [("set_hcp", "to_hcp"), ("set_packed_sfen", "to_packed_sfen")])
def test_setters_read_buffers_like_the_bytes(wrap, setter, getter):
    encoded = getattr(Board(MIDGAME), getter)()
    board = Board()
    getattr(board, setter)(wrap(encoded))
    assert board.to_sfen().rsplit(" ", 1)[0] == MIDGAME.rsplit(" ", 1)[0]


@pytest.mark.parametrize(
    "value",
    [
        numpy.zeros(33, numpy.uint8),
        memoryview(bytes(31)),
        numpy.frombuffer(Board(MIDGAME).to_hcp(), numpy.int8),  # negative items: not bytes
        numpy.zeros((1, 32), numpy.uint16),
    ],
)
def test_setter_buffer_errors_match_the_item_route(value):
    board = Board()
    as_list = value.tolist() if hasattr(value, "tolist") else list(value)
    assert outcome(lambda: board.set_hcp(value)) == outcome(lambda: board.set_hcp(as_list))
    assert board.to_sfen() == Board().to_sfen()


ROW_DTYPES = {
    "to_hcp": _tavlon.dtype.HuffmanCodedPos,
    "to_packed_sfen": _tavlon.dtype.PackedSfen,
    "to_psv": _tavlon.dtype.PackedSfenValue,
    "to_hcpe": _tavlon.dtype.HuffmanCodedPosAndEval,
}


@pytest.mark.parametrize("writer", WRITERS)
@pytest.mark.parametrize(
    "row",
    [
        lambda rows: rows[3],  # a structured scalar viewing the array
        lambda rows: rows[3:4],
        lambda rows: rows[3:6],  # several rows: the first one is written
        lambda rows: rows[::-1][2:3],  # negative strides
        lambda rows: rows[1::2][1],
        lambda rows: rows.reshape(1, 6)[0][3:],  # a view of a view
    ],
)
@pytest.mark.parametrize("rebuilt", [False, True])
def test_module_rows_receive_the_bytes_returned(writer, row, rebuilt):
    board = Board(MIDGAME)
    expected = WRITERS[writer](board, None)
    dtype = ROW_DTYPES[writer]
    if rebuilt:  # an equal dtype that is not the module's object
        dtype = _tavlon.dtype.dtype_getattr(writer_dtype_name(writer))
    rows = numpy.zeros(6, dtype)
    assert WRITERS[writer](board, row(rows)) is None
    written = [i for i in range(6) if rows[i].tobytes() != bytes(len(expected))]
    assert len(written) == 1 and rows[written[0]].tobytes() == expected


def writer_dtype_name(writer):
    return {"to_hcp": "HuffmanCodedPos", "to_packed_sfen": "PackedSfen", "to_psv": "PackedSfenValue",
            "to_hcpe": "HuffmanCodedPosAndEval"}[writer]


@pytest.mark.parametrize("writer", ["to_psv", "to_hcpe"])
@pytest.mark.parametrize("row", [lambda rows: rows[1], lambda rows: rows[1:2]])
def test_the_same_fields_in_another_layout_are_written_field_by_field(writer, row):
    board = Board(MIDGAME)
    module = ROW_DTYPES[writer]
    reordered = numpy.dtype([(name, module.fields[name][0]) for name in reversed(module.names)])
    expected = numpy.frombuffer(WRITERS[writer](board, None), module)[0]
    rows = numpy.zeros(3, reordered)
    assert WRITERS[writer](board, row(rows)) is None
    for name in module.names:
        assert rows[1][name].tobytes() == expected[name].tobytes()
    assert not rows[0].tobytes().strip(b"\0") and not rows[2].tobytes().strip(b"\0")


@pytest.mark.parametrize("writer", WRITERS)
def test_module_rows_that_are_not_written_in_place_keep_the_item_rules(writer):
    board = Board(MIDGAME)
    record = WRITERS[writer](board, None)
    dtype = ROW_DTYPES[writer]
    # The same fields and one more: the item rules treat it alike, the copy never takes it.
    twin = numpy.dtype(dtype.descr + [("extra", numpy.uint8)])
    read_only = {dtype: numpy.zeros(3, dtype), twin: numpy.zeros(3, twin)}
    for rows in read_only.values():
        rows.flags.writeable = False
    for shape in (lambda rows: rows[1], lambda rows: rows[1:2], lambda rows: rows, lambda rows: rows[:0],
                  lambda rows: memoryview(rows.copy())):
        mine, theirs = (outcome(lambda: WRITERS[writer](board, shape(read_only[d]))) for d in (dtype, twin))
        assert mine == theirs and mine[0] in (TypeError, ValueError)
    assert not read_only[dtype].tobytes().strip(b"\0")
    # An array as long as the record takes the byte rule: each byte assigned to a whole row.
    as_long, items = numpy.zeros(len(record), dtype), numpy.zeros(len(record), dtype)

    def item_route():
        for i, byte in enumerate(record):
            items[i] = byte

    assert outcome(lambda: WRITERS[writer](board, as_long)) == outcome(item_route)
    assert as_long.tobytes() == items.tobytes()


def test_single_field_rows_of_another_layout_keep_the_refusal():
    board = Board(MIDGAME)
    shifted = numpy.dtype({"names": ["hcp"], "formats": [(numpy.uint8, 32)], "offsets": [2], "itemsize": 34})
    rows = numpy.zeros(2, shifted)
    assert outcome(lambda: board.to_hcp(out=rows[0])) == (TypeError, HCP_REFUSAL)
    board.to_hcp(out=rows[1:2])
    assert rows[1]["hcp"].tobytes() == board.to_hcp() and rows.tobytes()[34:36] == bytes(2)

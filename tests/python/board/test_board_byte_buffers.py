"""Rows written into and read from byte buffers in one copy must match the item-by-item route:
the same bytes, the same errors, and the item route kept for everything that is not a plain
contiguous buffer of unsigned bytes."""

import array

import numpy
import pytest

from _tavlon import Board
from board_helpers import MIDGAME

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

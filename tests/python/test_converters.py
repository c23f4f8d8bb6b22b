import pathlib

import pytest

import _tavlon
from process_helpers import run_python

MOVE_7G7F = 60 << 7 | 59
DROP_P_7F = 0x4000 | 1 << 7 | 59


@pytest.mark.parametrize(
    "value, expected",
    [
        (7, 7),
        (0, 0),
        (65535, 65535),
        (_tavlon.Move(258), 258),
        (_tavlon.Move32(5 << 16 | 1234), 1234),
    ],
)
def test_to_move_accepts_moves_and_ints(value, expected):
    move = _tavlon.to_move(value)
    assert type(move) is _tavlon.Move
    assert move.value == expected


@pytest.mark.parametrize(
    "value, error, message",
    [
        ("7g7f", TypeError, "to_move() expects Move, Move32, or int"),
        (7.0, TypeError, "to_move() expects Move, Move32, or int"),
        (None, TypeError, "to_move() expects Move, Move32, or int"),
        (65536, ValueError, "move must fit in uint16 range"),
        (-1, ValueError, "move must fit in uint16 range"),
        (2**127 - 1, ValueError, "move must fit in uint16 range"),
        (-(2**127), ValueError, "move must fit in uint16 range"),
        (2**127, ValueError, "move must be an integer fitting in uint16 range"),
        (-(2**127) - 1, ValueError, "move must be an integer fitting in uint16 range"),
        (2**200, ValueError, "move must be an integer fitting in uint16 range"),
        (True, ValueError, "move must be an integer fitting in uint16 range"),
        (False, ValueError, "move must be an integer fitting in uint16 range"),
    ],
)
def test_to_move_refusals(value, error, message):
    with pytest.raises(error) as raised:
        _tavlon.to_move(value)
    assert type(raised.value) is error
    assert str(raised.value) == message


def test_extract_uint16_reads_int_subclasses_by_their_text(hooks):
    class Text(int):
        def __str__(self):
            return "12"

    assert hooks.uint16(Text(99)) == 12
    assert hooks.uint16("5") is None
    with pytest.raises(ValueError, match="^value must fit in uint16 range$"):
        hooks.uint16(70000)


@pytest.mark.parametrize(
    "value, expected",
    [
        ("7g7f", MOVE_7G7F),
        ("P*7f", DROP_P_7F),
        ("resign", 258),
        ("0000", 129),
        (MOVE_7G7F, MOVE_7G7F),
        (("Move", 3), 3),
        (("Move32", 7 << 16 | 9), 9),
    ],
)
def test_move_like_forms(hooks, value, expected):
    if isinstance(value, tuple):  # an instance of the hooks module's own move classes
        value = getattr(hooks, value[0])(value[1])
    assert hooks.move_like(value) == expected


@pytest.mark.parametrize(
    "value, error, message",
    [
        ("7g7z", ValueError, "move must be valid USI move when passed as str"),
        (7.0, TypeError, "move must be Move, Move32, int, or USI str"),
        ("\udcff", TypeError, "move must be Move, Move32, int, or USI str"),
        (65536, ValueError, "move must fit in uint16 range"),
    ],
)
def test_move_like_refusals(hooks, value, error, message):
    with pytest.raises(error) as raised:
        hooks.move_like(value)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    "value",
    [0, 129, 258, 387, 516, 81, 80 << 7 | 81, 81 << 7 | 5, 0x4000 | 0 << 7 | 5, 0x4000 | 8 << 7 | 5],
)
def test_normal_move_refuses_special_and_impossible(hooks, value):
    with pytest.raises(ValueError, match="^move must be a normal move$"):
        hooks.normal_move(value)


def test_normal_move_accepts_drop_with_promotion_bit(hooks):
    assert hooks.normal_move(0x8000 | DROP_P_7F) == 0x8000 | DROP_P_7F
    assert hooks.normal_move("7g7f") == MOVE_7G7F


def test_path_like(hooks):
    assert hooks.path_like("a/b.pack") == "a/b.pack"
    assert hooks.path_like(pathlib.Path("a/b.pack")) == "a/b.pack"
    with pytest.raises(TypeError) as raised:
        hooks.path_like(b"a/b.pack")
    assert str(raised.value) == "'bytes' object cannot be cast as 'str'"
    with pytest.raises(TypeError, match="^expected str, bytes or os.PathLike object"):
        hooks.path_like(3)


def test_metadatas_accepted_forms(hooks):
    assert hooks.metadatas() is None
    assert hooks.metadatas(metadatas=None) is None
    assert hooks.metadatas(metadatas=[]) == []
    assert hooks.metadatas(metadatas=b"") == []
    given = [b"a", None, bytearray(b"b"), [1, 2]]
    assert hooks.metadatas(metadatas=given) == [b"a", None, b"b", b"\x01\x02"]
    assert hooks.metadatas(metadatas=(b"x",)) == [b"x"]


@pytest.mark.parametrize(
    "value, error, message",
    [
        ("ab", TypeError, "argument 'metadatas': a str cannot be extracted into a list"),
        (["ab"], TypeError, "argument 'metadatas': a str cannot be extracted into a list"),
        ([300], TypeError, "argument 'metadatas': 'int' object cannot be cast as 'Sequence'"),
        ({}, TypeError, "argument 'metadatas': 'dict' object cannot be cast as 'Sequence'"),
        (b"ab", TypeError, "argument 'metadatas': 'int' object cannot be cast as 'Sequence'"),
        ([[256]], OverflowError, "out of range integral type conversion attempted"),
        ([[-1]], OverflowError, "out of range integral type conversion attempted"),
        ([["x"]], TypeError, "argument 'metadatas': 'str' object cannot be interpreted as an integer"),
    ],
)
def test_metadatas_refusals(hooks, value, error, message):
    with pytest.raises(error) as raised:
        hooks.metadatas(metadatas=value)
    assert type(raised.value) is error
    assert str(raised.value) == message


def test_metadatas_iteration_error_passes(hooks):
    class Broken(list):
        def __iter__(self):
            raise KeyError("boom")

    with pytest.raises(KeyError):
        hooks.metadatas(metadatas=Broken([b"a"]))


def test_sequence_test_without_collections_abc_raises(hooks):
    # A fresh process: the Sequence type is looked up once, on the first object that needs it.
    code = """
import sys
import _tavlon_testhooks as hooks
sys.modules["collections.abc"] = None
try:
    hooks.metadatas(metadatas={})
except ImportError:
    print("ImportError")
"""
    result = run_python(code)
    assert (result.returncode, result.stdout) == (0, "ImportError\n"), result.stderr

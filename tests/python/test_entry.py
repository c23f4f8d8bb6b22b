import pytest

import _tavlon
from thread_helpers import in_thread


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda h: h.add(), "add() missing 2 required positional arguments: 'a' and 'b'"),
        (lambda h: h.add(1), "add() missing 1 required positional argument: 'b'"),
        (lambda h: h.add3(), "add3() missing 3 required positional arguments: 'a', 'b', and 'c'"),
        (lambda h: h.add3(b=1), "add3() missing 2 required positional arguments: 'a' and 'c'"),
        (lambda h: h.add(1, 2, 3), "add() takes 2 positional arguments but 3 were given"),
        (lambda h: h.add(1, b=2, c=3), "add() got an unexpected keyword argument 'c'"),
        (lambda h: h.add(1, 2, a=3), "add() got multiple values for argument 'a'"),
        (lambda h: h.make_sealed(1), "make_sealed() takes 0 positional arguments but 1 was given"),
        (lambda h: h.Cell(1, 2), "Cell.__new__() takes from 0 to 1 positional arguments but 2 were given"),
        (lambda h: h.Cell.ZERO.combine(), "Cell.combine() missing 1 required positional argument: 'other'"),
        (lambda h: h.Cell.ZERO.combine(h.Cell(), 1, 2),
         "Cell.combine() takes from 1 to 2 positional arguments but 3 were given"),
        (lambda h: h.Cell.from_pair(a=1, c=2), "Cell.from_pair() got an unexpected keyword argument 'c'"),
        (lambda h: h.Cell.ZERO.combine(h.Cell(), **{"\udcff": 1}),
         "Cell.combine() got an unexpected keyword argument '\udcff'"),
        (lambda h: _tavlon.Move(), "Move.__new__() missing 1 required positional argument: 'value'"),
    ],
)
def test_argument_matching_messages(hooks, call, message):
    with pytest.raises(TypeError) as raised:
        call(hooks)
    assert str(raised.value) == message


def test_arguments_by_keyword_and_defaults(hooks):
    cell = hooks.Cell(3)
    assert cell.combine(hooks.Cell(1)) == "4 -"
    assert cell.combine(other=hooks.Cell(1), scale=2, offset=10, label="x") == "17 x"
    assert cell.combine(hooks.Cell(1), label=None) == "4 -"
    assert cell.maybe() == -1 and cell.maybe(None) == -1 and cell.maybe(hooks.Cell(8)) == 8
    assert hooks.Cell.from_pair(b=2, a=1).value == 12


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda h: h.Cell(3).combine(5), "argument 'other': 'int' object cannot be cast as 'Cell'"),
        (lambda h: h.Cell(3).combine(None), "argument 'other': 'NoneType' object cannot be cast as 'Cell'"),
        (lambda h: h.Cell(3).combine(_tavlon.Move(1)), "argument 'other': 'Move' object cannot be cast as 'Cell'"),
        (lambda h: h.Cell(3).combine(h.Cell(), label=5), "argument 'label': 'int' object cannot be cast as 'str'"),
        (lambda h: h.Cell(3).maybe(1), "argument 'other': 'int' object cannot be cast as 'Cell'"),
        (lambda h: h.add("1", 2), "argument 'a': 'str' object cannot be interpreted as an integer"),
    ],
)
def test_conversion_type_errors_name_the_argument(hooks, call, message):
    with pytest.raises(TypeError) as raised:
        call(hooks)
    assert str(raised.value) == message


class IndexError_(TypeError):
    pass


class RaisesFromIndex:
    def __init__(self, error):
        self.error = error

    def __index__(self):
        raise self.error


def test_wrapped_type_error_keeps_the_replaced_errors_own_cause(hooks):
    cause = ValueError("inner")
    error = TypeError("bad index")
    error.__cause__ = cause
    with pytest.raises(TypeError) as raised:
        hooks.add(RaisesFromIndex(error), 1)
    assert str(raised.value) == "argument 'a': bad index"
    assert raised.value.__cause__ is cause
    with pytest.raises(TypeError) as raised:
        hooks.add(RaisesFromIndex(TypeError("plain")), 1)
    assert raised.value.__cause__ is None


def test_type_error_subclass_and_other_errors_pass_unchanged(hooks):
    error = IndexError_("subclass")
    with pytest.raises(IndexError_) as raised:
        hooks.add(RaisesFromIndex(error), 1)
    assert raised.value is error
    with pytest.raises(OverflowError):
        hooks.add(2**63, 1)


def test_reading_inside_a_mutating_member_is_refused(hooks):
    cell = hooks.Cell(1)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        cell.mutate(lambda: cell.value)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        cell.mutate(lambda: hooks.Cell(0).combine(cell))
    # Released again: both kinds of member work afterwards.
    assert cell.value == 3
    assert cell.mutate(lambda: 5) == 5


def test_mutating_inside_a_reading_member_is_refused(hooks):
    cell = hooks.Cell(1)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        cell.read(lambda: cell.mutate(lambda: None))
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        cell.read(lambda: setattr(cell, "value", 3))
    assert cell.read(lambda: cell.read(lambda: cell.value)) == 1
    cell.value = 4
    assert cell.value == 4


def test_comparison_with_unreachable_self_is_not_implemented(hooks):
    cell = hooks.Cell(1)
    assert cell == hooks.Cell(1) and cell != hooks.Cell(2)
    with pytest.raises(TypeError, match="Cell only supports == and !="):
        cell < hooks.Cell(2)
    assert cell.mutate(lambda: cell.__eq__(hooks.Cell(2))) is NotImplemented


def test_setters(hooks):
    cell = hooks.Cell(1)
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del cell.value
    with pytest.raises(TypeError, match="^argument 'value': 'str' object cannot be interpreted as an integer$"):
        cell.value = "x"
    with pytest.raises(AttributeError):
        cell.read_only = 1


def test_slots(hooks):
    cell = hooks.Cell(5)
    assert repr(cell) == "Cell(5)" and len(cell) == 5 and hash(cell) == 5
    assert hash(hooks.Cell(-1)) == -2


def test_unsendable_object_is_refused_on_another_thread(hooks):
    owned = hooks.Owned()
    outcome = in_thread(owned.touch)
    error = outcome["error"]
    assert not isinstance(error, Exception) and isinstance(error, BaseException)
    assert str(error) == "tavlon::PyOwned is unsendable, but sent to another thread"
    assert owned.touch() == 7


def test_unsendable_object_dropped_on_another_thread_is_reported(hooks):
    import sys

    reports = []
    previous = sys.unraisablehook
    sys.unraisablehook = reports.append
    try:
        holder = [hooks.Owned()]
        in_thread(holder.clear)
    finally:
        sys.unraisablehook = previous
    assert len(reports) == 1
    assert isinstance(reports[0].exc_value, RuntimeError)
    assert str(reports[0].exc_value) == "tavlon::PyOwned is unsendable, but is being dropped on another thread"


# Calling a class takes the fast calling convention; Class.__new__(Class, ...) passes a tuple and
# a dict. Both must match, convert and refuse alike, with and without keywords.
@pytest.mark.parametrize(
    "args, kwargs",
    [
        ((), {}),
        ((4,), {}),
        ((), {"value": 4}),
        ((None,), {}),
        ((1, 2), {}),
        ((4,), {"value": 4}),
        ((), {"valu": 4}),
        (("4",), {}),
    ],
)
def test_constructor_calls_by_either_convention_agree(hooks, args, kwargs):
    def outcome(make):
        try:
            return repr(make())
        except TypeError as error:
            return type(error), str(error)

    assert outcome(lambda: hooks.Cell(*args, **kwargs)) == outcome(
        lambda: hooks.Cell.__new__(hooks.Cell, *args, **kwargs))


# Positional calls skip the argument matcher; keywords still go through it.
@pytest.mark.parametrize(
    "by_keyword, by_position",
    [
        (lambda b: b.piece_on(square=_tavlon.Square(40)), lambda b: b.piece_on(_tavlon.Square(40))),
        (lambda b: b.is_legal_move(move=_tavlon.Move.from_usi("7g7f")),
         lambda b: b.is_legal_move(_tavlon.Move.from_usi("7g7f"))),
        (lambda b: _tavlon.Move(value=60 << 7 | 59), lambda b: _tavlon.Move(60 << 7 | 59)),
        (lambda b: _tavlon.Move.from_usi(usi="7g7f"), lambda b: _tavlon.Move.from_usi("7g7f")),
        (lambda b: b.to_hcp(out=None), lambda b: b.to_hcp()),
        (lambda b: b.push_usi(usi="7g7f"), lambda b: b.push_usi("7g7f")),
    ],
)
def test_keywords_reach_the_same_members(by_keyword, by_position):
    assert by_keyword(_tavlon.Board()) == by_position(_tavlon.Board())

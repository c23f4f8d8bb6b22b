import pytest

from _tavlon import TimeControl


def test_fields_spec_and_repr():
    control = TimeControl(600, 30, 0)
    assert (control.base_seconds, control.byoyomi_seconds, control.increment_seconds) == (600, 30, 0)
    assert control.to_spec() == "600+30+0"
    assert repr(control) == "TimeControl(base_seconds=600, byoyomi_seconds=30, increment_seconds=0)"
    assert TimeControl(base_seconds=1, increment_seconds=3, byoyomi_seconds=2).to_spec() == "1+2+3"
    assert TimeControl.__text_signature__ == "(base_seconds, byoyomi_seconds, increment_seconds)"


@pytest.mark.parametrize("args, error", [
    ((-1, 0, 0), OverflowError),
    ((0, 2**32, 0), OverflowError),
    ((0, 0, "1"), TypeError),
    ((0, 0, 1.0), TypeError),
])
def test_constructor_refuses_what_is_no_uint32(args, error):
    with pytest.raises(error):
        TimeControl(*args)


def test_compares_and_hashes_by_identity():
    a, b = TimeControl(600, 30, 0), TimeControl(600, 30, 0)
    assert a == a and a != b
    assert hash(a) != hash(b)
    with pytest.raises(AttributeError):
        a.base_seconds = 5


@pytest.mark.parametrize("spec, expected", [
    ("600+30+0", "600+30+0"),
    (" 600 + 30 + 0 ", "600+30+0"),
    ("1e3+30.0+0", "1000+30+0"),
    ("-0+0+0", "0+0+0"),
    ("4294967295+0+0", "4294967295+0+0"),
    ("4294967295.0+0+0", "4294967295+0+0"),
    ("\u300060\u3000+0+0", "60+0+0"),
])
def test_spec_reads_back_canonically(spec, expected):
    assert TimeControl.normalize_spec(spec) == expected
    assert TimeControl.from_spec(spec).to_spec() == expected


@pytest.mark.parametrize("spec", [
    "", "600+30", "600+30+0+", "600++0", "+600+30+0", "600+30+1.5", "600+30+-1", "600+30+4294967296",
    "nan+0+0", "inf+0+0", "600+30+0x10", "1e10+0+0",
])
def test_bad_specs(spec):
    for reader in (TimeControl.from_spec, TimeControl.normalize_spec):
        with pytest.raises(ValueError, match=r"^invalid time control spec$"):
            reader(spec)


def test_spec_must_be_str():
    with pytest.raises(TypeError, match=r"^argument 'spec': 'int' object cannot be cast as 'str'$"):
        TimeControl.from_spec(600)


# extract_time_control, through the test hooks: the dict form of what it reads.
def test_extract_forms(hooks):
    assert hooks.time_control(None) is None
    assert hooks.time_control(hooks.TimeControl(1, 2, 3)) == {
        "base_seconds": 1, "byoyomi_seconds": 2, "increment_seconds": 3}
    assert list(hooks.time_control("600+30+0")) == ["base_seconds", "byoyomi_seconds", "increment_seconds"]
    assert hooks.time_control({}) == {"base_seconds": 0, "byoyomi_seconds": 0, "increment_seconds": 0}
    assert hooks.time_control({"base_seconds": 600, "other": "x"})["base_seconds"] == 600
    assert hooks.time_control({"base_seconds": True, "increment_seconds": 2**32 - 1}) == {
        "base_seconds": 1, "byoyomi_seconds": 0, "increment_seconds": 2**32 - 1}


@pytest.mark.parametrize("value, error, message", [
    ({"base_seconds": "600"}, TypeError, "'base_seconds' must be int"),
    ({"base_seconds": -1}, TypeError, "'base_seconds' must be int"),
    ({"base_seconds": None}, TypeError, "'base_seconds' must be int"),
    ({"byoyomi_seconds": 2**32}, TypeError, "'byoyomi_seconds' must be int"),
    ({"increment_seconds": 1.0, "base_seconds": "x"}, TypeError, "'base_seconds' must be int"),
    ({"increment_seconds": 1.0}, TypeError, "'increment_seconds' must be int"),
    ("600+30", ValueError, "invalid time control spec"),
    ("\ud800+0+0", ValueError, "invalid time control spec"),
    (600, TypeError, "time control must be TimeControl, str, dict, or None"),
    ([600, 30, 0], TypeError, "time control must be TimeControl, str, dict, or None"),
])
def test_extract_errors(hooks, value, error, message):
    with pytest.raises(error) as raised:
        hooks.time_control(value)
    assert str(raised.value) == message

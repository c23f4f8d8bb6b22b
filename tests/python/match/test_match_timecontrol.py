"""Time controls as written on the command line, and the clock's rules move by move."""

import pytest

from _tavlon import Color

from tavlon.usi.limit import Limit
from tavlon.usi.match.timecontrol import Clock, MatchTimeControl


@pytest.mark.parametrize("text, control, canonical", [
    ("byoyomi=1000", MatchTimeControl(byoyomi_ms=1000), "byoyomi=1000"),
    ("time=60000+byoyomi=1000", MatchTimeControl(time_ms=60000, byoyomi_ms=1000), "time=60000+byoyomi=1000"),
    ("inc=500+time=10000", MatchTimeControl(time_ms=10000, increment_ms=500), "time=10000+inc=500"),
    ("nodes=1000", MatchTimeControl(nodes=1000), "nodes=1000"),
    ("depth=3", MatchTimeControl(depth=3), "depth=3"),
    ("movetime=250", MatchTimeControl(movetime_ms=250), "movetime=250"),
    ("nodes=0", MatchTimeControl(nodes=0), "nodes=0"),
    ("time=3000", MatchTimeControl(time_ms=3000), "time=3000"),
    ("nodes=2000 + byoyomi=1000", MatchTimeControl(byoyomi_ms=1000, nodes=2000), "byoyomi=1000+nodes=2000"),
])
def test_parse(text, control, canonical):
    assert MatchTimeControl.parse(text) == control
    assert control.to_text() == canonical
    assert MatchTimeControl.parse(canonical) == control


@pytest.mark.parametrize("text, message", [
    ("", "'' is none of time=N, byoyomi=N, inc=N, nodes=N, depth=N, movetime=N"),
    ("seconds=5", "'seconds=5' is none of"),
    ("byoyomi", "'byoyomi' is none of"),
    ("byoyomi=1s", "byoyomi takes a whole number, not '1s'"),
    ("byoyomi=1+byoyomi=2", "byoyomi is given twice"),
    ("byoyomi=1000+inc=100", "byoyomi and inc exclude each other"),
    ("movetime=100+time=1000", "movetime excludes time, byoyomi and inc"),
    ("byoyomi=-5", "byoyomi must not be negative"),
    ("byoyomi=0", "give a time, byoyomi, inc, movetime, nodes or depth"),
])
def test_parse_refuses(text, message):
    with pytest.raises(ValueError, match=message):
        MatchTimeControl.parse(text)


@pytest.mark.parametrize("text, record", [
    ("time=60000+byoyomi=10000", (60, 10, 0)), ("time=300000+inc=2000", (300, 0, 2)),
    ("byoyomi=100", None), ("nodes=1000", None), ("movetime=1000", None),
])
def test_record_time_control(text, record):
    found = MatchTimeControl.parse(text).to_record()
    assert (None if found is None else (found.base_seconds, found.byoyomi_seconds, found.increment_seconds)) == record


# Each row: the control, the margin, the moves as (side, milliseconds), and for each whether it
# kept to its time and the main time left to that side after it.
@pytest.mark.parametrize("text, margin, moves", [
    # Byoyomi alone: every move has the byoyomi and the margin.
    ("byoyomi=1000", 100, [(0, 1100, True, 0), (1, 1101, False, 0), (0, 50, True, 0)]),
    # Main time first, then byoyomi on every move once it is spent.
    ("time=1000+byoyomi=500", 100, [(0, 800, True, 200), (0, 700, True, 0), (0, 600, True, 0), (0, 601, False, 0),
                                    (1, 1600, True, 0)]),
    # An increment is earned with each move.
    ("time=1000+inc=500", 100, [(0, 200, True, 1300), (0, 1800, True, 0), (0, 601, False, 0), (0, 600, True, 0),
                                (1, 1601, False, 1000)]),
    ("time=1000", 0, [(0, 999, True, 1), (0, 2, False, 1), (0, 1, True, 0)]),
    ("movetime=300", 100, [(0, 400, True, 0), (1, 401, False, 0)]),
    ("nodes=100", 100, [(0, 10 ** 9, True, 0)]),
])
def test_clock_rules(text, margin, moves):
    control = MatchTimeControl.parse(text)
    clock = Clock(control, control, margin)
    for side, elapsed, kept, left in moves:
        color = Color.BLACK if side == 0 else Color.WHITE
        assert clock.charge(color, elapsed) == kept, (side, elapsed)
        assert clock.left_ms(color) == left


@pytest.mark.parametrize("text, fields", [
    ("time=1000+byoyomi=500", dict(btime_ms=1000, wtime_ms=1000, byoyomi_ms=500)),
    ("time=1000+inc=500", dict(btime_ms=1000, wtime_ms=1000, binc_ms=500, winc_ms=500)),
    ("movetime=300+nodes=5", dict(movetime_ms=300, nodes=5)),
    ("depth=4", dict(depth=4)),
])
def test_limit(text, fields):
    control = MatchTimeControl.parse(text)
    assert Clock(control, control, 100).limit(Color.BLACK) == Limit(**fields)


def test_limit_follows_the_clock_and_the_mover():
    clock = Clock(MatchTimeControl.parse("time=1000+byoyomi=500"), MatchTimeControl.parse("time=2000+byoyomi=100"), 0)
    assert clock.charge(Color.WHITE, 300)
    assert clock.limit(Color.BLACK) == Limit(btime_ms=1000, wtime_ms=1700, byoyomi_ms=500)
    assert clock.limit(Color.WHITE) == Limit(btime_ms=1000, wtime_ms=1700, byoyomi_ms=100)
    assert not clock.charge(Color.WHITE, 1801) and clock.charge(Color.BLACK, 1500)
    assert clock.left_ms(Color.BLACK) == 0


def test_each_side_keeps_its_own_control():
    clock = Clock(MatchTimeControl.parse("nodes=100"), MatchTimeControl.parse("time=1000+inc=100"), 0)
    assert clock.allowed_ms(Color.BLACK) is None and clock.allowed_ms(Color.WHITE) == 1100
    assert clock.limit(Color.BLACK) == Limit(nodes=100)
    assert clock.limit(Color.WHITE) == Limit(btime_ms=0, wtime_ms=1000, binc_ms=0, winc_ms=100)

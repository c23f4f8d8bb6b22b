import math

import pytest

from _tavlon import EngineInfo


def test_signature_and_defaults():
    assert EngineInfo.__text_signature__ == (
        "(eval=None, depth=None, nodes=None, seldepth=None, wall_time_ms=None, latency_delta_ms=None, extras=None)")
    info = EngineInfo()
    assert (info.eval, info.depth, info.nodes, info.seldepth) == (None, None, None, None)
    assert (info.wall_time_ms, info.latency_delta_ms, info.extras) == (None, None, {})
    assert repr(info) == "EngineInfo(eval=None, depth=None, nodes=None, seldepth=None)"
    assert repr(EngineInfo(35, 20)) == "EngineInfo(eval=Some(35), depth=Some(20), nodes=None, seldepth=None)"
    assert repr(EngineInfo(nodes=2**64 - 1, seldepth=0)) == (
        "EngineInfo(eval=None, depth=None, nodes=Some(18446744073709551615), seldepth=Some(0))")


# The evaluation is converted as 32 bits and clamped to 16.
@pytest.mark.parametrize("given, stored", [
    (0, 0), (32000, 32000), (-32000, -32000), (32001, 32001), (-32001, -32001),
    (40000, 32767), (-40000, -32768), (2**31 - 1, 32767), (-2**31, -32768),
])
def test_eval_is_clamped(given, stored):
    assert EngineInfo(eval=given).eval == stored
    info = EngineInfo()
    info.eval = given
    assert info.eval == stored


@pytest.mark.parametrize("name, value, error", [
    ("eval", 2**31, OverflowError),
    ("eval", -2**31 - 1, OverflowError),
    ("depth", 65536, OverflowError),
    ("depth", -1, OverflowError),
    ("seldepth", 70000, OverflowError),
    ("nodes", 2**64, OverflowError),
    ("nodes", -1, OverflowError),
    ("wall_time_ms", 2**63, OverflowError),
    ("eval", "1", TypeError),
    ("depth", 1.5, TypeError),
])
def test_integer_ranges(name, value, error):
    with pytest.raises(error):
        EngineInfo(**{name: value})
    info = EngineInfo(depth=3)
    with pytest.raises(error):
        setattr(info, name, value)
    assert info.depth == 3 and info.extras == {}


def test_type_errors_name_the_property_or_value():
    info = EngineInfo()
    with pytest.raises(TypeError, match=r"^argument 'depth': "):
        info.depth = "x"
    with pytest.raises(TypeError, match=r"^argument 'value': "):
        info.wall_time_ms = "x"
    with pytest.raises(TypeError, match=r"^argument 'nodes': "):
        EngineInfo(nodes="x")
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del info.eval


def test_time_values_live_in_the_extras():
    assert EngineInfo(wall_time_ms=5, extras={"wall_time_ms": 7}).wall_time_ms == 7
    assert EngineInfo(wall_time_ms=5, extras={"wall_time_ms": "slow"}).wall_time_ms is None
    assert EngineInfo(extras={"arena.wall_time_ms": 9}).wall_time_ms == 9
    # The key itself wins over the alternative, even when it holds another kind.
    assert EngineInfo(extras={"wall_time_ms": 1.5, "arena.wall_time_ms": 9}).wall_time_ms is None
    info = EngineInfo(latency_delta_ms=-3, extras={"arena.wall_time_ms": 9, "wall_time_ms": 4})
    assert info.extras == {"latency_delta_ms": -3, "arena.wall_time_ms": 9, "wall_time_ms": 4}
    info.wall_time_ms = None
    assert info.extras == {"latency_delta_ms": -3}
    info.latency_delta_ms = 8
    assert info.latency_delta_ms == 8 and info.extras == {"latency_delta_ms": 8}


@pytest.mark.parametrize("value, stored", [
    (True, True),
    (False, False),
    (-5, -5),
    (2**63 - 1, 2**63 - 1),
    (2**64, 1.8446744073709552e19),
    (1.5, 1.5),
    ("text", "text"),
    ("", ""),
])
def test_extra_values(value, stored):
    info = EngineInfo()
    info.set_extra("k", value)
    got = info.extras["k"]
    assert got == stored and type(got) is type(stored)


@pytest.mark.parametrize("value, error, message", [
    (math.nan, ValueError, "extras float values must be finite"),
    (math.inf, ValueError, "extras float values must be finite"),
    (None, TypeError, "extras values must be str, int, float, or bool"),
    (b"x", TypeError, "extras values must be str, int, float, or bool"),
    ([1], TypeError, "extras values must be str, int, float, or bool"),
])
def test_bad_extra_values(value, error, message):
    info = EngineInfo(extras={"k": 1})
    with pytest.raises(error) as raised:
        info.set_extra("k", value)
    assert str(raised.value) == message
    assert info.extras == {"k": 1}


def test_extras_methods():
    info = EngineInfo(wall_time_ms=1, extras={"a": "x", "": 0})
    assert info.remove_extra("a") == "x"
    assert info.remove_extra("a") is None
    assert info.extras == {"wall_time_ms": 1, "": 0}
    returned = info.extras
    returned["b"] = 1
    assert "b" not in info.extras
    info.clear_extras()
    assert info.extras == {} and info.wall_time_ms is None
    with pytest.raises(TypeError, match=r"^argument 'key': "):
        info.set_extra(1, 1)
    with pytest.raises(TypeError, match=r"^argument 'key': "):
        info.remove_extra(None)


@pytest.mark.parametrize("extras, error, message", [
    ({1: 1}, TypeError, "extras keys must be str"),
    ({"a": None}, TypeError, "extras values must be str, int, float, or bool"),
    ([("a", 1)], TypeError, "extras must be dict[str, str|int|float|bool]"),
    ({"a": math.nan}, ValueError, "extras float values must be finite"),
])
def test_bad_extras_dicts_keep_the_old_extras(extras, error, message):
    info = EngineInfo(extras={"old": 1})
    with pytest.raises(error) as raised:
        info.extras = extras
    assert str(raised.value) == message
    assert info.extras == {"old": 1}
    with pytest.raises(error) as raised:
        EngineInfo(extras=extras)
    assert str(raised.value) == message
    info.extras = None
    assert info.extras == {}


def test_a_hook_that_changes_the_extras_dict_raises_runtime_error():
    extras = {"a": 1, "b": 2}

    class Grows:
        def __index__(self):
            extras["c"] = 3
            return 1

    extras["a"] = Grows()
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        EngineInfo(extras=extras)


def test_instances_compare_by_identity():
    a, b = EngineInfo(eval=1), EngineInfo(eval=1)
    assert a != b and a == a


# extract_engine_info, through the test hooks.
def test_extract_from_dict(hooks):
    info = hooks.engine_info({"eval": 40000, "depth": 3, "nodes": 10, "seldepth": 4, "extras": {"x": 1}}, True)
    assert (info.eval, info.depth, info.nodes, info.seldepth, info.extras) == (32767, 3, 10, 4, {"x": 1})
    assert hooks.engine_info({"eval": None, "extras": None}, True).eval is None
    assert hooks.engine_info({"wall_time_ms": 5, 1: 2}, False).extras == {}
    copy = hooks.engine_info(hooks.EngineInfo(eval=3, extras={"k": "v"}), True)
    assert (copy.eval, copy.extras) == (3, {"k": "v"})


@pytest.mark.parametrize("value, strict, error, message", [
    ({"eval": 2**40}, False, TypeError, "engine_info dict: 'eval' must be int or None"),
    ({"eval": "1"}, False, TypeError, "engine_info dict: 'eval' must be int or None"),
    ({"depth": 70000}, False, TypeError, "engine_info dict: 'depth' must be int or None"),
    ({"nodes": -1}, False, TypeError, "engine_info dict: 'nodes' must be int or None"),
    ({"seldepth": 1.0}, False, TypeError, "engine_info dict: 'seldepth' must be int or None"),
    ({"extras": []}, False, TypeError, "extras must be dict[str, str|int|float|bool]"),
    ({"wall_time_ms": 5}, True, ValueError, "engine_info dict: unknown key 'wall_time_ms' in strict mode"),
    ({1: 5}, True, TypeError, "engine_info dict keys must be str"),
    # Strict mode checks every key before reading any value.
    ({"eval": "bad", "other": 1}, True, ValueError, "engine_info dict: unknown key 'other' in strict mode"),
    ([], False, TypeError, "engine_info must be EngineInfo or dict"),
    (None, False, TypeError, "engine_info must be EngineInfo or dict"),
])
def test_extract_errors(hooks, value, strict, error, message):
    with pytest.raises(error) as raised:
        hooks.engine_info(value, strict)
    assert str(raised.value) == message

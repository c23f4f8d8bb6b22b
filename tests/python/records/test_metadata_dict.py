"""The metadata dict reader (the record dict form's "metadata") and the update_metadata patch,
through the test hooks: hooks.metadata(value, strict) and hooks.patch_metadata(current, patch, strict)."""

import pytest

REMOVED = ["time_specs", "time_control_black", "time_control_white", "black_player_name", "white_player_name"]
REMOVED_TAIL = "was removed; use black_time_control/white_time_control/time_control"


def fields(metadata):
    names = ["event", "site", "black_player", "white_player", "game_name", "game_type", "start_date", "end_date",
             "updated_date", "comment", "impasse_rule", "max_moves"]
    values = {name: getattr(metadata, name) for name in names}
    for name in ("time_control", "black_time_control", "white_time_control"):
        control = getattr(metadata, name)
        values[name] = control.to_spec() if control is not None else None
    values["attributes"] = metadata.attributes
    return {name: value for name, value in values.items() if value not in (None, {})}


@pytest.mark.parametrize("strict", [False, True])
def test_every_schema_key(hooks, strict):
    given = {"event": "E", "site": "S", "black_player": "B", "white_player": "W", "game_name": "N",
             "game_type": "T", "max_moves": 256, "impasse_rule": "24", "start_date": "sd", "end_date": "",
             "updated_date": "ud", "comment": "c", "time_control": "600+30+0",
             "black_time_control": {"base_seconds": 60}, "white_time_control": hooks.TimeControl(1, 2, 3),
             "attributes": {"k": "v"}}
    expected = dict(given, black_time_control="60+0+0", white_time_control="1+2+3")
    assert fields(hooks.metadata(given, strict)) == expected


def test_a_metadata_object_is_copied(hooks):
    source = hooks.RecordMetadata(event="E", attributes={"custom": "x"})
    for strict in (False, True):
        copy = hooks.metadata(source, strict)
        assert copy is not source and fields(copy) == {"event": "E", "attributes": {"custom": "x"}}
    copy.event = "changed"
    assert source.event == "E"


@pytest.mark.parametrize("given, expected", [
    ({"event": None, "max_moves": None, "time_control": None}, {}),
    ({"max_moves": True}, {"max_moves": 1}),
    ({"max_moves": 2**32 - 1}, {"max_moves": 2**32 - 1}),
    # Unknown str keys become attributes and win over "attributes", whichever comes first.
    ({"x": "top", "attributes": {"x": "inner", "y": "kept"}}, {"attributes": {"x": "top", "y": "kept"}}),
    ({"attributes": {"x": "inner"}, "x": "top"}, {"attributes": {"x": "top"}}),
    ({"attributes": {"x": "inner"}, "x": None}, {}),
    ({"z": None}, {}),
    ({"a": ""}, {"attributes": {"a": ""}}),
])
def test_permissive_reading(hooks, given, expected):
    assert fields(hooks.metadata(given, False)) == expected


@pytest.mark.parametrize("given, strict, error, message", [
    ({"attributes": None}, False, TypeError, "metadata dict: 'attributes' must be dict[str, str]"),
    ({"attributes": {"a": 1}}, False, TypeError, "metadata dict: 'attributes' must be dict[str, str]"),
    ({"event": 5}, False, TypeError, "metadata dict: 'event' must be str or None"),
    ({"updated_date": b"x"}, True, TypeError, "metadata dict: 'updated_date' must be str or None"),
    ({"impasse_rule": 1}, False, TypeError, "metadata dict: 'impasse_rule' must be str or None"),
    ({"comment": "\ud800"}, False, TypeError, "metadata dict: 'comment' must be str or None"),
    ({"max_moves": -1}, False, TypeError, "metadata dict: 'max_moves' must be int or None"),
    ({"max_moves": 2**32}, False, TypeError, "metadata dict: 'max_moves' must be int or None"),
    ({"max_moves": "5"}, False, TypeError, "metadata dict: 'max_moves' must be int or None"),
    ({"time_control": "bad"}, False, ValueError, "invalid time control spec"),
    ({"time_control": 600}, False, TypeError, "time control must be TimeControl, str, dict, or None"),
    ({"white_time_control": {"byoyomi_seconds": "x"}}, False, TypeError, "'byoyomi_seconds' must be int"),
    ({1: "x"}, False, TypeError, "metadata dict keys must be str"),
    ({1: "x"}, True, TypeError, "metadata dict keys must be str"),
    ({"x": 1}, False, TypeError, "metadata dict: unknown key 'x' must be str or None in permissive mode"),
    ({"x": "y"}, True, ValueError, "metadata dict: unknown key 'x' in strict mode"),
    # Strict mode checks the keys first; permissive mode reads the schema keys first.
    ({"x": "y", "event": 5}, True, ValueError, "metadata dict: unknown key 'x' in strict mode"),
    ({"x": 5, "event": 5}, False, TypeError, "metadata dict: 'event' must be str or None"),
    ({"time_specs": "600+0+0"}, True, ValueError, "metadata dict: unknown key 'time_specs' in strict mode"),
    ([("event", "E")], False, TypeError, "metadata must be RecordMetadata or dict"),
    (None, True, TypeError, "metadata must be RecordMetadata or dict"),
])
def test_metadata_dict_errors(hooks, given, strict, error, message):
    with pytest.raises(error) as raised:
        hooks.metadata(given, strict)
    assert str(raised.value) == message


@pytest.mark.parametrize("key", REMOVED)
def test_removed_keys(hooks, key):
    with pytest.raises(ValueError) as raised:
        hooks.metadata({key: "x"}, False)
    assert str(raised.value) == f"metadata dict: key '{key}' {REMOVED_TAIL}"
    current = hooks.RecordMetadata()
    for strict in (False, True):
        with pytest.raises(ValueError) as raised:
            hooks.patch_metadata(current, {key: None}, strict)
        assert str(raised.value) == f"update_metadata: key '{key}' {REMOVED_TAIL}"
    # Exact, case-sensitive names only.
    assert hooks.metadata({key.upper(): "x"}, False).attributes == {key.upper(): "x"}


def current_metadata(hooks):
    return hooks.RecordMetadata(event="E", site="S", max_moves=10, time_control=hooks.TimeControl(1, 2, 3),
                                attributes={"a": "1", "b": "2"})


@pytest.mark.parametrize("patch, strict, expected", [
    ({}, True, {"event": "E", "site": "S", "max_moves": 10, "time_control": "1+2+3",
                "attributes": {"a": "1", "b": "2"}}),
    ({"event": None, "site": "", "max_moves": None, "time_control": None}, True,
     {"site": "", "attributes": {"a": "1", "b": "2"}}),
    ({"attributes": None}, True, {"event": "E", "site": "S", "max_moves": 10, "time_control": "1+2+3"}),
    ({"attributes": {}}, False, {"event": "E", "site": "S", "max_moves": 10, "time_control": "1+2+3"}),
    ({"time_control": {"base_seconds": 5}, "black_time_control": "7+0+0", "impasse_rule": "27"}, True,
     {"event": "E", "site": "S", "max_moves": 10, "time_control": "5+0+0", "black_time_control": "7+0+0",
      "impasse_rule": "27", "attributes": {"a": "1", "b": "2"}}),
    # Permissive unknown keys change attributes in dict order: a later "attributes" replaces them.
    ({"x": "top", "attributes": {"y": "1"}}, False,
     {"event": "E", "site": "S", "max_moves": 10, "time_control": "1+2+3", "attributes": {"y": "1"}}),
    ({"attributes": {"y": "1"}, "x": "top", "y": None, "gone": None}, False,
     {"event": "E", "site": "S", "max_moves": 10, "time_control": "1+2+3", "attributes": {"x": "top"}}),
    ({"a": ""}, False,
     {"event": "E", "site": "S", "max_moves": 10, "time_control": "1+2+3", "attributes": {"a": "", "b": "2"}}),
])
def test_patches(hooks, patch, strict, expected):
    current = current_metadata(hooks)
    assert fields(hooks.patch_metadata(current, patch, strict)) == expected
    assert fields(current)["event"] == "E"


@pytest.mark.parametrize("patch, strict, error, message", [
    ({1: "x"}, False, TypeError, "update_metadata: patch keys must be str"),
    ({"event": 1}, False, TypeError, "update_metadata: 'event' must be str or None"),
    ({"max_moves": -1}, True, TypeError, "update_metadata: 'max_moves' must be int or None"),
    ({"attributes": ["x"]}, True, TypeError, "update_metadata: 'attributes' must be dict[str, str] or None"),
    ({"attributes": {"x": None}}, True, TypeError, "update_metadata: 'attributes' must be dict[str, str] or None"),
    ({"time_control": "1+2"}, True, ValueError, "invalid time control spec"),
    ({"x": "y"}, True, ValueError, "update_metadata: unknown key 'x'"),
    ({"event": "new", "x": 5}, False, TypeError,
     "update_metadata: unknown key 'x' must be str or None in permissive mode"),
])
def test_patch_errors(hooks, patch, strict, error, message):
    with pytest.raises(error) as raised:
        hooks.patch_metadata(current_metadata(hooks), patch, strict)
    assert str(raised.value) == message


class Mutating:
    """An integer whose conversion changes the dict that is being read."""

    def __init__(self, target, change):
        self.target, self.change = target, change

    def __index__(self):
        self.change(self.target)
        return 5


@pytest.mark.parametrize("change, message", [
    (lambda d: d.update(extra="x"), "dictionary changed size during iteration"),
    (lambda d: (d.pop("event"), d.update(other="x")), "dictionary keys changed during iteration"),
])
def test_a_patch_changed_while_it_is_read_raises_runtime_error(hooks, change, message):
    patch = {"event": "E"}
    patch["max_moves"] = Mutating(patch, change)
    with pytest.raises(RuntimeError, match=message):
        hooks.patch_metadata(hooks.RecordMetadata(), patch, False)


def test_a_metadata_dict_changed_by_a_conversion_is_read_safely(hooks):
    given = {"event": "E", "x": "y"}
    given["max_moves"] = Mutating(given, lambda d: d.update(late="z"))
    # The schema keys are looked up, not walked; the walk over the other keys that follows sees
    # the dict as it is then.
    assert fields(hooks.metadata(given, False)) == {"event": "E", "max_moves": 5, "attributes": {"x": "y", "late": "z"}}

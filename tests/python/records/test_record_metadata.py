import unicodedata

import pytest

from _tavlon import RecordMetadata, RecordMetadataKey, TimeControl

TEXT_FIELDS = ["event", "site", "black_player", "white_player", "game_name", "game_type", "start_date", "end_date",
               "updated_date", "comment", "impasse_rule"]
TIME_FIELDS = ["time_control", "black_time_control", "white_time_control"]
SIGNATURE = ("(event=None, site=None, black_player=None, white_player=None, game_name=None, game_type=None, "
             "time_control=None, black_time_control=None, white_time_control=None, max_moves=None, "
             "impasse_rule=None, start_date=None, end_date=None, updated_date=None, comment=None, attributes=None)")


def test_empty_metadata():
    metadata = RecordMetadata()
    for name in TEXT_FIELDS + TIME_FIELDS + ["max_moves"]:
        assert getattr(metadata, name) is None
    assert metadata.attributes == {}
    assert repr(metadata) == "RecordMetadata(event=None, site=None, players=None/None)"
    assert RecordMetadata.__text_signature__ == SIGNATURE


def test_keys_namespace():
    names = ["EVENT", "SITE", "BLACK_PLAYER", "WHITE_PLAYER", "GAME_NAME", "GAME_TYPE", "START_DATE", "END_DATE",
             "UPDATED_DATE", "COMMENT"]
    assert [getattr(RecordMetadataKey, name) for name in names] == [name.lower() for name in names]
    assert RecordMetadataKey.UPDATED_DATE == "updated_date"
    with pytest.raises(TypeError, match=r"^RecordMetadataKey is a constants namespace$"):
        RecordMetadataKey()
    with pytest.raises(TypeError, match="argument"):
        RecordMetadataKey(1)


def test_constructor_positional_order_follows_the_signature():
    control = TimeControl(600, 30, 0)
    metadata = RecordMetadata("E", "S", "B", "W", "N", "T", control, None, control, 200, "24", "sd", "ed", "ud", "c",
                              {"k": "v"})
    assert [getattr(metadata, name) for name in TEXT_FIELDS] == ["E", "S", "B", "W", "N", "T", "sd", "ed", "ud", "c",
                                                                 "24"]
    assert metadata.time_control.to_spec() == "600+30+0" and metadata.black_time_control is None
    assert metadata.max_moves == 200 and metadata.attributes == {"k": "v"}


@pytest.mark.parametrize("values, expected", [
    ({"event": "Cup", "black_player": "A"}, 'RecordMetadata(event=Some("Cup"), site=None, players=Some("A")/None)'),
    ({"event": ""}, 'RecordMetadata(event=Some(""), site=None, players=None/None)'),
    ({"site": 'say "hi"\\'}, 'RecordMetadata(event=None, site=Some("say \\"hi\\"\\\\"), players=None/None)'),
    ({"white_player": "\u7fbd\u751f\t\n"},
     'RecordMetadata(event=None, site=None, players=None/Some("\u7fbd\u751f\\t\\n"))'),
    ({"event": "e\u0301\x00\x1b\u3000\u200b"},
     'RecordMetadata(event=Some("e\\u{301}\\0\\u{1b}\\u{3000}\\u{200b}"), site=None, players=None/None)'),
    ({"comment": "x", "game_name": "y"}, "RecordMetadata(event=None, site=None, players=None/None)"),
])
def test_repr(values, expected):
    assert repr(RecordMetadata(**values)) == expected


# Characters of each class: printable ones stay, the others are escaped as Python would not print
# them, and combining marks (grapheme extenders) are escaped although Python prints them.
@pytest.mark.parametrize("char", ["a", " ", "\u00e9", "\u3042", "\U0001F600", "\uff71", "\x7f", "\u0085", "\u00a0",
                                  "\u00ad", "\u2028", "\ue000", "\U0010ffff", "\u0378", "\u0301", "\u20dd", "\u200c",
                                  "\uff9e", "\ufe0f"])
def test_repr_escapes_what_cannot_be_printed(char):
    escaped = not char.isprintable() or unicodedata.category(char) in ("Mn", "Me") or char in "\u200c\uff9e"
    shown = f"\\u{{{ord(char):x}}}" if escaped else char
    assert repr(RecordMetadata(event=char)) == f'RecordMetadata(event=Some("{shown}"), site=None, players=None/None)'


@pytest.mark.parametrize("name", TEXT_FIELDS)
def test_text_properties(name):
    metadata = RecordMetadata(attributes={name: "attribute"})
    setattr(metadata, name, "")
    assert getattr(metadata, name) == ""
    setattr(metadata, name, "x")
    assert getattr(metadata, name) == "x"
    with pytest.raises(TypeError, match=r"^argument 'value': 'int' object cannot be cast as 'str'$"):
        setattr(metadata, name, 5)
    assert getattr(metadata, name) == "x"
    assert metadata.attributes == {name: "attribute"}
    setattr(metadata, name, None)
    assert getattr(metadata, name) is None
    with pytest.raises(AttributeError, match="can't delete attribute"):
        delattr(metadata, name)
    with pytest.raises(TypeError, match=rf"^argument '{name}': 'bytes' object cannot be cast as 'str'$"):
        RecordMetadata(**{name: b"x"})


@pytest.mark.parametrize("name", TIME_FIELDS)
def test_time_control_properties(name):
    metadata = RecordMetadata()
    setattr(metadata, name, TimeControl(1, 2, 3))
    first, second = getattr(metadata, name), getattr(metadata, name)
    assert first is not second and first.to_spec() == second.to_spec() == "1+2+3"
    for refused in ("600+30+0", {"base_seconds": 1}):
        with pytest.raises(TypeError, match=r"^argument 'value': '\w+' object cannot be cast as 'TimeControl'$"):
            setattr(metadata, name, refused)
        with pytest.raises(TypeError, match=rf"^argument '{name}': "):
            RecordMetadata(**{name: refused})
    assert getattr(metadata, name).to_spec() == "1+2+3"
    setattr(metadata, name, None)
    assert getattr(metadata, name) is None


def test_max_moves():
    metadata = RecordMetadata(max_moves=True)
    assert metadata.max_moves == 1
    metadata.max_moves = 2**32 - 1
    for value in (2**32, -1):
        with pytest.raises(OverflowError):
            metadata.max_moves = value
        with pytest.raises(OverflowError):
            RecordMetadata(max_moves=value)
    with pytest.raises(TypeError, match=r"^argument 'value': "):
        metadata.max_moves = "5"
    assert metadata.max_moves == 2**32 - 1


def test_attributes():
    metadata = RecordMetadata()
    metadata.set_attribute("b", "2")
    metadata.set_attribute("a", "1")
    metadata.event = "E"
    assert metadata.attributes == {"a": "1", "b": "2"}
    metadata.set_attribute("event", "attribute")
    assert metadata.event == "E"
    returned = metadata.attributes
    returned["c"] = "3"
    assert "c" not in metadata.attributes
    assert metadata.remove_attribute("zz") is None
    assert metadata.remove_attribute("b") == "2"
    assert metadata.attributes == {"a": "1", "event": "attribute"}
    metadata.attributes = {"x": "y"}
    assert metadata.attributes == {"x": "y"}
    metadata.attributes = {}
    assert metadata.attributes == {}
    metadata.set_attribute("", "")
    metadata.clear_attributes()
    assert metadata.attributes == {} and metadata.event == "E"


@pytest.mark.parametrize("value, message", [
    (None, "'NoneType' object cannot be cast as 'dict'"),
    ([("a", "b")], "'list' object cannot be cast as 'dict'"),
    ({1: "b"}, "'int' object cannot be cast as 'str'"),
    ({"a": 1}, "'int' object cannot be cast as 'str'"),
])
def test_bad_attributes_change_nothing(value, message):
    metadata = RecordMetadata(attributes={"keep": "me"})
    with pytest.raises(TypeError) as raised:
        metadata.attributes = value
    assert str(raised.value) == f"argument 'attributes': {message}"
    assert metadata.attributes == {"keep": "me"}
    if value is not None:
        with pytest.raises(TypeError, match=r"^argument 'attributes': "):
            RecordMetadata(attributes=value)


def test_attribute_method_errors():
    metadata = RecordMetadata()
    with pytest.raises(TypeError, match=r"^argument 'key': "):
        metadata.set_attribute(1, "x")
    with pytest.raises(TypeError, match=r"^argument 'value': "):
        metadata.set_attribute("k", None)
    with pytest.raises(TypeError, match=r"^argument 'key': "):
        metadata.remove_attribute(None)
    assert RecordMetadata.set_attribute.__text_signature__ == "($self, key, value)"
    assert RecordMetadata.clear_attributes.__text_signature__ == "($self)"


def test_lone_surrogate_raises_the_encoding_error():
    with pytest.raises(UnicodeEncodeError):
        RecordMetadata(event="\ud800")
    metadata = RecordMetadata(event="E")
    with pytest.raises(UnicodeEncodeError):
        metadata.event = "\ud800"
    assert metadata.event == "E"


def test_instances_compare_by_identity():
    assert RecordMetadata(event="E") != RecordMetadata(event="E")

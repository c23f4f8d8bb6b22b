"""What the KIF and KI2 writers refuse to write and how they end a game."""

import pytest

import _tavlon as t


@pytest.mark.parametrize("key", ["1手目", "▲", "*注", "変化", "まで", "先手の持駒"])
@pytest.mark.parametrize(("writer", "word"), [("to_kif", "KIF"), ("to_ki2", "KI2")])
def test_custom_keys_the_readers_would_misread_are_refused(key, writer, word):
    record = t.Record.from_kif_str("手合割：平手\n")
    record.metadata = t.RecordMetadata(attributes={key: "x"})
    with pytest.raises(ValueError) as caught:
        getattr(record, writer)()
    assert str(caught.value) == (
        f"invalid {word} line: custom key {key} would read back as a move, comment, diagram or section line"
    )

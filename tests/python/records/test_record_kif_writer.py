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


@pytest.mark.parametrize(
    ("csa_terminal", "plies", "winner"),
    [("%-ILLEGAL_ACTION", 1, "BLACK"), ("%+ILLEGAL_ACTION", 1, "WHITE"), ("%-ILLEGAL_ACTION", 2, "BLACK"),
     ("%+ILLEGAL_ACTION", 2, "WHITE")],
)
def test_an_illegal_action_keeps_its_winner_through_kif_and_ki2(csa_terminal, plies, winner):
    moves = ["+7776FU", "-3334FU"][:plies]
    record = t.Record.from_csa_str("V2.2\nPI\n+\n" + "\n".join(moves) + f"\n{csa_terminal}\n")
    expected = getattr(t.GameResult, f"{winner}_WIN_BY_ILLEGAL_MOVE")
    assert record.result == expected
    assert t.Record.from_kif_str(record.to_kif()).result == expected
    assert t.Record.from_ki2_str(record.to_ki2()).result == expected


# Three horses in a row, more than a game holds: no KI2 words name the middle one moving up alone.
THREE_HORSES = "8k/9/9/5+b+b+b1/9/9/9/8K/9 w - 1"


@pytest.mark.parametrize(("main_line", "variation", "message"), [
    (["3d3e"], None, "invalid KI2 move: no relative words single out move 3d3e at index 0"),
    (["4d4e", "1h1i"], ["3d3e"], "invalid KI2 move: no relative words single out variation move 3d3e at ply 1"),
])
def test_a_move_no_ki2_words_name_is_refused(main_line, variation, message):
    record = t.Record(THREE_HORSES, [t.MoveEntry(usi) for usi in main_line])
    if variation:
        editor = record.into_editor()
        editor.go_to(record.root_node_id())
        for usi in variation:
            editor.append_move(t.MoveEntry(usi))
        record = editor.into_record()
    with pytest.raises(ValueError) as caught:
        record.to_ki2()
    assert str(caught.value) == message
    assert t.Record.from_kif_str(record.to_kif()).to_kif() == record.to_kif()

import pytest

from _tavlon import Board, Move, UsiPositionParts, normalize_usi_position, parse_usi_position, parse_usi_position_parts

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
AFTER_7G7F = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"


@pytest.mark.parametrize("command, expected", [
    ("startpos", "startpos"),
    ("position startpos", "startpos"),
    ("  startpos \u3000", "startpos"),
    ("", "startpos"),
    (" \t\n", "startpos"),
    ("sfen " + START, "startpos"),
    ("position sfen " + START, "startpos"),
    (START, "startpos"),
    # A command that names moves keeps its SFEN even when the list is empty.
    ("startpos moves", START),
    ("startpos moves 7g7f", AFTER_7G7F),
    ("sfen " + START[:-1] + "2", START[:-1] + "2"),
    ("position sfen " + START + " moves 7g7f 3c3d 8h2b+",
     "lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 4"),
])
def test_normalize(command, expected):
    assert normalize_usi_position(command) == expected
    assert normalize_usi_position(position=command) == expected


ERRORS = [
    ("", "USI position string must not be empty"),
    ("position", "invalid USI position token sequence: position"),
    ("sfen a b c", "invalid USI position (expected 'sfen <board> <turn> <hand> <ply>'): sfen a b c"),
    ("sfen 9/9/9/9/9/9/9/9/9 x - 1", "invalid USI position SFEN: sfen 9/9/9/9/9/9/9/9/9 x - 1 (invalid turn: 'x')"),
    ("9/9/9/9/9/9/9/9/9 x - 1", "invalid SFEN token: 9/9/9/9/9/9/9/9/9 x - 1 (invalid turn: 'x')"),
    ("startpos 7g7f", "unexpected token sequence in USI position: startpos 7g7f"),
    ("startpos moves 7g7z", "invalid move '7g7z' in USI position: startpos moves 7g7z"),
    ("startpos moves resign", "invalid move value 'resign' in USI position: startpos moves resign"),
    (" startpos moves 7g7e", "illegal move '7g7e' in USI position:  startpos moves 7g7e"),
]


@pytest.mark.parametrize("command, message", ERRORS)
def test_parse_errors(command, message):
    for function in (parse_usi_position, parse_usi_position_parts):
        with pytest.raises(ValueError) as raised:
            function(command)
        assert str(raised.value) == message
    if command.strip():
        with pytest.raises(ValueError) as raised:
            normalize_usi_position(command)
        assert str(raised.value) == message


@pytest.mark.parametrize("function", [parse_usi_position, parse_usi_position_parts, normalize_usi_position])
def test_position_must_be_str(function):
    with pytest.raises(TypeError, match=r"^argument 'position': 'int' object cannot be cast as 'str'$"):
        function(5)
    assert function.__text_signature__ == "(position)"


def test_parts_of_a_command():
    parts = parse_usi_position_parts("position startpos moves 7g7f 3c3d")
    assert isinstance(parts, UsiPositionParts)
    assert parts.initial_sfen == START
    assert [type(m) for m in parts.moves] == [Move, Move]
    assert [m.to_usi() for m in parts.moves] == parts.move_usi == ["7g7f", "3c3d"]
    assert parts.final_sfen == "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3"
    assert repr(parts) == f'UsiPositionParts(initial_sfen="{START}", moves=2, final_sfen="{parts.final_sfen}")'
    as_dict = parts.to_dict()
    assert list(as_dict) == ["initial_sfen", "moves", "move_usi", "final_sfen"]
    assert as_dict["moves"] == parts.moves and as_dict["move_usi"] == ["7g7f", "3c3d"]
    # Every read hands out new objects.
    parts.moves.clear()
    parts.move_usi.append("x")
    assert len(parts.moves) == 2 and len(parts.move_usi) == 2


def test_parts_keep_the_sfen_as_written():
    sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 7"
    parts = parse_usi_position_parts(f"sfen  {sfen}\tmoves 3c3d")
    assert parts.initial_sfen == sfen
    assert parts.final_sfen.endswith(" b - 8")


def test_parts_class_cannot_be_called():
    with pytest.raises(TypeError):
        UsiPositionParts()


def test_board_from_a_command_keeps_its_history():
    board = parse_usi_position("position startpos moves 7g7f")
    assert isinstance(board, Board)
    assert board.to_sfen() == AFTER_7G7F
    assert board.last_move().to_usi() == "7g7f"
    board.pop()
    assert board.to_sfen() == START

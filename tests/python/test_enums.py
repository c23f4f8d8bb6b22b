import pytest

from _tavlon import Color, GameResult, MoveType, RepetitionState

# value, member name, variant name, true predicates
GAME_RESULTS = [
    (0, "BLACK_WIN", "BlackWin", {"is_black_win", "is_win"}),
    (1, "WHITE_WIN", "WhiteWin", {"is_white_win", "is_win"}),
    (2, "DRAW_BY_REPETITION", "DrawByRepetition", {"is_draw"}),
    (3, "ERROR", "Error", set()),
    (4, "BLACK_WIN_BY_DECLARATION", "BlackWinByDeclaration", {"is_black_win", "is_win", "is_win_by_declaration"}),
    (5, "WHITE_WIN_BY_DECLARATION", "WhiteWinByDeclaration", {"is_white_win", "is_win", "is_win_by_declaration"}),
    (6, "DRAW_BY_MAX_PLIES", "DrawByMaxPlies", {"is_draw"}),
    (7, "INVALID", "Invalid", set()),
    (8, "BLACK_WIN_BY_FORFEIT", "BlackWinByForfeit", {"is_black_win", "is_win"}),
    (9, "WHITE_WIN_BY_FORFEIT", "WhiteWinByForfeit", {"is_white_win", "is_win"}),
    (10, "DRAW_BY_IMPASSE", "DrawByImpasse", {"is_draw"}),
    (11, "PAUSED", "Paused", set()),
    (12, "BLACK_WIN_BY_ILLEGAL_MOVE", "BlackWinByIllegalMove", {"is_black_win", "is_win"}),
    (13, "WHITE_WIN_BY_ILLEGAL_MOVE", "WhiteWinByIllegalMove", {"is_white_win", "is_win"}),
    (16, "BLACK_WIN_BY_TIMEOUT", "BlackWinByTimeout", {"is_black_win", "is_win"}),
    (17, "WHITE_WIN_BY_TIMEOUT", "WhiteWinByTimeout", {"is_white_win", "is_win"}),
    (20, "BLACK_WIN_BY_TRY_RULE", "BlackWinByTryRule", {"is_black_win", "is_win", "is_win_by_try_rule"}),
    (21, "WHITE_WIN_BY_TRY_RULE", "WhiteWinByTryRule", {"is_white_win", "is_win", "is_win_by_try_rule"}),
]
PREDICATES = ["is_black_win", "is_white_win", "is_win", "is_draw", "is_win_by_declaration", "is_win_by_try_rule"]


@pytest.mark.parametrize(
    "cls, signature", [(MoveType, "()"), (RepetitionState, "()"), (GameResult, "(value)")]
)
def test_class_identity(cls, signature):
    assert cls.__module__ == "builtins"
    assert cls.__text_signature__ == signature
    assert cls.__doc__ is None


@pytest.mark.parametrize(
    "member, value, text, representation",
    [
        (MoveType.NORMAL, 0, "normal", "MoveType.NORMAL"),
        (MoveType.PROMOTION, 1, "promotion", "MoveType.PROMOTION"),
        (MoveType.DROP, 2, "drop", "MoveType.DROP"),
        (RepetitionState.NONE, 0, "rep_none", "RepetitionState(rep_none)"),
        (RepetitionState.WIN, 1, "rep_win", "RepetitionState(rep_win)"),
        (RepetitionState.LOSE, 2, "rep_lose", "RepetitionState(rep_lose)"),
        (RepetitionState.DRAW, 3, "rep_draw", "RepetitionState(rep_draw)"),
        (RepetitionState.SUPERIOR, 4, "rep_sup", "RepetitionState(rep_sup)"),
        (RepetitionState.INFERIOR, 5, "rep_inf", "RepetitionState(rep_inf)"),
    ],
)
def test_enumeration_members(member, value, text, representation):
    assert str(member) == text
    assert repr(member) == representation
    assert hash(member) == value
    assert member == member
    assert not hasattr(member, "value")
    with pytest.raises(TypeError):
        int(member)
    if isinstance(member, RepetitionState):
        assert member.to_usi() == text


def test_move_type_members():
    assert MoveType() == MoveType.NORMAL
    assert MoveType() is not MoveType.NORMAL
    assert RepetitionState() == RepetitionState.NONE
    assert MoveType.NORMAL.is_normal() and not MoveType.NORMAL.is_drop()
    assert MoveType.PROMOTION.is_promotion() and not MoveType.PROMOTION.is_normal()
    assert MoveType.DROP.is_drop() and not MoveType.DROP.is_promotion()
    assert MoveType.DROP != MoveType.NORMAL
    with pytest.raises(TypeError, match=r"^MoveType.__new__\(\) takes 0 positional arguments but 1 was given$"):
        MoveType(1)
    with pytest.raises(TypeError, match=r"^RepetitionState.__new__\(\) got an unexpected keyword argument 'value'$"):
        RepetitionState(value=1)


@pytest.mark.parametrize(
    "left, right, operator, message",
    [
        (MoveType.DROP, 2, "==", "unsupported comparison for MoveType"),
        (MoveType.NORMAL, 1, "<", "unsupported comparison for MoveType"),
        (MoveType.DROP, MoveType.NORMAL, "<", "comparison only supports == and !="),
        (MoveType.DROP, RepetitionState.LOSE, "==", "unsupported comparison for MoveType"),
        (RepetitionState.DRAW, 3, "!=", "unsupported comparison for RepetitionState"),
        (RepetitionState.DRAW, None, "==", "unsupported comparison for RepetitionState"),
        (RepetitionState.DRAW, RepetitionState.WIN, ">=", "comparison only supports == and !="),
        (GameResult.BLACK_WIN, -1, "==", "unsupported comparison for GameResult"),
        (GameResult.BLACK_WIN, 2**32, "==", "unsupported comparison for GameResult"),
        (GameResult.BLACK_WIN, "BLACK_WIN", "==", "unsupported comparison for GameResult"),
        (GameResult.BLACK_WIN, Color.BLACK, "==", "unsupported comparison for GameResult"),
        (GameResult.BLACK_WIN, 0, ">", "GameResult only supports == and !="),
        (GameResult.BLACK_WIN, GameResult.WHITE_WIN, "<=", "GameResult only supports == and !="),
    ],
)
def test_comparison_errors(left, right, operator, message):
    with pytest.raises(TypeError) as raised:
        eval(f"left {operator} right")
    assert str(raised.value) == message


@pytest.mark.parametrize("value, name, variant, predicates", GAME_RESULTS)
def test_game_results(value, name, variant, predicates):
    constant = getattr(GameResult, name)
    assert constant.value == value
    assert int(constant) == value
    assert hash(constant) == value
    assert constant.name == name
    assert str(constant) == name
    assert repr(constant) == f"GameResult.{name}"
    assert GameResult(value) == constant
    assert GameResult(value) is not constant
    assert GameResult.from_str(name) == constant
    assert GameResult.from_str(name.lower()) == value
    assert constant == value and value == constant
    assert GameResult.__members__[name] == constant
    assert GameResult.__members__[name] is not constant
    for predicate in PREDICATES:
        assert getattr(constant, predicate)() is (predicate in predicates), predicate


def test_members_order():
    assert list(GameResult.__members__) == [
        "BLACK_WIN", "WHITE_WIN", "DRAW_BY_REPETITION", "ERROR", "BLACK_WIN_BY_DECLARATION",
        "WHITE_WIN_BY_DECLARATION", "DRAW_BY_MAX_PLIES", "INVALID", "BLACK_WIN_BY_FORFEIT", "WHITE_WIN_BY_FORFEIT",
        "DRAW_BY_IMPASSE", "BLACK_WIN_BY_TRY_RULE", "WHITE_WIN_BY_TRY_RULE", "BLACK_WIN_BY_ILLEGAL_MOVE",
        "WHITE_WIN_BY_ILLEGAL_MOVE", "PAUSED", "BLACK_WIN_BY_TIMEOUT", "WHITE_WIN_BY_TIMEOUT",
    ]
    assert GameResult.__members__["PAUSED"] == GameResult.PAUSED


def test_game_result_constructor():
    assert GameResult(True) == GameResult.WHITE_WIN
    assert GameResult(value=21) == GameResult.WHITE_WIN_BY_TRY_RULE
    for value in [14, 15, 18, 19, 22, 255]:
        with pytest.raises(ValueError, match="^invalid GameResult value$"):
            GameResult(value)
    for value in [256, -1]:
        with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
            GameResult(value)
    with pytest.raises(TypeError, match="^argument 'value': 'str' object cannot be interpreted as an integer$"):
        GameResult("BLACK_WIN")


@pytest.mark.parametrize("text", ["WhiteWin", " BLACK_WIN", "", "BLACK-WIN", "black_win "])
def test_game_result_from_str_refuses(text):
    with pytest.raises(ValueError) as raised:
        GameResult.from_str(text)
    assert str(raised.value) == f"invalid GameResult name: {text}"


def test_game_result_from_str_argument():
    assert GameResult.from_str("white_win_by_try_rule") == 21
    assert GameResult.from_str(name="Black_Win") == 0
    with pytest.raises(TypeError, match="^argument 'name': 'int' object cannot be cast as 'str'$"):
        GameResult.from_str(0)


def test_game_result_integer_equality():
    assert GameResult.BLACK_WIN == 0
    assert (GameResult.BLACK_WIN == 300) is False
    assert GameResult.BLACK_WIN != 300
    assert GameResult.BLACK_WIN != 256
    assert (GameResult.WHITE_WIN == 2**32 - 1) is False


@pytest.mark.parametrize(
    "argument, expected",
    # The hooks module keeps type objects of its own, so a GameResult of _tavlon is not one of
    # its instances: the instance reading is left to the members that use the reader.
    [
        (4, 4),
        (True, 1),
        ("black_win_by_declaration", 4),
        ("PAUSED", 11),
    ],
)
def test_extract_game_result(hooks, argument, expected):
    assert hooks.game_result(argument) == expected


@pytest.mark.parametrize(
    "argument, error, message",
    [
        (14, ValueError, "invalid GameResult value"),
        ("WhiteWin", ValueError, "invalid GameResult name: WhiteWin"),
        (" PAUSED", ValueError, "invalid GameResult name:  PAUSED"),
        (300, TypeError, "result must be GameResult, int, or str"),
        (-1, TypeError, "result must be GameResult, int, or str"),
        (1.0, TypeError, "result must be GameResult, int, or str"),
        (None, TypeError, "result must be GameResult, int, or str"),
        (Color.BLACK, TypeError, "result must be GameResult, int, or str"),
        ("\ud800", TypeError, "result must be GameResult, int, or str"),
    ],
)
def test_extract_game_result_refuses(hooks, argument, error, message):
    with pytest.raises(error) as raised:
        hooks.game_result(argument)
    assert type(raised.value) is error
    assert str(raised.value) == message

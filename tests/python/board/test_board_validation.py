import pytest

from _tavlon import Board, Color, PieceType, Square, ValidationIssue, ValidationReport

# (sfen, [(kind, message, color, square, file_usi, piece_type, count)] in report order)
REPORTS = [
    ("4k4/9/9/9/9/9/9/9/4K4 b - 1", []),
    (
        "9/9/9/9/9/9/9/9/9 b - 1",
        [
            ("NO_KING", "Black king is missing", Color.BLACK, None, None, None, None),
            ("NO_KING", "White king is missing", Color.WHITE, None, None, None, None),
        ],
    ),
    (
        "4k4/9/9/9/9/9/9/9/3KK4 b - 1",
        [("TWO_KINGS", "Black has two or more kings", Color.BLACK, None, None, None, None)],
    ),
    (
        "4k3P/9/9/9/9/9/9/9/4K4 b - 1",
        [("INVALID_PLACEMENT", "invalid placement of PieceType(1) on Square(0)", None, Square(0), None,
          PieceType.PAWN, None)],
    ),
    (
        "4k4/9/9/9/9/9/9/4n4/4K4 b - 1",
        [("INVALID_PLACEMENT", "invalid placement of PieceType(3) on Square(43)", None, Square(43), None,
          PieceType.KNIGHT, None)],
    ),
    (
        "4k4/9/9/9/9/9/9/9/4K4 b 19P3B 1",
        [
            ("INVALID_HAND_COUNT", "invalid hand count for HandPiece(0): 19", None, None, None, PieceType.PAWN, 19),
            ("INVALID_HAND_COUNT", "invalid hand count for HandPiece(4): 3", None, None, None, PieceType.BISHOP, 3),
        ],
    ),
    (
        "4k4/9/9/9/9/9/P8/P8/4K4 b - 1",
        [("DOUBLE_PAWN", "Black has double pawn on file File(8)", Color.BLACK, None, "9", None, None)],
    ),
    (
        "4k4/8p/8p/9/9/9/9/9/4K4 b - 1",
        [("DOUBLE_PAWN", "White has double pawn on file File(0)", Color.WHITE, None, "1", None, None)],
    ),
    # The fixed order: kings, double pawns, hands, placement.
    (
        "P8/9/9/9/9/9/P8/P8/9 b 19P 1",
        [
            ("NO_KING", "Black king is missing", Color.BLACK, None, None, None, None),
            ("NO_KING", "White king is missing", Color.WHITE, None, None, None, None),
            ("DOUBLE_PAWN", "Black has double pawn on file File(8)", Color.BLACK, None, "9", None, None),
            ("INVALID_HAND_COUNT", "invalid hand count for HandPiece(0): 19", None, None, None, PieceType.PAWN, 19),
            ("INVALID_PLACEMENT", "invalid placement of PieceType(1) on Square(72)", None, Square(72), None,
             PieceType.PAWN, None),
        ],
    ),
]


@pytest.mark.parametrize(("sfen", "expected"), REPORTS)
def test_reports(sfen, expected):
    board = Board(sfen)
    report = board.validate_all()
    assert type(report) is ValidationReport
    assert len(report) == len(expected)
    assert report.is_valid() is (not expected)
    assert repr(report) == f"ValidationReport(is_valid={str(not expected).lower()}, issue_count={len(expected)})"
    issues = report.issues
    assert all(type(issue) is ValidationIssue for issue in issues)
    got = [(i.kind, i.message, i.color, i.square, i.file_usi, i.piece_type, i.count) for i in issues]
    assert got == expected
    for issue in issues:
        assert str(issue) == issue.message
        assert repr(issue) == f"ValidationIssue(kind='{issue.kind}', message=\"{issue.message}\")"
    # validate and is_valid do not count a missing king.
    blocking = [e for e in expected if e[0] != "NO_KING"]
    assert board.is_valid() is (not blocking)
    if blocking:
        with pytest.raises(ValueError) as error:
            board.validate()
        assert str(error.value) == blocking[0][1]
    else:
        assert board.validate() is None


def test_issue_equality():
    both_hands = Board("4k4/9/9/9/9/9/9/9/4K4 b 19P19p 1").validate_all().issues
    assert len(both_hands) == 2 and both_hands[0] == both_hands[1]
    no_kings = Board("9/9/9/9/9/9/9/9/9 b - 1").validate_all().issues
    assert no_kings[0] != no_kings[1]
    assert no_kings[0] != both_hands[0]
    issue = no_kings[0]
    assert (issue == 5) is False and (issue != 5) is True
    for compare in (lambda: issue < issue, lambda: issue >= 5, lambda: issue > None):
        with pytest.raises(TypeError, match=r"^ValidationIssue only supports == and !=$"):
            compare()
    with pytest.raises(TypeError):
        hash(issue)


def test_report_equality():
    empty = Board("9/9/9/9/9/9/9/9/9 b - 1")
    assert empty.validate_all() == empty.validate_all()
    assert empty.validate_all() != Board().validate_all()
    assert Board().validate_all() == Board("4k4/9/9/9/9/9/9/9/4K4 b - 1").validate_all()
    # The order of the issues follows the checks, not the text.
    swapped = Board("4k4/9/9/9/9/9/9/9/4K4 b 3B19P 1").validate_all()
    assert swapped == Board("4k4/9/9/9/9/9/9/9/4K4 b 19P3B 1").validate_all()
    assert (empty.validate_all() == "x") is False
    with pytest.raises(TypeError, match=r"^ValidationReport only supports == and !=$"):
        empty.validate_all() <= empty.validate_all()
    with pytest.raises(TypeError):
        hash(empty.validate_all())


@pytest.mark.parametrize("cls", [ValidationIssue, ValidationReport])
def test_classes_cannot_be_made_from_python(cls):
    with pytest.raises(TypeError):
        cls()

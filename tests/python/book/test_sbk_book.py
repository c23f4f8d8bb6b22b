import pytest

import sbk_writer as sbk
from _tavlon import Board, SbkBook, SbkEntry

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
AFTER_7G7F = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"


@pytest.fixture
def write(tmp_path):
    def write_book(data, name="book.sbk"):
        path = tmp_path / name
        path.write_bytes(data)
        return str(path)
    return write_book


def test_single_state_without_sfen_is_the_start_position(write):
    book = SbkBook.open(write(sbk.book(sbk.state(7, moves=[sbk.move("7g7f", 8, 30, 5), sbk.move(raw=0x7077)]),
                                       author="a", description="d")))
    assert (len(book), repr(book), book.author, book.description) == (1, "SbkBook(len=1)", "a", "d")
    entry = book.lookup_position(Board())
    assert isinstance(entry, SbkEntry)
    assert (entry.sfen, entry.state_index, entry.state_id, entry.comment) == (START, 0, 7, None)
    assert repr(entry) == "SbkEntry(state_index=0, state_id=Some(7), moves=1, evals=0)"
    (only,) = entry.moves
    assert (str(only.mv), only.raw_move, only.evaluation, only.weight, only.next_state_id) == ("7g7f", 0x7677, 30, 5, 8)
    assert repr(only) == "SbkMove(move=7g7f, raw_move=30327, evaluation=Some(30), weight=Some(5), next_state_id=Some(8))"
    assert repr(book.diagnostics()) == "SbkDiagnostics(duplicate_positions=0, unresolved_next_states=0)"
    assert book.child_entry(entry, 0) is None  # id 8 names no state
    assert book.child_entry(entry, 1) is None
    assert book.lookup_state_id(-1) is None


def test_walk_gives_children_their_positions_and_counts(write):
    late = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 40"
    data = sbk.book(
        sbk.state(1, moves=[sbk.move("7g7f", 2)], evals=[sbk.evaluation(12, 3, 4, 2**63, "7g7f", "engine")],
                  games=2**31, won_black=2**32 + 5, won_white=-1, comment="c"),
        sbk.state(2),
        sbk.state(3, sfen=AFTER_7G7F[:-1] + "9"),  # the same position as state 2
        sbk.state(4, sfen=late, moves=[sbk.move("2g2f", 5)]),  # the start position again
        sbk.state(5),
        sbk.state(6),  # no move leads here
    )
    book = SbkBook.open(write(data))
    assert len(book) == 3
    diagnostics = book.diagnostics()
    assert (diagnostics.duplicate_positions, diagnostics.unresolved_next_states) == (2, 1)
    root = book.lookup_state_index(0)
    assert (root.games, root.won_black, root.won_white, root.comment) == (-2**31, 5, -1, "c")
    (evaluation,) = root.evals
    assert (evaluation.evaluation_value, evaluation.depth, evaluation.sel_depth, evaluation.nodes) == (12, 3, 4, -2**63)
    assert (evaluation.variation, evaluation.engine_name) == ("7g7f", "engine")
    assert book.child_entry(root, 0).sfen == AFTER_7G7F
    board = Board()
    board.push_usi("7g7f")
    assert book.lookup_position(board).state_index == 1
    assert book.lookup_state_index(2).sfen == AFTER_7G7F[:-1] + "9"
    assert book.lookup_state_id(5).sfen.endswith(" w - 41")
    assert book.lookup_state_id(6) is None and book.lookup_state_index(5) is None
    assert book.lookup_state_index(99) is None
    assert book.lookup_sfen(START.replace(" 1", " 99")).state_index == 0


def test_progress_callback_and_cancellation(write):
    path = write(sbk.book(sbk.state(1, moves=[sbk.move("7g7f", 2)]), sbk.state(2), sbk.state(3)))
    seen = []
    for answer in [None, True, 1]:
        seen.clear()
        book = SbkBook.open_with_control(path, lambda progress: seen.append(progress) or answer)
        assert len(book) == 2
        assert [(p.indexed_states, p.total_states) for p in seen] == [(1, 3), (2, 3)]
    assert repr(seen[0]) == "SbkOpenProgress(indexed_states=1, total_states=3)"
    for answer in [False, 0]:
        with pytest.raises(ValueError, match="^book error: book operation cancelled$"):
            SbkBook.open_with_control(path, lambda progress: answer)

    class Refusal(Exception):
        pass

    def raising(progress):
        raise Refusal("stop")

    with pytest.raises(Refusal):
        SbkBook.open_with_control(path, raising)

    class NoTruth:
        def __bool__(self):
            raise Refusal("no truth")

    with pytest.raises(Refusal, match="no truth"):
        SbkBook.open_with_control(path, lambda progress: NoTruth())
    with pytest.raises(TypeError):
        SbkBook.open_with_control(path, 5)


@pytest.mark.parametrize("data, message", [
    (b"", "invalid book format: sbk contains no states"),
    (b"\x9a", "invalid book format: truncated protobuf"),
    (sbk.key(3, 2) + sbk.varint(40) + b"ab", "invalid book format: truncated length-delimited field"),
    (sbk.key(9, 3), "unsupported feature: unsupported protobuf wire type"),
    (sbk.text(1, b"\xff"), "invalid book format: protobuf string is not UTF-8"),
    (sbk.state(1, sfen="9/9/9 b - 1"), "invalid data: invalid sbk state SFEN: invalid square"),
    (sbk.state(1, sfen="9/9/9/9/9/9/9/9/4K4 b - 1"),
     "invalid data: sbk state 0: position cannot be encoded in 32 bytes: no White king"),
])
def test_opening_errors(write, data, message):
    with pytest.raises(ValueError, match=f"^book error: {message}$"):
        SbkBook.open(write(data))


def test_lookups_after_the_file_is_gone(write, tmp_path):
    path = write(sbk.book(sbk.state(1), author="me"))
    book = SbkBook.open(path)
    (tmp_path / "book.sbk").unlink()
    with pytest.raises(ValueError, match="^book error: io error: "):
        book.lookup_state_index(0)
    assert (len(book), book.author, book.diagnostics().duplicate_positions) == (1, "me", 0)


def test_argument_errors(write):
    book = SbkBook.open(write(sbk.book(sbk.state(1))))
    with pytest.raises(ValueError, match="^book error: invalid data: "):
        book.lookup_sfen("not an sfen")
    with pytest.raises(OverflowError):
        book.lookup_state_id(2**31)
    with pytest.raises(OverflowError):
        book.lookup_state_index(-1)
    with pytest.raises(TypeError, match="^argument 'parent': 'int' object cannot be cast as 'SbkEntry'$"):
        book.child_entry(1, 0)
    with pytest.raises(TypeError, match="^argument 'path': "):
        SbkBook.open(b"book.sbk")
    with pytest.raises(TypeError):
        SbkEntry()

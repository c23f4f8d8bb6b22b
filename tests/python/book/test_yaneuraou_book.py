import re

import pytest

from _tavlon import Board, YaneuraOuBook

START_ROW = "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
START_KEY = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
AFTER_7G7F = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1"


def write(tmp_path, text, name="book.db"):
    path = tmp_path / name
    path.write_bytes(text.encode() if isinstance(text, str) else text)
    return str(path)


def test_small_sorted_book_answers_at_once(tmp_path):
    # Keys compare as bytes: the position after 7g7f ("/2P6/") comes before the start ("/9/P").
    text = ("\ufeff#YANEURAOU-DB2016 1.00\r\n"
            f"sfen {AFTER_7G7F[:-2]} 2\n3c3d none none None 1\n"
            f"{START_ROW}\r\n#opening note\r\n7g7f 3c3d 35 20 4 // main\r\n// second line\r\n2g2f None\r\n")
    book = YaneuraOuBook.open(write(tmp_path, text))
    assert repr(book) == "YaneuraOuBook(ordering=sorted)"
    diagnostics = book.diagnostics()
    assert (diagnostics.kind, diagnostics.complete, diagnostics.checked_rows) == ("sorted", True, 2)
    assert (diagnostics.line_number, diagnostics.previous_sfen, diagnostics.current_sfen) == (None, None, None)
    assert repr(diagnostics) == 'YaneuraOuBookDiagnostics(kind="sorted")'
    entry = book.lookup_sfen(START_KEY)
    assert (entry.sfen, entry.min_ply, entry.comment, len(entry)) == (START_KEY, 1, "opening note", 2)
    assert repr(entry) == f'YaneuraOuBookEntry(sfen="{START_KEY}", min_ply=1, moves=2)'
    first, second = entry.moves
    assert (first.mv.to_usi(), first.ponder.to_usi(), first.score, first.depth, first.count) == ("7g7f", "3c3d", 35, 20, 4)
    assert first.comment == " main\nsecond line"
    assert repr(second) == "YaneuraOuBookMove(move=2g2f, ponder=none, score=None, depth=None, count=None)"
    assert repr(first) == "YaneuraOuBookMove(move=7g7f, ponder=3c3d, score=Some(35), depth=Some(20), count=Some(4))"
    assert entry.moves is not entry.moves
    # A board at any ply finds the row of its board, side and hands.
    board = Board()
    board.push_usi("7g7f")
    assert book.lookup_position(board).sfen == AFTER_7G7F
    assert book.lookup_sfen(START_KEY.replace(" 1", " 40")).min_ply == 1
    assert book.lookup_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1") is None
    assert book.lookup_sfen_by_scan(START_KEY).moves[0].score == 35


def test_unsorted_book_reports_the_offending_row(tmp_path):
    lines = ["#YANEURAOU-DB2016 1.00", START_ROW, "7g7f none", "", "# c", "// c", f"sfen {AFTER_7G7F[:-2]} 2",
             "3c3d none"]
    book = YaneuraOuBook.open(write(tmp_path, "\n".join(lines) + "\n"))
    diagnostics = book.diagnostics()
    assert (diagnostics.kind, diagnostics.complete, diagnostics.checked_rows, diagnostics.line_number) == \
        ("unsorted", None, 2, 7)
    assert (diagnostics.previous_sfen, diagnostics.current_sfen) == (START_KEY, AFTER_7G7F)
    with pytest.raises(ValueError, match="^book error: unsupported feature: yaneuraou db is not sorted; "
                                         "use lookup_sfen_by_scan$"):
        book.lookup_sfen("not even an sfen")
    assert len(book.lookup_sfen_by_scan(START_KEY)) == 1


def test_invalid_header_is_recorded_not_raised(tmp_path):
    book = YaneuraOuBook.open(write(tmp_path, f"{START_ROW}\n#YANEURAOU-DB2016 1.01\n"))
    assert repr(book) == "YaneuraOuBook(ordering=invalid_header)"
    diagnostics = book.diagnostics()
    assert (diagnostics.kind, diagnostics.complete, diagnostics.checked_rows) == ("invalid_header", None, None)
    with pytest.raises(ValueError, match="^book error: invalid book format: unsupported yaneuraou book header$"):
        book.lookup_sfen(START_KEY)


# Distinct sorted rows from kings on a few squares and hands of many counts (12,960 of them).
MANY_ROWS = sorted(f"sfen {b}/9/9/9/9/9/9/9/4K4 {side} {n}P{m}p{g}g 1" for b in ["4k4", "3k5", "5k3", "k8", "8k"]
                   for side in "bw" for n in range(1, 19) for m in range(1, 19) for g in range(1, 5))
OPENING_ROW_LIMIT = 10000


@pytest.mark.parametrize("rows, complete, checked_rows", [
    (OPENING_ROW_LIMIT - 1, True, OPENING_ROW_LIMIT - 1),
    (OPENING_ROW_LIMIT, True, OPENING_ROW_LIMIT),
    (OPENING_ROW_LIMIT + 1, False, OPENING_ROW_LIMIT),
])
def test_opening_checks_books_up_to_the_row_limit_whole(tmp_path, rows, complete, checked_rows):
    book = YaneuraOuBook.open(write(tmp_path, "".join(f"{row}\n7g7f 3c3d 5\n" for row in MANY_ROWS[:rows])))
    diagnostics = book.diagnostics()
    assert (diagnostics.kind, diagnostics.complete, diagnostics.checked_rows) == ("sorted", complete, checked_rows)
    last = MANY_ROWS[rows - 1][5:]
    if complete:
        assert book.lookup_sfen(last).moves[0].score == 5
    else:
        with pytest.raises(ValueError, match="partially validated"):
            book.lookup_sfen(last)


def test_many_rows_need_a_full_validation(tmp_path):
    big = MANY_ROWS
    book = YaneuraOuBook.open(write(tmp_path, "\n".join(big) + "\n", "big.db"))
    diagnostics = book.diagnostics()
    assert (diagnostics.complete, diagnostics.checked_rows) == (False, 10000)
    last = big[-1][5:]
    with pytest.raises(ValueError, match="^book error: unsupported feature: yaneuraou db ordering was only partially "
                                         "validated; call validate_full or use lookup_sfen_by_scan$"):
        book.lookup_sfen(last)
    assert book.lookup_sfen_by_scan(last).sfen == last
    full = book.validate_full()
    assert (full.kind, full.complete, full.checked_rows) == ("sorted", True, len(big))
    assert book.diagnostics().complete is True
    assert book.lookup_sfen(last).sfen == last


@pytest.mark.parametrize("text, message", [
    (b"\x82\xa0\n", "line 1: invalid utf-8: invalid utf-8 sequence of 1 bytes from index 0; CP932 / Shift_JIS input "
                    "is not supported"),
    (f"{START_ROW[:-4]}\n".encode(), "line 1: invalid sfen"),
])
def test_open_raises_for_undecodable_rows(tmp_path, text, message):
    with pytest.raises(ValueError, match=f"^book error: invalid data: {message}$"):
        YaneuraOuBook.open(write(tmp_path, text))


def test_file_and_argument_errors(tmp_path):
    with pytest.raises(ValueError, match=r"^book error: io error: No such file or directory \(os error 2\)$"):
        YaneuraOuBook.open(str(tmp_path / "missing.db"))
    book = YaneuraOuBook.open(write(tmp_path, f"#YANEURAOU-DB2016 1.00\n{START_ROW}\n7g7f\n"))
    # Both lookups name the line of the file, though the binary search starts reading after the row.
    for lookup in (book.lookup_sfen, book.lookup_sfen_by_scan):
        with pytest.raises(ValueError, match="^book error: invalid data: line 3: missing ponder move$"):
            lookup(START_KEY)
    with pytest.raises(ValueError, match="^book error: invalid data: invalid sfen$"):
        book.lookup_sfen_by_scan("9/9 b")
    with pytest.raises(TypeError, match="^argument 'path': "):
        YaneuraOuBook.open(tmp_path)
    with pytest.raises(TypeError, match="^argument 'board': 'str' object cannot be cast as 'Board'$"):
        book.lookup_position(START_KEY)
    with pytest.raises(TypeError):
        YaneuraOuBook()


@pytest.mark.parametrize("line_end", ["\n", "\r\n"], ids=["lf", "crlf"])
@pytest.mark.parametrize("line_in_entry, bad, message, checked_by_validation", [
    (2, "7g7x 3c3d 10 5 2", "invalid move: 7g7x", False),
    (1, b"# \x82\xa0te", "invalid utf-8: invalid utf-8 sequence of 1 bytes from index 2; CP932 / Shift_JIS input is "
                         "not supported", True),
    (0, None, "invalid sfen", True),  # the row cut after the side to move
], ids=["move", "shift_jis_comment", "row"])
def test_a_bad_line_deep_in_a_book_is_named_by_its_file_line(tmp_path, line_end, line_in_entry, bad, message,
                                                              checked_by_validation):
    rows, target = MANY_ROWS[:3000], 2500
    lines = [b"#YANEURAOU-DB2016 1.00"]
    for row in rows:
        lines += [row.encode(), b"# note", b"7g7f 3c3d 10 5 2"]
    index = 1 + target * 3 + line_in_entry
    good = lines[index]
    if bad is None:
        bad = good.rsplit(b" ", 2)[0]
    elif isinstance(bad, str):
        bad = bad.encode()
    path = write(tmp_path, line_end.encode().join(lines) + line_end.encode())
    book = YaneuraOuBook.open(path)
    # Spoilt after opening, at the same length, so the stored size still holds.
    lines[index] = bad.ljust(len(good))
    write(tmp_path, line_end.encode().join(lines) + line_end.encode())
    expected = f"^book error: invalid data: line {index + 1}: {re.escape(message)}$"
    query = rows[target - 1 if line_in_entry == 0 else target][5:]
    for lookup in (book.lookup_sfen, book.lookup_sfen_by_scan):
        with pytest.raises(ValueError, match=expected):
            lookup(query)
    if checked_by_validation:
        with pytest.raises(ValueError, match=expected):
            book.validate_full()
    else:
        assert book.validate_full().complete is True

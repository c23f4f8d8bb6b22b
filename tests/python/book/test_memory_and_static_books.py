import random

import pytest

from _tavlon import (Board, BookBuilder, BookMove, MemoryBook, Move, StaticBook, book_key_after,
                     book_key_from_position)


def key_after(*usi_moves):
    board = Board()
    for usi in usi_moves:
        board.push_usi(usi)
    return book_key_from_position(board)


def usi_of(entry):
    return [str(move) for move in entry.moves]


def test_new_memory_book_is_empty():
    book = MemoryBook()
    key = key_after()
    assert len(book) == 0 and book.get(key) is None and not book.contains(key)
    assert repr(book) == "MemoryBook(len=0)"


def test_memory_book_keeps_duplicates_in_insertion_order():
    book = MemoryBook()
    key = key_after()
    for usi in ["7g7f", "2g2f", "7g7f"]:
        book.insert_move(key, BookMove(Move.from_usi(usi), 0, 0))
    assert len(book) == 1 and book.contains(key)
    assert usi_of(book.get(key)) == ["7g7f", "2g2f", "7g7f"]


def test_builder_inserts_and_hands_its_book_over_once():
    builder = BookBuilder()
    assert repr(builder) == "BookBuilder()"
    assert len(builder.into_memory()) == 0
    key = key_after()
    builder.insert(key, Move.from_usi("7g7f"), 5, 1)
    with pytest.raises(OverflowError):
        builder.insert(key, Move.from_usi("2g2f"), 5, 65536)
    first = builder.into_memory()
    assert usi_of(first.get(key)) == ["7g7f"]
    assert len(builder.into_memory()) == 0


def test_insert_for_position_keys_by_the_current_position():
    board = Board()
    builder = BookBuilder()
    builder.insert_for_position(board, Move.from_usi("7g7f"), 0, 0)
    board.push_usi("7g7f")
    builder.insert_for_position(board, Move.from_usi("3c3d"), 0, 0)
    book = builder.into_memory()
    assert usi_of(book.get(key_after())) == ["7g7f"]
    assert usi_of(book.get(key_after("7g7f"))) == ["3c3d"]


def test_build_static_orders_by_score_depth_and_move_value():
    builder = BookBuilder()
    key = key_after()
    for usi, score, depth in [("7g7f", 10, 5), ("2g2f", 30, 1), ("5g5f", 30, 9), ("1g1f", 10, 5)]:
        builder.insert(key, Move.from_usi(usi), score, depth)
    book = builder.build_static()
    assert usi_of(book.get(key)) == ["5g5f", "2g2f", "1g1f", "7g7f"]
    assert len(builder.into_memory()) == 0


def test_static_book_from_memory_book_keeps_insertion_order():
    memory = MemoryBook()
    key = key_after()
    for usi, score in [("7g7f", 10), ("2g2f", 30)]:
        memory.insert_move(key, BookMove(Move.from_usi(usi), score, 0))
    static = StaticBook.from_memory_book(memory)
    assert usi_of(static.get(key)) == ["7g7f", "2g2f"]
    assert len(memory) == 1 and repr(static) == "StaticBook(len=1)"


def random_memory_book(rng):
    book = MemoryBook()
    board = Board()
    keys = [book_key_after(board, move) for move in board.legal_moves()]
    for _ in range(rng.randrange(60)):
        move = BookMove(Move(rng.randrange(65536)), rng.randrange(-32768, 32768), rng.randrange(65536))
        book.insert_move(rng.choice(keys), move)
    return book, keys


def test_static_book_round_trips_and_answers_as_the_memory_book(tmp_path):
    rng = random.Random(3)
    for round_number in range(40):
        memory, keys = random_memory_book(rng)
        static = StaticBook.from_memory_book(memory)
        data = static.to_bytes()
        moves = sum(len(memory.get(key)) for key in set(keys) if memory.contains(key))
        assert len(data) == 26 + 12 * len(memory) + 6 * moves
        path = tmp_path / f"book{round_number}.bin"
        static.write_file(str(path))
        for loaded in [StaticBook.from_bytes(data), StaticBook.from_bytes(bytearray(data)),
                       StaticBook.from_file(str(path))]:
            assert loaded.to_bytes() == data and len(loaded) == len(memory)
            for key in keys:
                expected = memory.get(key)
                found = loaded.get(key)
                assert loaded.contains(key) == (expected is not None)
                if expected is None:
                    assert found is None
                else:
                    assert [(m.mv, m.score, m.depth) for m in found.moves] == \
                           [(m.mv, m.score, m.depth) for m in expected.moves]


def test_empty_static_book_is_26_bytes():
    data = BookBuilder().build_static().to_bytes()
    assert len(data) == 26 and data[:8] == b"TAVLONBK"
    assert len(StaticBook.from_bytes(list(data))) == 0


@pytest.mark.parametrize("data, message", [
    (b"", "invalid book format: unexpected eof"),
    (b"TAVLONBX" + bytes(18), "invalid book format: magic mismatch"),
    (b"TAVLONBK\x02\x00", "unsupported feature: version mismatch"),
    (b"TAVLONBK\x01\x00\x03", "invalid book format: unexpected eof"),
    (b"TAVLONBK\x01\x00\x01\x00\x08\x00" + bytes(12), "unsupported feature: score/depth is required"),
    (b"TAVLONBK\x01\x00\x03\x00\x10\x00" + bytes(12), "unsupported feature: static book key width does not match current hash feature"),
    (b"TAVLONBK\x01\x00\x03\x00\x04\x00" + bytes(12), "unsupported feature: invalid key size"),
    (b"TAVLONBK\x01\x00\x03\x00\x08\x00" + bytes(8), "invalid book format: unexpected eof"),
    (b"TAVLONBK\x01\x00\x03\x00\x08\x00\xff\xff\xff\xff" + bytes(86), "invalid book format: unexpected eof"),
    (b"TAVLONBK\x01\x00\x03\x00\x08\x00" + bytes(12) + b"x", "invalid book format: trailing bytes"),
])
def test_static_book_file_errors(data, message):
    with pytest.raises(ValueError, match=f"^book error: {message}$"):
        StaticBook.from_bytes(data)


def test_static_book_argument_and_file_errors(tmp_path):
    with pytest.raises(TypeError, match="^argument 'data': "):
        StaticBook.from_bytes("TAVLONBK")
    with pytest.raises(TypeError, match="^argument 'path': "):
        StaticBook.from_file(tmp_path)
    with pytest.raises(ValueError, match=r"^book error: io error: No such file or directory \(os error 2\)$"):
        StaticBook.from_file(str(tmp_path / "missing.bin"))
    with pytest.raises(ValueError, match=r"^book error: io error: .*\(os error 2\)$"):
        BookBuilder().build_static().write_file(str(tmp_path / "no" / "dir.bin"))
    with pytest.raises(TypeError, match="^argument 'key': 'int' object cannot be cast as 'BookKey'$"):
        MemoryBook().get(1)
    with pytest.raises(TypeError, match="^argument 'book': 'BookBuilder' object cannot be cast as 'MemoryBook'$"):
        StaticBook.from_memory_book(BookBuilder())


def test_a_key_with_an_empty_range_is_present():
    key = key_after()
    data = (b"TAVLONBK\x01\x00\x03\x00\x08\x00\x01\x00\x00\x00\x00\x00\x00\x00"
            + key.low.to_bytes(8, "little") + bytes(8))
    book = StaticBook.from_bytes(data)
    assert book.contains(key) and len(book.get(key)) == 0
    assert book.get(key_after("7g7f")) is None


def test_records_feed_the_builder_line_by_line():
    from _tavlon import Record, book_builder_from_game_record

    record = Record.from_usi_position("position startpos moves 7g7f 3c3d 2g2f resign", allow_special_tokens=True)
    builder = BookBuilder()
    builder.extend_from_game_record(record, default_score=3, default_depth=4)
    book = builder.into_memory()
    assert len(book) == 3
    assert [(str(m), m.score, m.depth) for m in book.get(key_after("7g7f", "3c3d")).moves] == [("2g2f", 3, 4)]
    same = book_builder_from_game_record(record, 3, 4)
    assert [str(m) for m in same.get(key_after()).moves] == ["7g7f"]
    assert len(book_builder_from_game_record(Record.from_usi_position("position startpos"))) == 0
    with pytest.raises(OverflowError):
        builder.extend_from_game_record(record, 0, -1)
    assert len(builder.into_memory()) == 0
    with pytest.raises(TypeError, match="^argument 'record': 'str' object cannot be cast as 'Record'$"):
        book_builder_from_game_record("7g7f")


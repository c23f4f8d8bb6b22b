import copy
import pickle
import pickletools

import pytest

import _tavlon
import tavlon
from package_samples import SAMPLES, state

PROTOCOLS = range(2, pickle.HIGHEST_PROTOCOL + 1)
# Every class whose values the module hands out or takes, except the books that read a file on
# each lookup (refused below), the read-only answers of those books and the SVG text.
WITHOUT_REDUCER = {"Svg", "RecordMetadataKey", "YaneuraOuBookDiagnostics", "YaneuraOuBookMove",
                   "YaneuraOuBookEntry", "SbkDiagnostics", "SbkOpenProgress", "SbkEval", "SbkMove", "SbkEntry"}
MUTABLE = {"Hand", "Bitboard", "PositionState", "Board", "EngineInfo", "MoveEntry", "SpecialMoveEntry",
           "RecordMetadata", "RecordEditor", "Record", "MemoryBook", "BookBuilder"}


def copies(value):
    for protocol in PROTOCOLS:
        yield f"pickle {protocol}", pickle.loads(pickle.dumps(value, protocol))
    yield "copy", copy.copy(value)
    yield "deepcopy", copy.deepcopy(value)


@pytest.mark.parametrize(("name", "make"), SAMPLES, ids=[name for name, _ in SAMPLES])
def test_every_value_survives_pickle_copy_and_deepcopy(name, make):
    expected = state(make())
    original = make()
    for how, made in copies(original):
        assert type(made) is type(original), how
        assert state(made) == expected, how
        if type(original).__name__ in MUTABLE:
            assert made is not original, how
    # Taking the copies read the original and left it as it was.
    assert state(original) == expected


def test_the_samples_cover_every_class_with_a_reducer():
    classes = {name for name in _tavlon.__all__ if isinstance(getattr(_tavlon, name), type)}
    sampled = {type(make()).__name__ for _, make in SAMPLES}
    assert classes - WITHOUT_REDUCER - {"YaneuraOuBook", "SbkBook"} == sampled


def test_pickles_name_the_package_and_load_in_a_fresh_interpreter(tmp_path):
    from process_helpers import run_python

    board = tavlon.Board()
    board.push_usi("7g7f")
    data = pickle.dumps([board.last_move(), tavlon.Record(board.to_sfen()), tavlon.Hand()], protocol=2)
    assert {arg.split()[0] for op, arg, _ in pickletools.genops(data) if op.name == "GLOBAL"} == {"tavlon._pickling"}
    path = tmp_path / "values.pickle"
    path.write_bytes(data)
    # Unpickling imports the package, which registers the reducers again in the new process.
    result = run_python(
        "import pickle, sys\n"
        f"move, record, hand = pickle.loads(open({str(path)!r}, 'rb').read())\n"
        "print(move, record.init_position_sfen, hand.value, 'tavlon' in sys.modules)")
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["7g7f", *board.to_sfen().split(), "0", "True"]


@pytest.mark.parametrize("byte", range(256))
def test_every_square_byte_survives(byte):
    # The module gives squares beyond NONE (a move's 7-bit fields, mirrors and flips of those),
    # which its constructor refuses; each is made again by the members that made it.
    reachable = {}
    todo = [tavlon.Move(value).to_sq for value in range(128)]
    while todo:
        square = todo.pop()
        if square.value & 0xFF not in reachable:
            reachable[square.value & 0xFF] = square
            todo += [square.mirror_file(), square.flip_side()]
    square = reachable[byte]
    for how, made in copies(square):
        assert (made, made.value, repr(made)) == (square, square.value, repr(square)), how


def test_record_entries_of_a_whole_game_survive():
    # Each move entry is made again in a position built for its move: drops, promotions, captures
    # and both sides' moves of a real game.
    from package_samples import RECORDS, read_record, record_entries

    record = read_record(RECORDS / "kif" / "Shogidokoro.kif")
    for entry in record_entries(record):
        assert state(pickle.loads(pickle.dumps(entry))) == state(entry), repr(entry)


@pytest.mark.parametrize("name", ["YaneuraOuBook", "SbkBook"])
def test_books_that_read_their_file_refuse_with_the_reason(name, yaneuraou_book, sbk_book):
    book = {"YaneuraOuBook": yaneuraou_book, "SbkBook": sbk_book}[name]
    for attempt in (pickle.dumps, copy.copy, copy.deepcopy):
        with pytest.raises(TypeError, match=f"cannot pickle '{name}' object: a {name} reads its file on every "
                                            f"lookup .*call {name}.open on it again"):
            attempt(book)


def test_a_builder_stays_usable_after_it_was_pickled():
    from package_samples import filled_builder

    builder = filled_builder()
    pickle.dumps(builder)
    builder.insert(tavlon.book_key_from_position(tavlon.Board()), tavlon.Move.from_usi("1g1f"), 0, 0)
    again = filled_builder()
    again.insert(tavlon.book_key_from_position(tavlon.Board()), tavlon.Move.from_usi("1g1f"), 0, 0)
    assert builder.build_static().to_bytes() == again.build_static().to_bytes()


def test_a_value_no_position_gives_is_refused_when_pickled():
    # An entry without moves exists only inside a static book file made by hand.
    empty_entry = b"TAVLONBK" + bytes([1, 0, 3, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0])
    key = tavlon.book_key_from_position(tavlon.Board())
    image = empty_entry + key.low.to_bytes(8, "little") + bytes(8)
    entry = tavlon.StaticBook.from_bytes(image).get(key)
    assert entry is not None and len(entry) == 0
    with pytest.raises(TypeError, match="entry without moves"):
        pickle.dumps(entry)


@pytest.mark.parametrize("value", [0, 1, 2**63, 2**64 - 1, 0x0123456789ABCDEF])
def test_book_keys_of_any_value_are_made_again(value):
    # The keys of a gold on each square span all 64 bits: every value is the key of some golds.
    assert len(tavlon._positions._basis()) == 64
    key = tavlon._pickling.book_key(value)
    assert (key.low, int(key)) == (value, value)


OFF_THREAD = "a Board can be pickled only on the thread that made it; send its SFEN or USI position instead"


def test_a_board_cannot_be_pickled_on_a_thread_that_does_not_own_it():
    import threading

    board = tavlon.Board()
    refusals = []

    def dump():
        try:
            pickle.dumps(board)
        except BaseException as refusal:
            refusals.append((type(refusal), str(refusal)))

    thread = threading.Thread(target=dump)
    thread.start()
    thread.join()
    # An ordinary exception, which a pool's thread reports for the task instead of dying of it.
    assert refusals == [(pickle.PicklingError, OFF_THREAD)]
    # The board still works on its own thread.
    assert board.copy().to_sfen() == board.to_sfen()


def test_a_process_pool_mapping_over_boards_fails_the_tasks_at_once():
    import concurrent.futures
    import multiprocessing

    from package_workers import sfen_of

    boards = [tavlon.Board(), tavlon.parse_usi_position("startpos moves 7g7f")]
    context = multiprocessing.get_context("forkserver")
    pool = concurrent.futures.ProcessPoolExecutor(2, mp_context=context)
    try:
        results = pool.map(sfen_of, boards, timeout=60)
        with pytest.raises(pickle.PicklingError, match=OFF_THREAD):
            list(results)
        # The pool is still whole: a task it can send runs.
        assert pool.submit(len, "abc").result(timeout=60) == 3
    finally:
        # Bounded even where the pool's thread died: its workers are killed, not waited for.
        pool.kill_workers()
        pool.shutdown(wait=False, cancel_futures=True)


def test_loading_a_pickled_board_on_another_thread_gives_that_thread_a_board():
    import threading

    data = pickle.dumps(tavlon.parse_usi_position("startpos moves 7g7f 3c3d"))
    answers = []

    def load():
        board = pickle.loads(data)
        answers.append((board.pop(), board.to_sfen()))

    thread = threading.Thread(target=load)
    thread.start()
    thread.join()
    assert [(str(move), sfen) for move, sfen in answers] == [
        ("3c3d", "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2")]

"""Owner thread, borrow conflicts and memory of Board members."""

import gc
import os
import sys

import pytest

from _tavlon import Bitboard, Board, Color, Move, Move32, Square
from board_helpers import START, history, play
from thread_helpers import in_thread

REFUSAL = "tavlon::PyBoard is unsendable, but sent to another thread"

CALLS_FROM_ANOTHER_THREAD = [
    lambda b: b.to_sfen(),
    lambda b: b.turn,
    lambda b: b.game_ply,
    lambda b: b.copy(),
    lambda b: b.push_usi("7g7f"),
    lambda b: b.push_usi(5),  # refused before the argument is looked at
    lambda b: b.pop(),
    lambda b: b.legal_moves(),
    lambda b: b.piece_on(Square.NONE),
    lambda b: b.is_repetition(),
    lambda b: b.validate_all(),
    lambda b: b.reset(),
]


@pytest.mark.parametrize("call", CALLS_FROM_ANOTHER_THREAD)
def test_another_thread_is_refused_and_the_board_stays_usable(call):
    board = play(None, "2g2f")
    before = history(board)
    error = in_thread(lambda: call(board))["error"]
    assert isinstance(error, BaseException) and not isinstance(error, Exception)
    assert str(error) == REFUSAL
    assert history(board) == before
    board.push_usi("3c3d")
    assert board.pop().to_usi() == "3c3d"


def test_board_made_on_another_thread_belongs_to_it():
    made = in_thread(lambda: play(None, "7g7f"))
    # Handing it back to this thread makes every use a refusal; the release below is reported.
    reports = []
    previous = sys.unraisablehook
    sys.unraisablehook = reports.append
    try:
        board = made.pop("value")
        with pytest.raises(BaseException) as error:
            board.to_sfen()
        assert str(error.value) == REFUSAL
        del board
        gc.collect()
    finally:
        sys.unraisablehook = previous
    assert len(reports) == 1


def test_board_dropped_on_another_thread_is_reported_not_freed():
    reports = []
    previous = sys.unraisablehook
    sys.unraisablehook = reports.append
    try:
        holder = [play(None, "7g7f 3c3d")]
        in_thread(holder.clear)
    finally:
        sys.unraisablehook = previous
    assert len(reports) == 1
    assert type(reports[0].exc_value) is RuntimeError
    assert str(reports[0].exc_value) == "tavlon::PyBoard is unsendable, but is being dropped on another thread"
    assert reports[0].object is None


class Reenter:
    """An int whose conversion runs a call on the board first."""

    def __init__(self, call):
        self.call = call
        self.seen = None

    def __index__(self):
        self.seen = self.call()
        return 3


def test_changing_member_inside_a_reading_member_is_refused():
    board = Board()
    for change in (lambda: board.push_usi("7g7f"), lambda: board.reset(), lambda: board.pop()):
        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            board.is_repetition(Reenter(change))
    assert board.to_sfen() == START
    # Reading members may run beside each other.
    reading = Reenter(lambda: len(board.legal_moves()))
    assert board.is_repetition(reading) is False
    assert reading.seen == 30
    # Every flag is free again.
    board.push_usi("7g7f")
    assert board.pop().to_usi() == "7g7f"


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def board_paths():
    board = play(None, "7g7f 3c3d")
    occupied = Bitboard.ALL
    return [
        lambda: Board(),
        lambda: Board("bad sfen"),
        lambda: Board(5),
        lambda: board.copy(),
        lambda: board.to_sfen(),
        lambda: board.push_usi("8h2b+") and board.pop(),
        lambda: board.push_usi_with_delta("8h2b+") and board.pop(),
        lambda: board.push_usi("7g7f+"),
        lambda: board.push_usi("x"),
        lambda: board.push_move(Move(0)),
        lambda: board.push_move32(Move32(129)),
        lambda: board.undo_move(Move(5)),
        lambda: board.legal_moves(),
        lambda: board.legal_moves_full(),
        lambda: board.pseudo_legal_moves_full(),
        lambda: board.iter_pieces(),
        lambda: board.hand_counts(Color.WHITE),
        lambda: board.attackers_to(Square(40), occupied),
        lambda: board.attackers_to(40, occupied),
        lambda: board.validate_all().issues,
        lambda: board.evaluate_declaration(),
        lambda: board.solve_mate_in_one(),
        lambda: board.is_repetition(None),
        lambda: board.move_from_csa("+0055KA"),
        lambda: board.set_usi_position("startpos moves 7g7f 3c3d 2g2f") or board.pop(),
        lambda: board.set_usi_position("startpos moves 7g7f+"),
        lambda: board.set_sfen("4k4/9/9/9/9/9/9/9/4K4 b - 1") or board.set_sfen(START),
    ]


def run_all(calls, rounds):
    for _ in range(rounds):
        for call in calls:
            try:
                call()
            except (TypeError, ValueError):
                pass


@pytest.mark.bounds_resident_memory
def test_no_growth_over_success_and_failure_paths():
    calls = board_paths()
    run_all(calls, 200)
    gc.collect()
    blocks = sys.getallocatedblocks()
    resident = resident_bytes()
    run_all(calls, 3000)
    gc.collect()
    # 81000 calls: one leaked object per call shows as thousands of blocks, and one leaked state
    # block (20 KiB) per new board as well over 100 MiB.
    assert sys.getallocatedblocks() - blocks < 1000
    assert resident_bytes() - resident < 16 * 1024 * 1024

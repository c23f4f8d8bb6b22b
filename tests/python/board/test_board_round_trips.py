import numpy

import _tavlon
from _tavlon import Board


def walk(board, depth):
    """Every position of the perft tree below the board, the board itself first."""
    yield board
    if depth == 0:
        return
    for move in board.legal_moves():
        board.push_move(move)
        yield from walk(board, depth - 1)
        board.pop()


def without_ply(sfen):
    return sfen.rsplit(" ", 1)[0]


def test_set_hcp_and_set_packed_sfen_restore_every_position_to_depth_3():
    target = Board()
    visited = 0
    for board in walk(Board(), 3):
        sfen = board.to_sfen()
        target.set_hcp(board.to_hcp(), game_ply=board.game_ply)
        assert target.to_sfen() == sfen
        target.set_packed_sfen(board.to_packed_sfen())
        assert without_ply(target.to_sfen()) == without_ply(sfen)
        visited += 1
    assert visited == 1 + 30 + 900 + 25470


def test_rows_read_back_field_by_field():
    boards = [board.copy() for board in walk(Board(), 2)]
    psv = numpy.zeros(len(boards), _tavlon.dtype.PackedSfenValue)
    hcpe = numpy.zeros(len(boards), _tavlon.dtype.HuffmanCodedPosAndEval)
    for i, board in enumerate(boards):
        last = board.last_move()
        board.to_psv(mv=last, score=i - 500, game_result=i % 3, out=psv[i])
        board.to_hcpe(best_move=last, score=500 - i, game_result=i % 3, out=hcpe[i : i + 1])
    target = Board()
    for i, board in enumerate(boards):
        last = board.last_move()
        move = 0 if last is None else last.value & 0xFFFF
        row = psv[i]
        assert (row["score"], row["move"], row["game_ply"], row["game_result"], row["padding"]) == (
            i - 500, move, board.game_ply, i % 3, 0)
        target.set_packed_sfen(row)
        assert without_ply(target.to_sfen()) == without_ply(board.to_sfen())
        row = hcpe[i]
        apery = 0 if last is None else last.to_move().to_apery().value
        assert (row["eval"], row["bestMove16"], row["gameResult"], row["dummy"]) == (500 - i, apery, i % 3, 0)
        target.set_hcp(row, game_ply=board.game_ply)
        assert target.to_sfen() == board.to_sfen()

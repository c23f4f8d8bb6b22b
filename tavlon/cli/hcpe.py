"""tavlon hcpe: a HuffmanCodedPosAndEval row per main-line position of every record kept."""

import dataclasses
from typing import ClassVar

from _tavlon import Board, GameResult, Record

from tavlon.cli.filters import Filters, keeps
from tavlon.cli.records import read_record
from tavlon.cli.rowfile import Rows

INT16 = (-32768, 32767)


def game_result_code(result: GameResult) -> int | None:
    """The row's game result: 1 for any win of Black, 2 for any win of White, 0 for any draw;
    None for the results a row cannot hold (paused, invalid, error)."""
    if result.is_black_win():
        return 1
    if result.is_white_win():
        return 2
    if result.is_draw():
        return 0
    return None


def rows_of(record: Record, code: int) -> bytes:
    """The rows of the main line: before each move, the position, the move's evaluation (0 where
    it has none) and the move played as the best move. Raises ValueError when a position does not
    fit the row's 32 bytes."""
    board = Board(record.init_position_sfen)
    rows = []
    for entry in record.moves:
        info = entry.engine_info
        score = 0 if info is None or info.eval is None else min(max(info.eval, INT16[0]), INT16[1])
        rows.append(board.to_hcpe(best_move=entry.move, score=score, game_result=code))
        board.push_move(entry.move)
    return b"".join(rows)


@dataclasses.dataclass(frozen=True, slots=True)
class Hcpe(Rows):
    """The workers' side: a file's rows, or a skip."""

    row_size: ClassVar[int] = 38
    filters: Filters
    encoding: str | None

    def __call__(self, path: str, data: bytes) -> bytes | None:
        record, text = read_record(path, data, self.encoding)
        code = game_result_code(record.result)
        if code is None or not keeps(self.filters, record, text):
            return None
        try:
            return rows_of(record, code)
        except ValueError:  # a position the row cannot hold: a mate problem without a king
            return None

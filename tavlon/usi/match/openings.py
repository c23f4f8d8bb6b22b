"""Openings: the positions games start from, read from a file of lines (an SFEN, a USI
`position …` command, `startpos moves …`) or from a folder of record files, and their order."""

import dataclasses
import os
import random
from collections.abc import Iterable, Sequence

from _tavlon import Board, parse_usi_position_parts

from tavlon._formats import record_format
from tavlon._positions import START_SFEN
from tavlon._reading import MAX_FILE_SIZE, Refused, read_bytes, read_record
from tavlon._files.inputs import walk

# The moves of a record taken as its opening unless told otherwise.
RECORD_OPENING_PLIES = 24


@dataclasses.dataclass(frozen=True, slots=True)
class Opening:
    """A start position (SFEN) and the moves played from it before the engines take over, with
    where it came from (a file and line, or a record file) for messages and records."""

    sfen: str
    moves: tuple[str, ...] = ()
    source: str = ""

    def position_command(self) -> str:
        """The opening as the body of a USI position command (`sfen … moves …`)."""
        return f"sfen {self.sfen}" + (" moves " + " ".join(self.moves) if self.moves else "")


START = Opening(START_SFEN, (), "startpos")


def _opening(text: str, plies: int | None, source: str) -> Opening:
    """One opening from a position command or SFEN, its moves checked on a board and its start
    position checked as a whole (no engine is given a pawn on the last rank or two on a file)."""
    try:
        parts = parse_usi_position_parts(text)
        Board(parts.initial_sfen).validate()
    except ValueError as failure:
        raise ValueError(f"{source}: {failure}") from None
    moves = tuple(parts.move_usi)
    return Opening(parts.initial_sfen, moves if plies is None else moves[:plies], source)


def openings_from_lines(lines: Iterable[str], plies: int | None = None, source: str = "") -> list[Opening]:
    """The openings of a text's lines, each an SFEN, a `position …` command or `startpos moves …`
    (blank lines and lines starting with `#` skipped), each cut to its first `plies` moves."""
    found = []
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if line and not line.startswith("#"):
            found.append(_opening(line, plies, f"{source}:{number}"))
    return found


def openings_from_records(paths: Sequence[str], plies: int = RECORD_OPENING_PLIES,
                          encoding: str | None = None) -> list[Opening]:
    """The openings of record files (folders searched as the other commands search them): each
    record's start position and the first `plies` moves of its main line."""
    found = []
    for item in walk(paths):
        if item.error is not None:
            raise ValueError(f"{item.path}: {item.error}")
        try:
            record = read_record(item.path, encoding=encoding or "auto")
        except (OSError, ValueError, UnicodeDecodeError) as failure:
            raise ValueError(f"{item.path}: {failure}") from None
        moves = tuple(entry.move.to_usi() for entry in record.moves[:plies])
        found.append(_opening(record.init_position_sfen + (" moves " + " ".join(moves) if moves else ""),
                              None, item.path))
    return found


def read_openings(path: str, plies: int | None = None, encoding: str | None = None) -> list[Opening]:
    """The openings of ``--openings PATH``: a folder of record files or one record file (`plies`
    defaulting to 24), or a file of lines (all of each line's moves unless `plies` says
    otherwise)."""
    if os.path.isdir(path) or record_format(path) is not None:
        return openings_from_records([path], RECORD_OPENING_PLIES if plies is None else plies, encoding)
    # Read as record files are, bounded: a FIFO or /dev/zero named here must not block or fill memory.
    try:
        data = read_bytes(path, MAX_FILE_SIZE)
    except Refused as failure:
        raise ValueError(f"{path}: {failure}") from None
    return openings_from_lines(data.decode(encoding or "utf-8").splitlines(), plies, path)


def opening_order(openings: Sequence[Opening], seed: int | None = None) -> list[Opening]:
    """The openings in the order games use them: as given, or shuffled by `seed`."""
    order = list(openings)
    if seed is not None:
        random.Random(seed).shuffle(order)
    return order

"""The training-row commands, hcpe and psv: each file's rows as tavlon.rows makes them, written to
one file in input order."""

import dataclasses
from collections.abc import Callable, Sequence

import _tavlon_ext
from _tavlon import Record

from tavlon import rows
from tavlon._files.inputs import Input
from tavlon._files.pending import Pending
from tavlon._formats import record_format
from tavlon._reading import parse_record
from tavlon.cli.filters import Filters
from tavlon.cli.records import decode, read_csa_hcpe
from tavlon.cli.run import Entry, Failures, Skipped
from tavlon.cli.spool import Spooled, release, spooled

# Each command's rows of a record, or the key of why it gives none, and the bytes of one row:
# HuffmanCodedPosAndEval, PackedSfenValue.
ROWS_OF: dict[str, Callable[[Record], bytes | str]] = {"hcpe": _tavlon_ext.hcpe_rows, "psv": _tavlon_ext.psv_rows}
ROW_SIZE = {"hcpe": 38, "psv": 40}
# The native call's counts and sizes are 64-bit; a larger bound admits every file and game all the same.
_MOST = (1 << 64) - 1


def _given(made: bytes | str) -> bytes | Skipped:
    """The rows, or the skip under the reason tavlon.rows' hcpe_skip and psv_skip give."""
    return made if isinstance(made, bytes) else Skipped(rows.SKIP_REASONS[made])


@dataclasses.dataclass(frozen=True, slots=True)
class Rows:
    """The workers' side of the command `command`: a file's rows, or a skip; a chunk's rows as one
    bytes, left in the worker's spool when it has one."""

    command: str
    filters: Filters
    encoding: str | None

    @property
    def row_size(self) -> int:
        return ROW_SIZE[self.command]

    def settle(self, entries: Sequence[Entry], limit: int) -> dict[int, bytes | Skipped]:
        """The hcpe rows of a chunk's CSA files, read and made natively in one call when their
        encoding is found from the bytes; a file with anything unusual is left to the call."""
        if self.command != "hcpe" or self.encoding is not None:
            return {}
        csa = [entry if entry is not None and record_format(entry[0]) == "csa" else None for entry in entries]
        min_moves = None if self.filters.min_moves is None else min(self.filters.min_moves, _MOST)
        settled = _tavlon_ext.csa_hcpe_files(csa, min(limit, _MOST), min_moves, self.filters.decisive,
                                             self.filters.min_rating)
        return {index: _given(made) for index, made in settled.items()}

    def __call__(self, path: str, data: bytes) -> bytes | Skipped:
        found, text = decode(path, data, self.encoding)
        rated = self.filters.rated(text)
        # A CSA game's hcpe rows come with its reading, unless its ratings already skip it; a game
        # they skip is read all the same, so that a text the reader refuses fails, not skips.
        read_with_rows = rated and self.command == "hcpe" and found == "csa"
        record, made = read_csa_hcpe(text) if read_with_rows else (parse_record(text, found), None)
        refusal = self.filters.refusal(record, rated)
        if refusal is not None:
            return Skipped(rows.SKIP_REASONS[refusal])
        return _given(ROWS_OF[self.command](record) if made is None else made)

    @staticmethod
    def gather(kept: list[tuple[int, bytes]]) -> bytes | Spooled:
        return spooled(b"".join(made for _, made in kept))


# Bytes between two calls that give disk back or start the writing to it: each call costs about
# as much as copying a megabyte.
_BATCH = 16 << 20


class RowFile:
    """The parent's side: each chunk's rows, `size` bytes each, written at once to the pending
    output file, or copied there from a worker's spool."""

    def __init__(self, file: Pending, size: int) -> None:
        self._file = file
        self._size = size
        self._unsynced = 0
        # Each spool's bytes copied out but not yet given back: they follow each other, since a
        # worker's results come out in the order it made them.
        self._copied: dict[int, Spooled] = {}

    def take(self, items: Sequence[Input], payload: bytes | Spooled) -> tuple[int, Failures]:
        if isinstance(payload, Spooled):
            self._file.copy_from(payload.descriptor, payload.offset, payload.length)
            self._give_back(payload)
            written = payload.length
        else:
            self._file.write(payload)
            written = len(payload)
        self._unsynced += written
        if self._unsynced >= _BATCH:
            self._file.start_writeback()
            self._unsynced = 0
        return written // self._size, ()

    def _give_back(self, payload: Spooled) -> None:
        copied = self._copied.get(payload.descriptor)
        start = payload.offset if copied is None else copied.offset
        copied = Spooled(payload.descriptor, start, payload.offset + payload.length - start)
        if copied.length >= _BATCH:
            release(copied)
            self._copied.pop(payload.descriptor)
        else:
            self._copied[payload.descriptor] = copied

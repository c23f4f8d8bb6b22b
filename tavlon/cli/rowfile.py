"""The output of the training-row commands: one file, the rows of each record in input order."""

from collections.abc import Sequence

from tavlon.cli.inputs import Input
from tavlon.cli.pending import Pending
from tavlon.cli.run import Failures


class Rows:
    """The workers' side of a row command, but for each file's rows: a chunk's rows as one bytes."""

    __slots__ = ()

    @staticmethod
    def gather(kept: list[tuple[int, bytes]]) -> bytes:
        return b"".join(rows for _, rows in kept)


class RowFile:
    """The parent's side: each chunk's rows, `size` bytes each, written at once to the pending
    output file."""

    def __init__(self, file: Pending, size: int) -> None:
        self._file = file
        self._size = size

    def take(self, items: Sequence[Input], payload: bytes) -> tuple[int, Failures]:
        self._file.write(payload)
        return len(payload) // self._size, ()

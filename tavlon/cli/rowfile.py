"""The output of the training-row commands: one file, the rows of each record in input order."""

from collections.abc import Sequence
from typing import BinaryIO

from tavlon.cli.inputs import Input
from tavlon.cli.run import Failures, OutputError


def create(path: str) -> BinaryIO:
    """The output file, created or emptied; OutputError when it cannot be."""
    try:
        return open(path, "wb")
    except OSError as failure:
        raise OutputError(f"cannot write {path}: {failure.strerror or failure}") from None


class Rows:
    """The workers' side of a row command, but for each file's rows: a chunk's rows as one bytes."""

    __slots__ = ()

    @staticmethod
    def gather(kept: list[tuple[int, bytes]]) -> bytes:
        return b"".join(rows for _, rows in kept)


class RowFile:
    """The parent's side: each chunk's rows, `size` bytes each, written at once."""

    def __init__(self, file: BinaryIO, path: str, size: int) -> None:
        self._file = file
        self._path = path
        self._size = size

    def take(self, items: Sequence[Input], payload: bytes) -> tuple[int, Failures]:
        try:
            self._file.write(payload)
        except OSError as failure:
            raise OutputError(f"cannot write {self._path}: {failure.strerror or failure}") from None
        return len(payload) // self._size, ()

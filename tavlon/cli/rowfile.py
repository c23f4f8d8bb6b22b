"""The output of the training-row commands: one file, the rows of each record in input order."""

from typing import BinaryIO

from tavlon.cli.inputs import Input
from tavlon.cli.run import OutputError


def create(path: str) -> BinaryIO:
    """The output file, created or emptied; OutputError when it cannot be."""
    try:
        return open(path, "wb")
    except OSError as failure:
        raise OutputError(f"cannot write {path}: {failure.strerror or failure}") from None


class RowFile:
    def __init__(self, file: BinaryIO, path: str) -> None:
        self._file = file
        self._path = path

    def take(self, item: Input, payload: bytes) -> str | None:
        try:
            self._file.write(payload)
        except OSError as failure:
            raise OutputError(f"cannot write {self._path}: {failure.strerror or failure}") from None
        return None

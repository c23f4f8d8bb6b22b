"""The output of the training-row commands: one file, the rows of each record in input order."""

from typing import BinaryIO

from tavlon.cli.inputs import Input


class RowFile:
    def __init__(self, file: BinaryIO) -> None:
        self._file = file

    def take(self, item: Input, payload: bytes) -> str | None:
        self._file.write(payload)
        return None

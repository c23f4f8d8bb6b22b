"""tavlon psv: the PackedSfenValue rows Record.to_psv gives for every record kept."""

import dataclasses
from typing import ClassVar

from tavlon.cli.filters import Filters, keeps
from tavlon.cli.records import read_record
from tavlon.cli.rowfile import Rows



@dataclasses.dataclass(frozen=True, slots=True)
class Psv(Rows):
    """The workers' side: a file's rows, or a skip."""

    row_size: ClassVar[int] = 40
    filters: Filters
    encoding: str | None

    def __call__(self, path: str, data: bytes) -> bytes | None:
        record, text = read_record(path, data, self.encoding)
        if not keeps(self.filters, record, text):
            return None
        try:
            return b"".join(record.to_psv())
        except ValueError:  # a move without an evaluation, or a position a row cannot hold
            return None

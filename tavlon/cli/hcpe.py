"""tavlon hcpe: the HuffmanCodedPosAndEval rows of every record kept, as tavlon.rows.hcpe makes them."""

import dataclasses
from typing import ClassVar

from tavlon import rows
from tavlon.cli.filters import Filters
from tavlon.cli.records import read_record
from tavlon.cli.rowfile import Rows


@dataclasses.dataclass(frozen=True, slots=True)
class Hcpe(Rows):
    """The workers' side: a file's rows, or a skip."""

    row_size: ClassVar[int] = 38
    filters: Filters
    encoding: str | None

    def __call__(self, path: str, data: bytes) -> bytes | None:
        record, text = read_record(path, data, self.encoding)
        return rows.hcpe(record) if self.filters.keep(record, text) else None

"""tavlon psv: the PackedSfenValue rows of every record kept, as tavlon.rows.psv makes them."""

import dataclasses
from typing import ClassVar

from tavlon import rows
from tavlon.cli.filters import Filters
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
        return rows.psv(record) if self.filters.keep(record, text) else None

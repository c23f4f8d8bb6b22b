"""tavlon psv: the PackedSfenValue rows Record.to_psv gives for every record kept."""

import dataclasses

from tavlon.cli.filters import Filters, keeps
from tavlon.cli.inputs import Input
from tavlon.cli.records import read_record
from tavlon.cli.run import Outcome


@dataclasses.dataclass(frozen=True, slots=True)
class Psv:
    """The worker's side: a file's rows, or a skip."""

    filters: Filters
    encoding: str | None

    def __call__(self, item: Input) -> Outcome[bytes]:
        record, text = read_record(item.path, self.encoding)
        if not keeps(self.filters, record, text):
            return Outcome(skipped=True)
        try:
            rows = record.to_psv()
        except ValueError:  # a move without an evaluation, or a position a row cannot hold
            return Outcome(skipped=True)
        return Outcome(b"".join(rows), len(rows))

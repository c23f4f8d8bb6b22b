"""The record filters of the training-row commands: --min-moves, --decisive, --min-rating."""

import dataclasses
import re
from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from _tavlon import Record

# floodgate's rating lines, "'black_rate:NAME:R"; the reader keeps no plain comment line, so the
# text is searched. NAME may hold colons: the rating is the last field.
_RATE = re.compile(r"^'(black|white)_rate:.*:([^:\r\n]*)$", re.MULTILINE)


@dataclasses.dataclass(frozen=True, slots=True)
class Filters:
    min_moves: int | None = None
    decisive: bool = False
    min_rating: float | None = None


def ratings(text: str) -> dict[str, float]:
    """The first rating of each side found in the text, by "black" and "white"."""
    found: dict[str, float] = {}
    for match in _RATE.finditer(text):
        try:
            found.setdefault(match.group(1), float(match.group(2)))
        except ValueError:
            continue
    return found


def keeps(filters: Filters, record: "Record", text: str) -> bool:
    """Whether the record passes every filter given."""
    if filters.min_moves is not None and record.move_count < filters.min_moves:
        return False
    if filters.decisive and not record.result.is_win():
        return False
    if filters.min_rating is not None:
        rates = ratings(text)
        if len(rates) < 2 or min(rates.values()) < filters.min_rating:
            return False
    return True

"""The record filters of the training-row commands: --min-moves, --decisive, --min-rating."""

import dataclasses

from _tavlon import Record

from tavlon import rows


@dataclasses.dataclass(frozen=True, slots=True)
class Filters:
    min_moves: int | None = None
    decisive: bool = False
    min_rating: float | None = None

    def keep(self, record: Record, text: str) -> bool:
        """Whether the record passes every filter given."""
        return rows.keeps(record, text, min_moves=self.min_moves, decisive=self.decisive, min_rating=self.min_rating)

    def may_keep(self, text: str) -> bool:
        """Whether a record of this text can pass: false when its ratings fail --min-rating."""
        return self.min_rating is None or rows.rated(text, self.min_rating)

    def keep_rated(self, record: Record) -> bool:
        """keep, for a record whose text may_keep passed: its text is not searched again."""
        return rows.keeps(record, "", min_moves=self.min_moves, decisive=self.decisive)

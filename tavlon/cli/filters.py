"""The record filters of the training-row commands: --min-moves, --decisive, --min-rating."""

import dataclasses

from _tavlon import Record

from tavlon import rows


@dataclasses.dataclass(frozen=True, slots=True)
class Filters:
    min_moves: int | None = None
    decisive: bool = False
    min_rating: float | None = None

    def rated(self, text: str) -> bool:
        """Whether the ratings in a record's text pass --min-rating (true when it is not given)."""
        return self.min_rating is None or rows.rated(text, self.min_rating)

    def refusal(self, record: Record, rated: bool) -> str | None:
        """The option of the first filter the record fails, or None when it passes every one given;
        `rated`, what ``rated`` said of its text, is taken first, as the native road takes it."""
        if not rated:
            return "--min-rating"
        if not rows.keeps(record, None, min_moves=self.min_moves):
            return "--min-moves"
        if not rows.keeps(record, None, decisive=self.decisive):
            return "--decisive"
        return None

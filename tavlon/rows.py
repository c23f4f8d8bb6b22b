"""The training rows of one record as the tavlon command writes them, and its record filters.

``hcpe(record)`` gives the 38-byte HuffmanCodedPosAndEval rows of the main line, ``psv(record)`` the
40-byte PackedSfenValue rows of its evaluated moves, each as one bytes object made in C++, or None
for a record the command skips; ``hcpe_skip`` and ``psv_skip`` give why, in the words the command's
summary counts it under. ``hcpe_array`` and ``psv_array`` give the same rows as numpy arrays of the
library's dtypes. A record's evaluations are Black's, as CSA and KIF comments hold them; a row's is
the side to move's, as trainers read it: both give a White-to-move row the record's value negated,
clamped to ±32767. ``keeps`` applies the command's ``--min-moves``, ``--decisive`` and
``--min-rating``; ``rated`` the last alone, which needs only the text.
"""

import math
import numbers

import numpy
import numpy.typing

import _tavlon_ext
from _tavlon import Record, dtype

__all__ = ["hcpe", "psv", "hcpe_array", "psv_array", "hcpe_skip", "psv_skip", "keeps", "rated", "ratings"]

# Why the command gives a record no rows, in the words its summary counts the files under: by the
# option of the filter the record fails, the result of a game whose rows cannot say who won (hcpe),
# or what the rows refuse (the keys the native rows give).
SKIP_REASONS = {
    "--min-rating": "a player rated below --min-rating, or not rated",
    "--min-moves": "fewer moves than --min-moves",
    "--decisive": "not won (--decisive)",
    "moves": "a game without moves",
    "INVALID": "no ending, so no result for the rows",
    "PAUSED": "interrupted or an unknown ending, so no result for the rows",
    "ERROR": "ended in error, so no result for the rows",
    "evaluation": "a move without an evaluation",
    "position": "a position a row cannot hold",
    "illegal": "a move its position does not allow",
}


def _skip_reason(made: bytes | str) -> str | None:
    """None for the rows the native rows gave a record, else the words of the key of why not."""
    return None if isinstance(made, bytes) else SKIP_REASONS[made]


def _rows(made: bytes | str) -> bytes | None:
    return made if isinstance(made, bytes) else None


def hcpe(record: Record) -> bytes | None:
    """The record's hcpe rows: before each main-line move, the position, the move's evaluation for
    the side to move (the record's value, negated where White is to move) clamped to ±32767 (0
    where it has none), the move as the best move, and the game's outcome, 1 for any win of Black,
    2 for any win of White, 0 for any draw. None for a record skipped (``hcpe_skip`` says why): a
    game without moves, one with another result (interrupted, unfinished), or one holding a
    position the row cannot hold."""
    return _rows(_tavlon_ext.hcpe_rows(record))


def psv(record: Record) -> bytes | None:
    """The record's psv rows: the rows of ``Record.to_psv()`` for the main-line moves from its first
    evaluated move on, each score turned to the side to move and clamped to ±32767 as ``hcpe`` does
    it (``to_psv`` keeps the record's value, Black's). The moves before the first evaluated one (an
    opening no engine searched, as ``tavlon match`` plays it) give no rows and cost the game
    nothing. None for a record skipped (``psv_skip`` says why): a game without moves, a move without
    an evaluation after the first evaluated one or no evaluated move at all, a position the row
    cannot hold."""
    return _rows(_tavlon_ext.psv_rows(record))


def hcpe_skip(record: Record) -> str | None:
    """Why ``hcpe`` gives the record no rows, in the words the command's summary counts it under
    ("no ending, so no result for the rows"); None when it gives rows."""
    return _skip_reason(_tavlon_ext.hcpe_rows(record))


def psv_skip(record: Record) -> str | None:
    """Why ``psv`` gives the record no rows, in the words the command's summary counts it under
    ("a move without an evaluation"); None when it gives rows."""
    return _skip_reason(_tavlon_ext.psv_rows(record))


def _array(rows: bytes | None, row_dtype: numpy.dtype[numpy.void]) -> numpy.typing.NDArray[numpy.void] | None:
    return None if rows is None else numpy.frombuffer(rows, dtype=row_dtype).copy()


def hcpe_array(record: Record) -> numpy.typing.NDArray[numpy.void] | None:
    """``hcpe(record)`` as a writable array of ``dtype.HuffmanCodedPosAndEval``, or None."""
    return _array(hcpe(record), dtype.HuffmanCodedPosAndEval)


def psv_array(record: Record) -> numpy.typing.NDArray[numpy.void] | None:
    """``psv(record)`` as a writable array of ``dtype.PackedSfenValue``, or None."""
    return _array(psv(record), dtype.PackedSfenValue)


# floodgate's rating comment lines, "'black_rate:NAME:R"; NAME may hold colons, the rating is the
# last field. The readers keep no plain comment line, so the record's text is searched.
_RATE_LINES = {"black": "'black_rate:", "white": "'white_rate:"}


def _rating(text: str, prefix: str) -> float | None:
    """The first rating of the lines that begin with `prefix` and read as a number."""
    at = text.find(prefix)
    while at >= 0:
        end = text.find("\n", at)
        line = text[at:end if end >= 0 else len(text)].rstrip("\r")
        field = line.rfind(":")
        if (at == 0 or text[at - 1] == "\n") and field >= len(prefix):
            try:
                return float(line[field + 1:])
            except ValueError:
                pass
        at = text.find(prefix, at + 1)
    return None


def ratings(text: str) -> dict[str, float]:
    """The players' floodgate ratings in a record's text, by "black" and "white": the first line
    of each side whose rating reads as a number; a side without one is left out."""
    found = {side: _rating(text, prefix) for side, prefix in _RATE_LINES.items()}
    return {side: rating for side, rating in found.items() if rating is not None}


def checked_min_rating(min_rating: float) -> float:
    """A rating filter's bound: TypeError for what is no number, ValueError for one that is not
    finite or is negative (floodgate's ratings are not), each naming `min_rating`."""
    if not isinstance(min_rating, numbers.Real):
        raise TypeError(f"min_rating must be a number, not {type(min_rating).__name__}")
    if not math.isfinite(min_rating) or min_rating < 0:
        raise ValueError(f"min_rating must be a finite number of at least 0, not {min_rating!r}")
    return float(min_rating)


def _rated_text(text: str | None, min_rating: float) -> str:
    """The text the rating filter searches, once it and the bound are checked."""
    checked_min_rating(min_rating)
    if not isinstance(text, str):
        raise TypeError("min_rating needs the record's text, where floodgate's rating lines are: text must be "
                        f"a str, not {type(text).__name__}")
    return text


def _both_at_least(text: str, min_rating: float) -> bool:
    rates = ratings(text)
    return not (len(rates) < 2 or min(rates.values()) < min_rating)


def keeps(record: Record, text: str | None, *, min_moves: int | None = None, decisive: bool = False,
          min_rating: float | None = None) -> bool:
    """Whether the command keeps the record read from `text`: at least `min_moves` main-line moves,
    a won game when `decisive`, and both players' floodgate ratings at least `min_rating` (a record
    without both is not kept). `text` is read for the ratings alone: it may be None when
    `min_rating` is. Raises as ``rated`` does for a bad `min_rating` or `text`, whatever the record."""
    rated_text = "" if min_rating is None else _rated_text(text, min_rating)
    if min_moves is not None and record.move_count < min_moves:
        return False
    if decisive and not record.result.is_win():
        return False
    return min_rating is None or _both_at_least(rated_text, min_rating)


def rated(text: str, min_rating: float) -> bool:
    """Whether both players' floodgate ratings in the record's text are at least `min_rating`, as
    ``keeps`` tests it (a record without both is not kept). Raises ValueError for a `min_rating`
    that is not finite or is negative, and TypeError when it is no number or `text` is no str."""
    return _both_at_least(_rated_text(text, min_rating), min_rating)

"""Reading one record file for a command: the package's road, with a decoding failure told as the
user can mend it."""

import _tavlon_ext
from _tavlon import Record

from tavlon._encoding import decode_record
from tavlon._reading import format_of_path, held, parse_record


def decode(path: str, data: bytes, encoding: str | None) -> tuple[str, str]:
    """The format of the file at `path` (by its name) and the text of its bytes; raises the error
    that stops it."""
    found = format_of_path(path, None)
    try:
        return found, decode_record(data, found, encoding or "auto")
    except UnicodeDecodeError as failure:
        raise ValueError(f"cannot be decoded ({failure}); name its encoding with --encoding") from None


def read_record(path: str, data: bytes, encoding: str | None) -> tuple[Record, str]:
    """The record the file at `path` (its format by its name), of these bytes, holds, with its
    decoded text; raises the error that stops it, a file that holds no record included."""
    found, text = decode(path, data, encoding)
    return parse_record(text, found), text


def read_csa_hcpe(text: str) -> tuple[Record, bytes | str]:
    """The record of a CSA text, as parse_record reads it, with its hcpe rows or the key of why it
    has none, as _tavlon_ext.hcpe_rows gives them: the rows made while the reader replays the game,
    not by a replay of their own."""
    record, rows = _tavlon_ext.csa_hcpe_rows(text)
    return held(record), rows

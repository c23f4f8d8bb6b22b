"""Reading one record file for a command: the package's road, with a decoding failure told as the
user can mend it."""

from _tavlon import Record

from tavlon._encoding import decode_record
from tavlon._reading import format_of_path, parse_record


def read_text(path: str, data: bytes, encoding: str | None) -> tuple[str, str]:
    """The record format of the file at `path`, by its name, and its bytes decoded; raises the
    error that stops it."""
    found = format_of_path(path, None)
    try:
        return found, decode_record(data, found, encoding or "auto")
    except UnicodeDecodeError as failure:
        raise ValueError(f"cannot be decoded ({failure}); name its encoding with --encoding") from None


def read_record(path: str, data: bytes, encoding: str | None) -> tuple[Record, str]:
    """The record the file at `path`, of these bytes, holds, with its text; a file that holds none
    fails."""
    found, text = read_text(path, data, encoding)
    return parse_record(text, found), text

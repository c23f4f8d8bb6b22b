"""Reading one record file for a command: the package's road, with a decoding failure told as the
user can mend it."""

from _tavlon import Record

from tavlon._encoding import decode_record
from tavlon._reading import format_of_path, parse_record


def read_record(path: str, data: bytes, encoding: str | None) -> tuple[Record, str]:
    """The record the file at `path` (its format by its name), of these bytes, holds, with its
    decoded text; raises the error that stops it, a file that holds no record included."""
    found = format_of_path(path, None)
    try:
        text = decode_record(data, found, encoding or "auto")
    except UnicodeDecodeError as failure:
        raise ValueError(f"cannot be decoded ({failure}); name its encoding with --encoding") from None
    return parse_record(text, found), text

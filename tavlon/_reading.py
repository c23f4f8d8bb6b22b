"""Reading one record file as the tavlon command does: its format, its text, the library's reader,
and the refusal of a file that holds no record at all."""

import os

from _tavlon import Board, Record

from tavlon._encoding import decode_record
from tavlon._formats import FORMAT_OF_EXTENSION, READERS, checked_format, record_format

_START_SFEN = Board().to_sfen()


class NoRecordError(ValueError):
    """The text read gives a record with nothing in it."""

    def __init__(self) -> None:
        super().__init__("holds no game record")


def holds_nothing(record: Record) -> bool:
    """Whether the record has no move, no terminal, no comment, no header field and the standard
    start position: what the readers make of a text that is no record (an empty file, a script).
    A text that gives only the standard start position reads the same and counts as none too."""
    if record.children(0) or record.initial_comment is not None or record.init_position_sfen != _START_SFEN:
        return False
    metadata = record.to_dict()["metadata"]
    return not metadata["attributes"] and all(value is None for key, value in metadata.items() if key != "attributes")


def parse_record(text: str, format: str) -> Record:
    """The record of a decoded text; raises the reader's ValueError, or NoRecordError."""
    record = READERS[format](text)
    if holds_nothing(record):
        raise NoRecordError()
    return record


def format_of_path(path: str | os.PathLike[str], format: str | None) -> str:
    """The format a caller named, else the one of the path's extension."""
    if format is not None:
        return checked_format(format)
    found = record_format(os.fspath(path))
    if found is None:
        raise ValueError("not a record file: the extension is none of " + ", ".join(FORMAT_OF_EXTENSION))
    return found


def read_record(path: str | os.PathLike[str], *, encoding: str = "auto", format: str | None = None) -> Record:
    """The game record a file holds, read as the tavlon command reads it.

    The format ("kif", "ki2", "csa" or "jkf") is `format`, else the one of the file's extension
    (.kif .kifu .ki2 .ki2u .csa .jkf in any letter case); the bytes are decoded as
    `decode_record` does with `encoding`, then read by the format's `Record.from_*_str`.

    Raises OSError when the file cannot be read, UnicodeDecodeError when its bytes do not decode,
    ValueError when the reader refuses the text, the extension names no format, or the file holds
    no game record (no move, no terminal, no header field, no comment and the standard start
    position, as an empty file or one of another kind gives).
    """
    found = format_of_path(path, format)
    with open(path, "rb") as file:
        data = file.read()
    return parse_record(decode_record(data, found, encoding), found)

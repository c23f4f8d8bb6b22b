"""Reading one record file as the tavlon command does: its bytes (a regular file within a size
limit), its format, its text, the library's reader, and the refusal of a file that holds no record
at all."""

import os
import stat

from _tavlon import Record

from tavlon._encoding import decode_record
from tavlon._formats import FORMAT_OF_EXTENSION, READERS, checked_format, record_format
from tavlon._positions import START_SFEN

MAX_FILE_SIZE = 64 * 1024 * 1024
"""The default limit of a record file's size in bytes: far above any game record, far below what
a process can hold."""

# Bytes read at a time: a file that grows while it is read costs at most this beyond the limit.
_PIECE = 1 << 20
# The most a first read asks for: Linux gives at most some 2 GiB a read, at the end of a file or not.
_MOST_AT_ONCE = 1 << 30


class Refused(ValueError):
    """A file that is not read: not a regular file, or larger than the limit."""


class TooLarge(Refused):
    """A file of more bytes than the limit."""


def _too_large(limit: int) -> TooLarge:
    return TooLarge(f"larger than the limit of {limit} bytes")


def _check(info: os.stat_result, limit: int) -> None:
    if not stat.S_ISREG(info.st_mode):
        raise Refused("not a regular file")
    if info.st_size > limit:
        raise _too_large(limit)


def read_bytes(path: str | os.PathLike[str], limit: int, *, listed_regular: bool = False) -> bytes:
    """The bytes of the file at `path`; Refused for a FIFO, a device or a folder (never opened for
    a read that could block) and TooLarge for a file of more than `limit` bytes; OSError when it
    cannot be read. `listed_regular`: its folder's listing showed a regular file, which is then
    opened without a look first (one replaced since is refused after the open, as is one replaced
    between the look and the open)."""
    if not listed_regular:
        _check(os.stat(path), limit)
    # Non-blocking, in case the path was replaced by a FIFO since: the open cannot wait for a writer.
    descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC | os.O_NOCTTY)
    try:
        info = os.fstat(descriptor)
        _check(info, limit)
        # The size and one byte more at first: a regular file gives fewer only at its end, so
        # most files take one read; one that grew goes on piece by piece.
        asked = min(info.st_size + 1, _MOST_AT_ONCE)
        first = os.read(descriptor, asked)
        if len(first) < asked:
            return first
        pieces = [first]
        total = len(first)
        while total <= limit and (piece := os.read(descriptor, min(_PIECE, limit + 1 - total))):
            pieces.append(piece)
            total += len(piece)
        if total > limit:
            raise _too_large(limit)
        return b"".join(pieces)
    finally:
        os.close(descriptor)


class NoRecordError(ValueError):
    """The text read gives a record with nothing in it."""

    def __init__(self) -> None:
        super().__init__("holds no game record")


def holds_nothing(record: Record) -> bool:
    """Whether the record has no move, no terminal, no comment, no header field and the standard
    start position: what the readers make of a text that is no record (an empty file, a script).
    A text that gives only the standard start position reads the same and counts as none too."""
    if record.children(0) or record.initial_comment is not None or record.init_position_sfen != START_SFEN:
        return False
    metadata = record.to_dict()["metadata"]
    return not metadata["attributes"] and all(value is None for key, value in metadata.items() if key != "attributes")


def held(record: Record) -> Record:
    """The record a reader gave; NoRecordError when it holds nothing."""
    if holds_nothing(record):
        raise NoRecordError()
    return record


def parse_record(text: str, format: str) -> Record:
    """The record of a decoded text; raises the reader's ValueError, or NoRecordError."""
    return held(READERS[format](text))


def format_of_path(path: str | os.PathLike[str], format: str | None) -> str:
    """The format a caller named, else the one of the path's extension."""
    if format is not None:
        return checked_format(format)
    found = record_format(os.fspath(path))
    if found is None:
        raise ValueError("not a record file: the extension is none of " + ", ".join(FORMAT_OF_EXTENSION))
    return found


def read_record(path: str | os.PathLike[str], *, encoding: str = "auto", format: str | None = None,
                max_size: int = MAX_FILE_SIZE) -> Record:
    """The game record a file holds, read as the tavlon command reads it.

    The format ("kif", "ki2", "csa" or "jkf") is `format`, else the one of the file's extension
    (.kif .kifu .ki2 .ki2u .csa .jkf in any letter case); the bytes are decoded as
    `decode_record` does with `encoding`, then read by the format's `Record.from_*_str`. Only a
    regular file of at most `max_size` bytes (default 64 MiB, 67108864 bytes, as the command's
    ``--max-file-size``) is read: a FIFO or a device is refused unopened, so the call never waits
    for a writer nor reads without end.

    Raises OSError when the file cannot be read, UnicodeDecodeError when its bytes do not decode,
    ValueError when the reader refuses the text, the extension names no format, the path is not a
    regular file ("not a regular file", a folder included), the file is larger than `max_size`
    ("larger than the limit of N bytes"), or the file holds no game record (no move, no terminal,
    no header field, no comment and the standard start position, as an empty file or one of
    another kind gives).
    """
    found = format_of_path(path, format)
    return parse_record(decode_record(read_bytes(path, max_size), found, encoding), found)

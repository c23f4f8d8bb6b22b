"""Reading one record file as the tavlon command does: its bytes (a regular file within a size
limit, or what a file object gives), its format, its text, the library's reader, and the refusal of
a file that holds no record at all."""

import operator
import os
import stat
from typing import Protocol, TypeAlias, cast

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


Path: TypeAlias = str | bytes | os.PathLike[str] | os.PathLike[bytes]
"""A file's path, as the os functions take it."""


class Readable(Protocol):
    """A file object opened for reading, in binary or in text mode."""

    def read(self, size: int, /) -> bytes | str:
        """At most `size` bytes (characters, in text mode), empty at the end."""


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


def read_bytes(path: Path, limit: int, *, listed_regular: bool = False) -> bytes:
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


def read_file_object(file: Readable, limit: int) -> bytes | str:
    """What a file object gives from where it stands to its end: bytes, or the text of a text file
    object; TooLarge past `limit` bytes (characters, for a text file object)."""
    pieces: list[bytes | str] = []
    total = 0
    while total <= limit:
        piece = file.read(min(_PIECE, limit + 1 - total))
        # A non-blocking stream's None ("nothing yet") must not pass for the end.
        if not isinstance(piece, (bytes, bytearray, str)):
            raise TypeError(f"path.read() gave {type(piece).__name__}, not bytes or str")
        if not piece:
            break
        pieces.append(piece)
        total += len(piece)
    if total > limit:
        raise _too_large(limit)
    if pieces and isinstance(pieces[0], str):
        return "".join(cast(list[str], pieces))
    return b"".join(cast(list[bytes], pieces))


def checked_size(max_size: int) -> int:
    """A caller's size limit in bytes: TypeError naming `max_size` for what is no whole number,
    ValueError for a negative one."""
    try:
        limit = operator.index(max_size)
    except TypeError:
        raise TypeError(f"max_size must be a whole number of bytes, not {type(max_size).__name__}") from None
    if limit < 0:
        raise ValueError(f"max_size must be at least 0 bytes, not {limit}")
    return limit


class NoRecordError(ValueError):
    """The text read gives a record with nothing in it."""

    def __init__(self) -> None:
        super().__init__("holds no game record")


def holds_nothing(record: Record) -> bool:
    """Whether the record has no move, no terminal, no comment, no header field its reader knows and
    the standard start position: what the readers make of a text that is no record (an empty file,
    a script). A text that gives only the standard start position reads the same and counts as none
    too. Header lines of names the reader does not know (its attributes) count for nothing: they are
    all the KIF and KI2 readers make of another format's text, whose `key:value` lines they take
    for headers."""
    if record.children(0) or record.initial_comment is not None or record.init_position_sfen != START_SFEN:
        return False
    metadata = record.to_dict()["metadata"]
    return all(value is None for key, value in metadata.items() if key != "attributes")


def held(record: Record) -> Record:
    """The record a reader gave; NoRecordError when it holds nothing."""
    if holds_nothing(record):
        raise NoRecordError()
    return record


def parse_record(text: str, format: str) -> Record:
    """The record of a decoded text; raises the reader's ValueError, or NoRecordError."""
    return held(READERS[format](text))


def format_of_path(path: Path, format: str | None) -> str:
    """The format a caller named, else the one of the path's extension."""
    if format is not None:
        return checked_format(format)
    found = record_format(os.fsdecode(path))
    if found is None:
        raise ValueError("not a record file: the extension is none of " + ", ".join(FORMAT_OF_EXTENSION))
    return found


def format_of_file_object(file: Readable, format: str | None) -> str:
    """The format a caller named, else the one of the extension of the file object's name."""
    if format is not None:
        return checked_format(format)
    name = getattr(file, "name", None)
    found = record_format(os.fsdecode(name)) if isinstance(name, (str, bytes)) else None
    if found is None:
        raise ValueError("a file object without a record file's name needs format=, one of "
                         + ", ".join(READERS))
    return found


def read_record(path: Path | Readable, *, encoding: str = "auto", format: str | None = None,
                max_size: int = MAX_FILE_SIZE) -> Record:
    """The game record a file holds, read as the tavlon command reads it.

    `path` is a path (str, bytes or os.PathLike) or a file object opened for reading: a binary one
    (an ``open(..., "rb")`` file, ``io.BytesIO``) is read from where it stands to its end and its
    bytes decoded as a file's, a text one (``io.StringIO``, an ``open(..., "r")`` file) gives its
    text as it stands. The format ("kif", "ki2", "csa" or "jkf") is `format`, else the one of the
    extension of the path, or of the file object's ``name`` (.kif .kifu .ki2 .ki2u .csa .jkf in any
    letter case): a file object without such a name needs `format`. The bytes are decoded as
    `decode_record` does with `encoding`, then read by the format's `Record.from_*_str`. Only a
    regular file of at most `max_size` bytes (default 64 MiB, 67108864 bytes, as the command's
    ``--max-file-size``; 0 admits only an empty file, and there is no unlimited setting) is read: a
    FIFO or a device is refused unopened, so the call never waits for a writer nor reads without
    end. A file object is read up to the limit, in characters for a text one.

    Raises OSError when the file cannot be read, UnicodeDecodeError when its bytes do not decode,
    TypeError when `path` is neither a path nor a file object or `max_size` no whole number,
    ValueError when the reader refuses the text, the extension names no format, the path is not a
    regular file ("not a regular file", a folder included), the file is larger than `max_size`
    ("larger than the limit of N bytes"), `max_size` is negative, `encoding` names a codec for a
    text file object, or the file holds no game record ("holds no game record": no move, no
    terminal, no comment, no header field the reader knows and the standard start position, as an
    empty file, one of another kind, or one of another format than `format` names gives).
    """
    limit = checked_size(max_size)
    if isinstance(path, (str, bytes, os.PathLike)):
        found = format_of_path(path, format)
        return parse_record(decode_record(read_bytes(path, limit), found, encoding), found)
    if not callable(getattr(path, "read", None)):
        raise TypeError("path must be a path (str, bytes or os.PathLike) or a file object opened for reading, not "
                        + type(path).__name__)
    found = format_of_file_object(path, format)
    content = read_file_object(path, limit)
    if not isinstance(content, str):
        return parse_record(decode_record(content, found, encoding), found)
    if encoding != "auto":
        raise ValueError(f"encoding {encoding!r} cannot apply to a text file object, whose text is decoded already")
    return parse_record(content.removeprefix("\ufeff"), found)

"""Reading an input's bytes: regular files only, and never more of them than the size limit."""

import os
import stat

# The default of --max-file-size: far above any game record, far below what a worker can hold.
MAX_FILE_SIZE = 64 * 1024 * 1024

# Bytes read at a time: a file that grows while it is read costs at most this beyond the limit.
_PIECE = 1 << 20


class Refused(ValueError):
    """An input that is not read: not a regular file, or larger than the limit."""


def _too_large(limit: int) -> Refused:
    return Refused(f"larger than the limit of {limit} bytes (--max-file-size)")


def _check(info: os.stat_result, limit: int) -> None:
    if not stat.S_ISREG(info.st_mode):
        raise Refused("not a regular file")
    if info.st_size > limit:
        raise _too_large(limit)


def read_input(path: str, limit: int) -> bytes:
    """The bytes of the file at `path`; Refused for a FIFO, a device or a folder (never opened for
    a read that could block) and for a file of more than `limit` bytes; OSError when it cannot be
    read."""
    _check(os.stat(path), limit)
    # Non-blocking, in case the path was replaced by a FIFO since: the open cannot wait for a writer.
    descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC | os.O_NOCTTY)
    try:
        info = os.fstat(descriptor)
        _check(info, limit)
        pieces = []
        total = 0
        while piece := os.read(descriptor, min(_PIECE, limit + 1 - total)):
            pieces.append(piece)
            total += len(piece)
            if total > limit:
                raise _too_large(limit)
        return b"".join(pieces)
    finally:
        os.close(descriptor)

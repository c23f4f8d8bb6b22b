"""Bytes a worker hands back through a file instead of its pipe: each worker writes its results'
bytes into a spool of its own, a file without a name beside the output, and the parent copies
them from there into the output in the kernel. Pickled through the pipe, the rows of a large run
cost the parent as much time as the workers took to make them."""

import ctypes
import dataclasses
import os
import tempfile

from tavlon._files.libc import libc_function
from tavlon._files.pending import cannot_write


@dataclasses.dataclass(frozen=True, slots=True)
class Spooled:
    """`length` bytes at `offset` of the spool that the parent holds as `descriptor`."""

    descriptor: int
    offset: int
    length: int


def open_spool(output: str) -> int | None:
    """A new empty file in the folder of the file `output` that no name leads to, read and written;
    None where none can be made there, or off Linux, whose copy between files in the kernel the
    parent relies on: the workers then send their bytes through their pipes."""
    if not hasattr(os, "O_TMPFILE"):
        return None
    folder = os.path.dirname(output) or os.curdir
    try:
        # A file that never has a name cannot be left behind, however the run ends; where the file
        # system has no such files, one is made and its name removed at once.
        with tempfile.TemporaryFile(dir=folder, buffering=0) as spool:
            return os.dup(spool.fileno())
    except OSError:
        return None


# glibc's fallocate modes: give the blocks of a range back, the size of the file unchanged.
_PUNCH_HOLE = 0x01 | 0x02


_FALLOCATE = libc_function("fallocate", ctypes.c_int, ctypes.c_int, ctypes.c_int64, ctypes.c_int64)


def release(spooled: Spooled) -> None:
    """The blocks of bytes already copied given back, so that the spools take no more disk than the
    results in flight; a file system that cannot keeps them until the run ends."""
    if _FALLOCATE is not None:
        _FALLOCATE(spooled.descriptor, _PUNCH_HOLE, spooled.offset, spooled.length)


class Writer:
    """A worker's side of its spool: each result's bytes appended."""

    def __init__(self, descriptor: int, theirs: int, output: str) -> None:
        self._descriptor = descriptor
        self._theirs = theirs
        self._output = output
        self._end = 0

    def put(self, data: bytes) -> Spooled:
        """The bytes written; OutputError naming the output when there is no room for them."""
        view = memoryview(data)
        offset = self._end
        try:
            while view:
                written = os.pwrite(self._descriptor, view, self._end)
                view = view[written:]
                self._end += written
        except OSError as failure:
            raise cannot_write(self._output, failure) from None
        return Spooled(self._theirs, offset, len(data))


# This process's spool, when it is a pool's worker that was given one.
_mine: Writer | None = None


def adopt(writer: Writer) -> None:
    """`writer` the spool of this worker process from now on."""
    global _mine
    _mine = writer


def spooled(data: bytes) -> bytes | Spooled:
    """`data` left in this worker's spool, or as it is in a process that has none (the command's
    own, a cluster's worker)."""
    return data if _mine is None or not data else _mine.put(data)

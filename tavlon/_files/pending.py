"""Outputs that appear whole or not at all: each written under a temporary name in its own folder
and renamed over its final name only once complete, so that a run that fails or is stopped leaves
any earlier file of that name as it was."""

import contextlib
import ctypes
import errno
import os
import stat
from collections.abc import Callable, Iterator

from tavlon._files.signals import held


class OutputError(Exception):
    """The output cannot be written, or the run lacks what it needs: it stops with this message."""


def cannot_write(path: str, failure: OSError) -> OutputError:
    """The failure to write `path` as the user is told it."""
    return OutputError(f"cannot write {path}: {failure.strerror or failure}")


class Pending:
    """A file on its way to `path`: written under a temporary name beside it, then `commit` renames
    it into place, or `discard` removes it. A path that is a device or a FIFO (/dev/null) is
    written directly: there is nothing to replace."""

    __slots__ = ("path", "_temporary", "_descriptor")

    def __init__(self, path: str) -> None:
        self.path = path
        self._temporary: str | None = None
        try:
            self._descriptor = self._open()
        except OSError as failure:
            raise cannot_write(path, failure) from None

    def _open(self) -> int:
        """The descriptor written to: the path's own for a device or a FIFO, else that of a new
        temporary file beside it."""
        try:
            found: os.stat_result | None = os.stat(self.path)
        except FileNotFoundError:
            found = None
        if found is not None and stat.S_ISDIR(found.st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR))
        if found is not None and not stat.S_ISREG(found.st_mode):
            return os.open(self.path, os.O_WRONLY | os.O_CLOEXEC)
        folder, name = os.path.split(self.path)
        while True:
            # A dot first and no record extension: no walk takes it for an input.
            temporary = os.path.join(folder, f".{name}.{os.urandom(4).hex()}.tmp")
            try:
                descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
            except FileExistsError:
                continue
            self._temporary = temporary
            return descriptor

    def write(self, data: bytes) -> None:
        view = memoryview(data)
        try:
            while view:
                view = view[os.write(self._descriptor, view):]
        except OSError as failure:
            raise cannot_write(self.path, failure) from None

    def copy_from(self, descriptor: int, offset: int, count: int) -> None:
        """`count` bytes of the file open as `descriptor`, from `offset`, written in the kernel: they
        never pass through this process's memory."""
        try:
            while count:
                sent = os.sendfile(self._descriptor, descriptor, offset, count)
                if sent == 0:
                    raise OSError(errno.EIO, "the file copied from ended early")
                offset += sent
                count -= sent
        except OSError as failure:
            raise cannot_write(self.path, failure) from None

    def start_writeback(self) -> None:
        """What is written so far sent on its way to the disk without waiting for it, so that the
        sync at the close has less left to wait for; nothing where the system cannot."""
        if self._temporary is not None and _SYNC_FILE_RANGE is not None:
            _SYNC_FILE_RANGE(self._descriptor, 0, 0, _SYNC_FILE_RANGE_WRITE)

    def close(self, sync: bool) -> None:
        """The file complete; with `sync`, on the disk before this returns."""
        try:
            if sync and self._temporary is not None:
                os.fsync(self._descriptor)
        except OSError as failure:
            raise cannot_write(self.path, failure) from None
        finally:
            self._close_descriptor()

    def commit(self) -> None:
        """The complete file renamed over its final name."""
        if self._temporary is None:
            return
        try:
            os.rename(self._temporary, self.path)
        except OSError as failure:
            raise cannot_write(self.path, failure) from None
        self._temporary = None

    def discard(self) -> None:
        """The file dropped, the final name untouched; nothing when it was committed."""
        self._close_descriptor()
        if self._temporary is not None:
            try:
                os.unlink(self._temporary)
            except OSError:
                pass
            self._temporary = None

    def _close_descriptor(self) -> None:
        if self._descriptor >= 0:
            descriptor, self._descriptor = self._descriptor, -1
            os.close(descriptor)


@contextlib.contextmanager
def pending(path: str) -> Iterator[Pending]:
    """The file on its way to `path`, removed at the end of the block unless committed. A stop
    that arrives while it is made is handled once it is known here."""
    file = None
    try:
        with held():
            file = Pending(path)
        yield file
    finally:
        if file is not None:
            file.discard()


def _sync_file_range() -> Callable[[int, int, int, int], int] | None:
    """The C library's sync_file_range, where it has one."""
    function = getattr(ctypes.CDLL(None, use_errno=True), "sync_file_range", None)
    if function is None:
        return None
    function.argtypes = (ctypes.c_int, ctypes.c_int64, ctypes.c_int64, ctypes.c_uint)
    typed: Callable[[int, int, int, int], int] = function
    return typed


_SYNC_FILE_RANGE = _sync_file_range()
_SYNC_FILE_RANGE_WRITE = 2


def _syncfs() -> Callable[[int], int] | None:
    """The C library's syncfs, where it has one."""
    function: Callable[[int], int] | None = getattr(ctypes.CDLL(None, use_errno=True), "syncfs", None)
    return function


def sync_filesystem(folder: str) -> None:
    """Everything written to the file system of `folder` on the disk: one call for a chunk of new
    files, where an fsync of each cost 5 ms a file on the development machine's disk."""
    try:
        descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError as failure:
        raise cannot_write(folder, failure) from None
    try:
        syncfs = _syncfs()
        if syncfs is None or syncfs(descriptor) != 0:
            os.sync()
    finally:
        os.close(descriptor)

"""Outputs that appear whole or not at all: each written under a temporary name in its own folder
and renamed over its final name only once complete, so that a run that fails or is stopped leaves
any earlier file of that name as it was."""

import contextlib
import ctypes
import errno
import fcntl
import os
import re
import stat
from collections.abc import Iterator

from tavlon._files.libc import libc_function
from tavlon._files.signals import held, unbroken


class OutputError(Exception):
    """The output cannot be written, or the run lacks what it needs: it stops with this message."""


def cannot_write(path: str, failure: OSError) -> OutputError:
    """The failure to write `path` as the user is told it."""
    return OutputError(f"cannot write {path}: {failure.strerror or failure}")


# A temporary file is named `.NAME.XXXXXXXX.tavlon.tmp`: a dot first and no record extension, so
# that no walk takes it for an input, and a mark of its own, so that a later run knows it.
_MARK = ".tavlon.tmp"
_RANDOM_BYTES = 4
_TEMPORARY = re.compile(r"\..*\.[0-9a-f]{%d}%s" % (2 * _RANDOM_BYTES, re.escape(_MARK)), re.DOTALL)
# The longest name where the file system does not say.
_NAME_MAX = 255


def _longest_name(folder: str) -> int:
    try:
        longest = os.pathconf(folder or os.curdir, "PC_NAME_MAX")
    except (OSError, ValueError):
        return _NAME_MAX
    return longest if longest > 0 else _NAME_MAX


def _temporary_prefix(folder: str, name: str) -> str:
    """`.NAME.`, the start of the temporary names of the output `name` in `folder`, NAME cut at a
    UTF-8 character's boundary where the whole temporary name would not fit in a name's bytes.
    ENAMETOOLONG for a name that does not fit itself."""
    encoded = os.fsencode(name)
    longest = _longest_name(folder)
    if len(encoded) > longest:
        raise OSError(errno.ENAMETOOLONG, os.strerror(errno.ENAMETOOLONG))
    room = longest - 2 - 2 * _RANDOM_BYTES - len(_MARK)
    if len(encoded) > room:
        cut = room
        while cut > 0 and encoded[cut] & 0xC0 == 0x80:  # within a character's continuation bytes
            cut -= 1
        encoded = encoded[:cut]
    return "." + os.fsdecode(encoded) + "."


def _holds(path: str, descriptor: int) -> bool:
    """Whether `path` still names the file open at `descriptor`."""
    try:
        found = os.stat(path, follow_symlinks=False)
    except OSError:
        return False
    opened = os.fstat(descriptor)
    return (found.st_dev, found.st_ino) == (opened.st_dev, opened.st_ino)


class Pending:
    """A file on its way to `path`: written under a temporary name beside it, then `commit` renames
    it into place, or `discard` removes it. Its writer holds a lock on it until then, by which a
    later run tells the leftovers of a killed one (`remove_leftovers`). A path that is a folder,
    a device, a FIFO or a socket is refused before anything is made. A path that is a link is
    written through: the file it leads to is replaced, and the link kept."""

    __slots__ = ("path", "place", "_temporary", "_descriptor")

    def __init__(self, path: str) -> None:
        self.path = path
        # A rename onto the link itself would put the file in the link's place (/dev/stdout's,
        # say), where the user named it as a way to the file.
        self.place = os.path.realpath(path)
        self._temporary: str | None = None
        try:
            self._descriptor = self._open()
        except OSError as failure:
            raise cannot_write(path, failure) from None

    def _open(self) -> int:
        """The descriptor of a new temporary file beside the path, locked. Only a new file is ever
        opened (O_EXCL), so the open cannot wait as that of a FIFO would."""
        try:
            found: os.stat_result | None = os.stat(self.place)
        except FileNotFoundError:
            found = None
        if found is not None and stat.S_ISDIR(found.st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR))
        if found is not None and not stat.S_ISREG(found.st_mode):
            raise OutputError(f"cannot write {self.path}: not a regular file")
        folder, name = os.path.split(self.place)
        prefix = os.path.join(folder, _temporary_prefix(folder, name))
        while True:
            temporary = f"{prefix}{os.urandom(_RANDOM_BYTES).hex()}{_MARK}"
            try:
                descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
            except FileExistsError:
                continue
            # A run removing leftovers may have taken the file between its making and its lock: it
            # is then that run's to remove, and another name is tried.
            try:
                fcntl.flock(descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                os.close(descriptor)
                continue
            if not _holds(temporary, descriptor):
                os.close(descriptor)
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
        """The file complete; with `sync`, on the disk before this returns. Its descriptor, and
        so its lock, is kept until it is committed or discarded."""
        if sync:
            try:
                os.fsync(self._descriptor)
            except OSError as failure:
                raise cannot_write(self.path, failure) from None

    def commit(self) -> None:
        """The complete file renamed over its final name."""
        if self._temporary is None:
            return
        try:
            os.rename(self._temporary, self.place)
        except OSError as failure:
            raise cannot_write(self.path, failure) from None
        self._temporary = None
        self._close_descriptor()

    def discard(self) -> None:
        """The file dropped, the final name untouched; nothing when it was committed."""
        if self._temporary is not None:
            try:
                os.unlink(self._temporary)
            except OSError:
                pass
            self._temporary = None
        self._close_descriptor()

    def _close_descriptor(self) -> None:
        if self._descriptor >= 0:
            descriptor, self._descriptor = self._descriptor, -1
            os.close(descriptor)


def remove_leftovers(folder: str, name: str | None = None) -> None:
    """The temporary files of the output `name` in `folder` (of any output without `name`) whose
    writers are gone, removed. A writer holds its file's lock until the file is renamed or
    removed, and the kernel lets go of it when the writer is killed: a file whose lock can be
    taken is a leftover."""
    try:
        with os.scandir(folder or os.curdir) as listing:
            names = [entry.name for entry in listing if _TEMPORARY.fullmatch(entry.name)]
    except OSError:
        return
    if name is not None:
        try:
            prefix = _temporary_prefix(folder, name)
        except OSError:
            return
        size = len(prefix) + 2 * _RANDOM_BYTES + len(_MARK)
        names = [found for found in names if found.startswith(prefix) and len(found) == size]
    for found in names:
        _remove_if_stale(os.path.join(folder, found))


def _remove_if_stale(path: str) -> None:
    try:
        # Neither a link followed nor a FIFO waited on: only a regular file is looked at.
        descriptor = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return
    try:
        if stat.S_ISREG(os.fstat(descriptor).st_mode):
            fcntl.flock(descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
            # Renamed into place since it was listed, the path may name another file now.
            if _holds(path, descriptor):
                os.unlink(path)
    except OSError:  # its writer lives (the lock is held), or it is gone already
        pass
    finally:
        os.close(descriptor)


@contextlib.contextmanager
def pending(path: str) -> Iterator[Pending]:
    """The file on its way to `path`, removed at the end of the block unless committed; the
    leftovers of killed runs of the same output removed. A stop that arrives while it is made is
    handled once it is known here."""
    file = None
    try:
        with held():
            file = Pending(path)
        remove_leftovers(*os.path.split(file.place))
        yield file
    finally:
        if file is not None:
            _discard(file)


@unbroken
def _discard(file: Pending) -> None:
    """A stop waits for the removal."""
    file.discard()


_SYNC_FILE_RANGE = libc_function("sync_file_range", ctypes.c_int, ctypes.c_int64, ctypes.c_int64, ctypes.c_uint)
_SYNC_FILE_RANGE_WRITE = 2
_SYNCFS = libc_function("syncfs", ctypes.c_int)


def sync_filesystem(folder: str) -> None:
    """Everything written to the file system of `folder` on the disk: one call for a chunk of new
    files, where an fsync of each cost 5 ms a file on the development machine's disk."""
    try:
        descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError as failure:
        raise cannot_write(folder, failure) from None
    try:
        syncfs = _SYNCFS
        if syncfs is None or syncfs(descriptor) != 0:
            os.sync()
    finally:
        os.close(descriptor)

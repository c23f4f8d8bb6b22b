"""The input walk: the record files named by the command line's paths, in the order they are given."""

import dataclasses
import errno
import os
from collections.abc import Callable, Iterable, Iterator
from typing import TypeAlias

from tavlon._formats import record_format


@dataclasses.dataclass(frozen=True, slots=True)
class Input:
    """One record file the walk found, to be read by its `path` (``tavlon.read_record(item.path)``:
    the item itself is no path), or a path that gives no file, with the `error` that stops it."""

    path: str
    """The file's path, a path given or a folder's path joined with the file's path within it; for
    an item with an `error`, the path that failed."""
    relative: str
    """The file's path relative to the folder given that holds it, or its name when the file was
    given itself: where `tavlon convert` writes its converted file in the output folder."""
    error: str | None = None
    """Why the path gives no file to read, in the system's words, else None. A path that does not
    exist ("No such file or directory") or a folder that cannot be listed is yielded in its place
    with it, not raised, so that one mistyped path does not stop the others."""
    listed_regular: bool = dataclasses.field(default=False, compare=False)
    """Whether its folder's listing showed a regular file, which its read need not look at again;
    False for a path given itself."""


def _folder(top: str, within: str, left_out: Callable[[os.DirEntry[str]], bool] | None) -> Iterator[Input]:
    """The record files under `top` (`within` its path relative to the folder argument), one
    folder listed at a time, but for the files and folders `left_out` names."""
    try:
        with os.scandir(top) as listing:
            entries = list(listing)
    except OSError as failure:
        yield Input(top, within or os.curdir, failure.strerror or str(failure))
        return
    # A folder's files follow its name and a "/", so that sorting each folder's names gives the
    # byte order of the whole relative paths ("a.kif" < "a/b.kif" < "a0.kif").
    keyed = []
    for entry in entries:
        try:
            folder = entry.is_dir()
        except OSError:
            folder = False
        if folder:
            # Links to folders are not followed, as os.walk does not.
            if not entry.is_symlink():
                keyed.append((os.fsencode(entry.name) + b"/", entry))
        elif record_format(entry.name) is not None:
            keyed.append((os.fsencode(entry.name), entry))
    keyed.sort(key=lambda pair: pair[0])
    for key, entry in keyed:
        if left_out is not None and left_out(entry):
            continue
        relative = os.path.join(within, entry.name) if within else entry.name
        if key.endswith(b"/"):
            yield from _folder(entry.path, relative, left_out)
        else:
            yield Input(entry.path, relative, listed_regular=entry.is_file(follow_symlinks=False))


# What names a path: os.fspath gives a str or bytes for each.
PathName: TypeAlias = str | bytes | os.PathLike[str] | os.PathLike[bytes]


def walk(paths: PathName | Iterable[PathName], left_out: Callable[[str], bool] | None = None) -> Iterator[Input]:
    """Every record file of `paths`, one path (a str, bytes or a path object) or an iterable of
    them, as an `Input` (read it by its path: ``tavlon.read_record(item.path)``), found as they are
    asked for: a folder's files searched recursively by extension in the byte order of their
    relative paths, a file taken whatever its name. A path that gives no file (a missing path, a
    folder that cannot be listed) is yielded in its place with its `error` set, never raised. A
    bytes path is decoded as the file system encodes names (os.fsdecode), so each Input's paths
    are str. `left_out` names the files and folders found within the folders that are passed over
    (with everything in them). TypeError for `paths` that are neither a path nor an iterable, at
    once, and for an item that is not a path, as it is reached."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    elif not isinstance(paths, Iterable):
        raise TypeError(f"walk() paths must be a path or an iterable of paths, not {type(paths).__name__}")
    return walk_listed(map(_name, paths), None if left_out is None else lambda entry: left_out(entry.path))


def _name(path: PathName) -> str:
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"walk() paths must hold paths, not {type(path).__name__}")
    return os.fsdecode(path)


def walk_listed(paths: Iterable[str], left_out: Callable[[os.DirEntry[str]], bool] | None = None) -> Iterator[Input]:
    """walk, `left_out` given each file and folder found as its folder's listing shows it: its
    kind is known without another look at it."""
    for path in paths:
        if os.path.isdir(path):
            yield from _folder(path, "", left_out)
        elif os.path.exists(path):
            yield Input(path, os.path.basename(path))
        else:
            yield Input(path, os.path.basename(path), os.strerror(errno.ENOENT))

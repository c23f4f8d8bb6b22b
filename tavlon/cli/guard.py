"""No input is ever written, none left out unsaid, no output waited on: the outputs compared with
the inputs by what their paths lead to on the disk before any work, and an output that would
replace an input, that is not a regular file, or a folder that takes no file, refused."""

import errno
import os
import stat
import tempfile
from collections.abc import Callable, Iterable, Sequence
from typing import TypeAlias

from tavlon._files.inputs import Input, walk_listed
from tavlon._files.pending import cannot_write


class Clash(Exception):
    """An output that is an input, would replace one or hide one, or is not a regular file: a
    usage error."""


# Where a file is on the disk, whatever path leads there: a link, a hard link, a second mount of
# its folder (a bind mount, one export mounted twice) all give the same device and inode.
Identity: TypeAlias = tuple[int, int]


def _found(path: str) -> os.stat_result | None:
    """What `path` leads to, links followed; None where nothing is."""
    try:
        return os.stat(path)
    except (OSError, ValueError):
        return None


def _identity(found: os.stat_result) -> Identity:
    return found.st_dev, found.st_ino


def _not_regular(output: str, found: os.stat_result) -> None:
    if not (stat.S_ISREG(found.st_mode) or stat.S_ISDIR(found.st_mode)):
        raise Clash(f"the output {output} is not a regular file")


def regular_or_absent(output: str) -> None:
    """Clash for an output that is a FIFO, a device or a socket (or a link to one), which a run
    would wait on, or replace at its end; a folder is left to fail as the output is made."""
    if (found := _found(output)) is not None:
        _not_regular(output, found)


def _by_identity(paths: Iterable[str]) -> dict[Identity, str]:
    """The files the paths lead to by what they are on the disk, each with the first path to it."""
    found: dict[Identity, str] = {}
    for path in paths:
        if (file := _found(path)) is not None:
            found.setdefault(_identity(file), path)
    return found


class _Owners:
    """The readable inputs by what they are on the disk, looked at there only once asked: where
    nothing stands at an output's path, none need be."""

    def __init__(self, inputs: Sequence[Input]) -> None:
        self._inputs = inputs
        self._paths: dict[Identity, str] | None = None

    def of(self, found: os.stat_result) -> str | None:
        """The input that is the file found, if one is."""
        if self._paths is None:
            self._paths = _by_identity(item.path for item in self._inputs if item.error is None)
        return self._paths.get(_identity(found))


def folder_takes_files(folder: str) -> None:
    """OutputError naming `folder` when it cannot be made or takes no file (a read-only file system,
    no permission, an immutable folder), told before any work; nothing is made. The nearest of it
    and its parents that exists is asked, by a file that no name leads to."""
    nearest = folder
    while not os.path.lexists(nearest or os.curdir) and os.path.dirname(nearest) != nearest:
        nearest = os.path.dirname(nearest)
    try:
        if not os.path.isdir(nearest or os.curdir):
            # As making the folder would fail: on the folder itself, or on a parent on its way.
            code = errno.EEXIST if nearest == folder else errno.ENOTDIR
            raise OSError(code, os.strerror(code))
        with tempfile.TemporaryFile(dir=nearest or os.curdir):
            pass
    except OSError as failure:
        raise cannot_write(folder, failure) from None


class Places:
    """Where paths lead: the folder entry a rename onto the path replaces (its folder's links
    resolved, its name kept), and, for a link, the file it reaches. Folders are resolved once."""

    def __init__(self) -> None:
        self._folders: dict[str, str] = {}

    def of(self, path: str, link: bool | None = None) -> frozenset[str]:
        """The places of `path`; `link` says whether it is a link when its folder's listing told."""
        folder, name = os.path.split(path)
        if name in ("", os.curdir, os.pardir):
            return frozenset((os.path.realpath(path),))
        if (real := self._folders.get(folder)) is None:
            real = self._folders[folder] = os.path.realpath(folder or os.curdir)
        entry = os.path.join(real, name)
        if os.path.islink(entry) if link is None else link:
            return frozenset((entry, os.path.realpath(entry)))
        return frozenset((entry,))


def inputs_beside_file(paths: Iterable[str], output: str) -> Iterable[Input]:
    """The inputs of a command that writes the file `output`: Clash when the output is not a regular
    file, or when a file stands at its place that a walk of the paths reaches, given or found in a
    folder, by any path (a link, a hard link, a second mount): a file the walk reads is an input,
    whatever wrote it. They are then all found first; else the folders are walked as the inputs
    are taken (nothing found there can be refused), so the walk goes on while the workers run."""
    found = _found(output)
    if found is not None:
        _not_regular(output, found)
    if found is None or stat.S_ISDIR(found.st_mode):
        return walk_listed(paths)
    inputs = list(walk_listed(paths))
    if (path := _Owners(inputs).of(found)) is not None:
        raise Clash(f"the output {output} is the input {path}")
    return inputs


# What can be no folder, as the user is told it.
_NO_FOLDER = ((stat.S_ISCHR, "a device"), (stat.S_ISBLK, "a device"), (stat.S_ISFIFO, "a FIFO"),
              (stat.S_ISSOCK, "a socket"))


def _folder_or_none(outdir: str, found: os.stat_result | None) -> None:
    """Clash for an output folder that can be none: a device, a FIFO, a socket, or a link that leads
    nowhere (a file is left to fail as the folder is made, as a folder given for a file does)."""
    if found is None:
        if os.path.islink(outdir):
            raise Clash(f"the output folder {outdir} is a link to nothing, not a folder")
        return
    for kind, told in _NO_FOLDER:
        if kind(found.st_mode):
            raise Clash(f"the output folder {outdir} is {told}, not a folder")


# The folders a walk of the inputs enters, by what they are on the disk: for each, the folder given
# that holds it, and whether it is that folder itself.
Walked: TypeAlias = dict[Identity, tuple[str, bool]]


def _noting_folders(walked: Walked, given: str) -> Callable[[os.DirEntry[str]], bool]:
    """A walk's `left_out` that leaves nothing out and notes in `walked` each folder the walk of the
    folder `given` enters."""
    def noting(entry: os.DirEntry[str]) -> bool:
        if entry.is_dir(follow_symlinks=False) and (found := _found(entry.path)) is not None:
            walked.setdefault(_identity(found), (given, False))
        return False

    return noting


def _walked(paths: Sequence[str]) -> tuple[list[Input], Walked]:
    """The inputs, and the folders the walk enters: the folders given and every folder found in
    them, so that an output folder that is one of them by another path (a second mount) is seen."""
    inputs: list[Input] = []
    walked: Walked = {}
    for path in paths:
        inputs.extend(walk_listed([path], _noting_folders(walked, path)))
    # A folder given is told as itself, wherever else the walk met it.
    given = _by_identity(path for path in paths if os.path.isdir(path))
    walked.update((identity, (path, True)) for identity, path in given.items())
    return inputs, walked


def _in_one(outdir: str, real: str, walked: Walked, checked: set[str]) -> None:
    """Clash when the output folder `outdir`, resolved as `real`, is a folder the walk enters or is
    inside one: it and the folders that hold it compared by what they are on the disk, so that a
    folder reached through a second mount is the one it is. The folders in `checked` (with those
    that hold them) are known to be none; those looked at here are added."""
    inside = False
    while real not in checked:
        checked.add(real)
        if (found := _found(real)) is not None and (held := walked.get(_identity(found))) is not None:
            given, itself = held
            if itself and not inside:
                raise Clash(f"the output folder {outdir} is the input {given}")
            raise Clash(f"the output folder {outdir} is inside the input folder {given}")
        if (parent := os.path.dirname(real)) == real:
            return
        real, inside = parent, True


def inputs_beside_folder(paths: Sequence[str], outdir: str, output_of: Callable[[Input], str]) -> list[Input]:
    """The inputs of a command that writes `output_of(input)` for each input into the folder
    `outdir`, every path compared by what it leads to on the disk. Clash when `outdir`, or a folder
    in it that it writes into, is a folder the walk enters or inside one, by any path (a link, a
    second mount): its files, the outputs of this run or an earlier one, would be inputs, or left
    out unsaid; when it is an input or can be no folder, when an output would replace an input,
    and when an output is not a regular file."""
    inputs, walked = _walked(paths)
    checked: set[str] = set()
    _in_one(outdir, os.path.realpath(outdir), walked, checked)
    found = _found(outdir)
    _folder_or_none(outdir, found)
    owners = _Owners(inputs)
    if found is not None and not stat.S_ISDIR(found.st_mode) and (path := owners.of(found)) is not None:
        raise Clash(f"the output folder {outdir} is the input {path}")
    # A folder within the output folder may lead out of it (a link), or be a folder of the inputs
    # by another path (a second mount): its files would land among the inputs.
    written_into: set[str] = set()
    for item in inputs:
        if item.error is not None:
            continue
        output = output_of(item)
        if (folder := os.path.dirname(output)) not in written_into:
            written_into.add(folder)
            _in_one(folder, os.path.realpath(folder), walked, checked)
        if (standing := _found(output)) is None:
            continue
        if (path := owners.of(standing)) is not None:
            raise Clash(f"the output {output} would replace the input {path}")
        _not_regular(output, standing)
    return inputs

"""No input is ever written, none left out unsaid, no output waited on: the outputs compared with
the inputs by the places their paths lead to before any work, and an output that would replace an
input, that is not a regular file, or a folder that takes no file, refused."""

import errno
import os
import stat
import tempfile
from collections.abc import Callable, Iterable, Sequence

from tavlon._files.inputs import Input, walk_listed
from tavlon._files.pending import cannot_write


class Clash(Exception):
    """An output that is an input, would replace one or hide one, or is not a regular file: a
    usage error."""


def regular_or_absent(output: str) -> None:
    """Clash for an output that is a FIFO, a device or a socket (or a link to one), which a run
    would wait on, or replace at its end; a folder is left to fail as the output is made."""
    try:
        mode = os.stat(output).st_mode
    except OSError:
        return
    if not (stat.S_ISREG(mode) or stat.S_ISDIR(mode)):
        raise Clash(f"the output {output} is not a regular file")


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
    file, or when a file stands at its place and a walk of the paths reaches it, given or found in
    a folder, by its name or a link: a file the walk reads is an input, whatever wrote it. They
    are then all found first; else the folders are walked as the inputs are taken (nothing found
    there can be refused), so the walk goes on while the workers run."""
    regular_or_absent(output)
    if not os.path.isfile(output):
        return walk_listed(paths)
    places = Places()
    written = places.of(output)
    names = {os.path.basename(place) for place in written}
    inputs = list(walk_listed(paths))
    for item in inputs:
        # A file the listing showed regular is no link: its place is its own name's.
        if item.error is not None or item.listed_regular and os.path.basename(item.path) not in names:
            continue
        if not places.of(item.path, False if item.listed_regular else None).isdisjoint(written):
            raise Clash(f"the output {output} is the input {item.path}")
    return inputs


def inputs_beside_folder(paths: Sequence[str], outdir: str, output_of: Callable[[Input], str]) -> list[Input]:
    """The inputs of a command that writes `output_of(input)` for each input into the folder
    `outdir`. Clash when `outdir` is inside a folder given, links resolved (its files, the outputs
    of this run or an earlier one, would be inputs, or left out unsaid), when an output would
    replace an input, and when an output is not a regular file."""
    real = os.path.realpath(outdir)
    for path in paths:
        folder = os.path.realpath(path)
        if real != folder and os.path.commonpath((real, folder)) == folder and os.path.isdir(path):
            raise Clash(f"the output folder {outdir} is inside the input folder {path}")
    places = Places()
    inputs = list(walk_listed(paths))
    readable = [item for item in inputs if item.error is None]
    owners = {place: item.path for item in readable for place in places.of(item.path)}
    for place in places.of(outdir):
        if place in owners:
            raise Clash(f"the output folder {outdir} is the input {owners[place]}")
    for item in readable:
        output = output_of(item)
        for place in places.of(output):
            if place in owners:
                raise Clash(f"the output {output} would replace the input {owners[place]}")
        regular_or_absent(output)
    return inputs

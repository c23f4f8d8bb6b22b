"""No input is ever written, none left out unsaid, no output waited on: the inputs are all found
before any work, the outputs compared with them by the places their paths lead to, a command's own
outputs never read back, and an output that is not a regular file refused."""

import os
import stat
from collections.abc import Callable, Iterable, Sequence

from tavlon._files.inputs import Input, walk_listed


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


def _listed(paths: Iterable[str], places: Places, output: frozenset[str]) -> list[tuple[str, list[Input]]]:
    """Each path with its inputs, the files and folders found in folders that are the output left
    out."""
    def left_out(found: os.DirEntry[str]) -> bool:
        return not places.of(found.path, found.is_symlink()).isdisjoint(output)

    return [(path, list(walk_listed([path], left_out))) for path in paths]


def inputs_beside_file(paths: Iterable[str], output: str) -> list[Input]:
    """The inputs of a command that writes the file `output`: Clash when a path given is that
    file; a file found in a folder that is that file is left out."""
    regular_or_absent(output)
    places = Places()
    written = places.of(output)
    inputs = []
    for path, found in _listed(paths, places, written):
        if not os.path.isdir(path) and os.path.exists(path) and not places.of(path).isdisjoint(written):
            raise Clash(f"the output {output} is the input {path}")
        inputs += found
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

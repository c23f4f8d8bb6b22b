"""No input is ever written: the inputs are all found before any work, the outputs compared with
them by the places their paths lead to, and a command's own outputs never read back."""

import os
from collections.abc import Callable, Iterable, Iterator

from tavlon._files.inputs import Input, walk_listed


class Clash(Exception):
    """An output that is an input, or would replace one: a usage error."""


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


def _left_out(places: Places, output: frozenset[str]) -> Callable[[os.DirEntry[str]], bool]:
    """Whether a file or folder found is one of the places of the output."""
    names = {os.path.basename(place) for place in output}

    def left_out(found: os.DirEntry[str]) -> bool:
        link = found.is_symlink()
        # What is not a link is a place of its own name: most names rule it out at once.
        if not link and found.name not in names:
            return False
        return not places.of(found.path, link).isdisjoint(output)

    return left_out


def _listed(paths: Iterable[str], places: Places, output: frozenset[str]) -> list[tuple[str, list[Input]]]:
    """Each path with its inputs, the files and folders found in folders that are the output left
    out."""
    left_out = _left_out(places, output)
    return [(path, list(walk_listed([path], left_out))) for path in paths]


def inputs_beside_file(paths: Iterable[str], output: str) -> Iterator[Input]:
    """The inputs of a command that writes the file `output`: Clash at once when a path given is
    that file; a file found in a folder that is that file is left out. The folders are walked as
    the inputs are taken: nothing found there can be refused, so the walk goes on while the
    workers run."""
    places = Places()
    written = places.of(output)
    paths = list(paths)
    for path in paths:
        if not os.path.isdir(path) and os.path.exists(path) and not places.of(path).isdisjoint(written):
            raise Clash(f"the output {output} is the input {path}")
    return walk_listed(paths, _left_out(places, written))


def inputs_beside_folder(paths: Iterable[str], outdir: str, output_of: Callable[[Input], str]) -> list[Input]:
    """The inputs of a command that writes `output_of(input)` for each input into the folder
    `outdir`: whatever is found within the folders given inside `outdir` is left out (the outputs of
    this run or an earlier one), and Clash when an output would replace an input."""
    places = Places()
    folder = places.of(outdir)
    inputs = [item for _, found in _listed(paths, places, folder) for item in found]
    readable = [item for item in inputs if item.error is None]
    owners = {place: item.path for item in readable for place in places.of(item.path)}
    for place in folder:
        if place in owners:
            raise Clash(f"the output folder {outdir} is the input {owners[place]}")
    for item in readable:
        output = output_of(item)
        for place in places.of(output):
            if place in owners:
                raise Clash(f"the output {output} would replace the input {owners[place]}")
    return inputs

"""The input walk: the record files named by the command line's paths, in the order they are given."""

import dataclasses
import errno
import os
from collections.abc import Iterable

from tavlon.cli.formats import record_format


@dataclasses.dataclass(frozen=True, slots=True)
class Input:
    """One file to read: its path, its path relative to its folder argument (its name when it was
    given directly), and the failure that stops it before it is opened (a missing path)."""

    path: str
    relative: str
    error: str | None = None


def _folder(folder: str) -> list[Input]:
    found: list[Input] = []
    failures: list[OSError] = []
    for top, _, files in os.walk(folder, onerror=failures.append):
        within = os.path.relpath(top, folder)
        for name in files:
            if record_format(name) is not None:
                found.append(Input(os.path.join(top, name), name if within == "." else os.path.join(within, name)))
    for failure in failures:
        where = str(failure.filename)
        found.append(Input(where, os.path.relpath(where, folder), failure.strerror or str(failure)))
    # Byte order of the relative paths, whatever the file system lists first.
    found.sort(key=lambda item: os.fsencode(item.relative))
    return found


def walk(paths: Iterable[str]) -> list[Input]:
    """Every record file of the paths: a folder's files searched recursively by extension, a file
    taken whatever its name, a missing path kept as a failure in its place."""
    inputs: list[Input] = []
    for path in paths:
        if os.path.isdir(path):
            inputs.extend(_folder(path))
        elif os.path.exists(path):
            inputs.append(Input(path, os.path.basename(path)))
        else:
            inputs.append(Input(path, os.path.basename(path), os.strerror(errno.ENOENT)))
    return inputs

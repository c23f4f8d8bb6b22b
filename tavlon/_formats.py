"""Record formats: each by its file extension, and the library's reader of its text."""

import os
from collections.abc import Callable

from _tavlon import Record

FORMAT_OF_EXTENSION = {".kif": "kif", ".kifu": "kif", ".ki2": "ki2", ".ki2u": "ki2", ".csa": "csa", ".jkf": "jkf"}
"""Lower-cased file extension to record format; a folder is searched for these alone."""

READERS: dict[str, Callable[[str], Record]] = {
    "kif": Record.from_kif_str,
    "ki2": Record.from_ki2_str,
    "csa": Record.from_csa_str,
    "jkf": Record.from_jkf_str,
}
"""Record format to the library's reader of its text."""


def record_format(path: str) -> str | None:
    """"kif", "ki2", "csa" or "jkf" by the path's extension in any letter case, else None."""
    return FORMAT_OF_EXTENSION.get(os.path.splitext(path)[1].lower())


def checked_format(name: str) -> str:
    """The format a caller named, refused with ValueError when it is none of the four."""
    if name not in READERS:
        raise ValueError(f"unknown record format {name!r}: expected one of " + ", ".join(READERS))
    return name

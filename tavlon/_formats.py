"""Record formats: each by its file extension, the library's reader of its text, and the whole text
of a file written in it."""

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

DECLARATIONS = {"kif": "#KIF version=2.0 encoding=UTF-8\n", "ki2": "#KI2 version=2.0 encoding=UTF-8\n",
                "csa": "", "jkf": ""}
"""What each format's file holds before the writer's text: KIF and KI2 files declare their
encoding, so that the UTF-8 written here is not read as Shift_JIS."""


def record_text(record: Record, target: str) -> str:
    """The whole text of a file of `record` in the format `target`, to be written in UTF-8."""
    match target:
        case "kif":
            body = record.to_kif()
        case "ki2":
            body = record.to_ki2()
        case "csa":
            body = record.to_csa()
        case _:
            body = record.to_jkf()
    return DECLARATIONS[target] + body


def record_format(path: str) -> str | None:
    """"kif", "ki2", "csa" or "jkf" by the path's extension in any letter case, else None."""
    return FORMAT_OF_EXTENSION.get(os.path.splitext(path)[1].lower())


def checked_format(name: str) -> str:
    """The format a caller named, refused with ValueError when it is none of the four."""
    if name not in READERS:
        raise ValueError(f"unknown record format {name!r}: expected one of " + ", ".join(READERS))
    return name

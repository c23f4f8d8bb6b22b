"""Reading one record file: its format by extension, its text decoded, the library's reader."""

from collections.abc import Callable

from _tavlon import Record

from tavlon.cli.encoding import decode
from tavlon.cli.formats import FORMAT_OF_EXTENSION, record_format

READERS: dict[str, Callable[[str], Record]] = {
    "kif": Record.from_kif_str,
    "ki2": Record.from_ki2_str,
    "csa": Record.from_csa_str,
    "jkf": Record.from_jkf_str,
}


def read_text(path: str, data: bytes, encoding: str | None) -> tuple[str, str]:
    """The record format of the file at `path`, by its name, and its bytes decoded; raises the
    error that stops it."""
    found = record_format(path)
    if found is None:
        raise ValueError("not a record file: the extension is none of " + ", ".join(FORMAT_OF_EXTENSION))
    return found, decode(data, found, encoding)


def read_record(path: str, data: bytes, encoding: str | None) -> tuple[Record, str]:
    """The record the file at `path`, of these bytes, holds, with its text."""
    found, text = read_text(path, data, encoding)
    return READERS[found](text), text

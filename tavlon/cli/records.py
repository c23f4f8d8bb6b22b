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


def read_text(path: str, encoding: str | None) -> tuple[str, str]:
    """The record format of the file and its decoded text; raises the error that stops it."""
    found = record_format(path)
    if found is None:
        raise ValueError("not a record file: the extension is none of " + ", ".join(FORMAT_OF_EXTENSION))
    with open(path, "rb") as file:
        data = file.read()
    return found, decode(data, found, encoding)


def read_record(path: str, encoding: str | None) -> tuple[Record, str]:
    """The record a file holds, with its text."""
    found, text = read_text(path, encoding)
    return READERS[found](text), text

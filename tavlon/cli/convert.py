"""tavlon convert: each record file written again in another format, in UTF-8."""

import dataclasses
import os

from _tavlon import Record

from tavlon.cli.inputs import Input
from tavlon.cli.records import read_record
from tavlon.cli.run import Outcome

# What each target format's file holds before the writer's text: KIF and KI2 files declare their
# encoding, so that the UTF-8 written here is not read as Shift_JIS.
DECLARATIONS = {"kif": "#KIF version=2.0 encoding=UTF-8\n", "ki2": "#KI2 version=2.0 encoding=UTF-8\n",
                "csa": "", "jkf": ""}


def text_of(record: Record, target: str) -> str:
    """The whole text of the output file."""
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


@dataclasses.dataclass(frozen=True, slots=True)
class Convert:
    """The worker's side: a file's record as the bytes of its new file."""

    target: str
    encoding: str | None

    def __call__(self, item: Input) -> Outcome[bytes]:
        record, _ = read_record(item.path, self.encoding)
        return Outcome(text_of(record, self.target).encode("utf-8"), 1)


class Files:
    """The parent's side: OUTDIR/<relative path>.<target>, never a path this run already wrote."""

    def __init__(self, outdir: str, target: str) -> None:
        self._outdir = outdir
        self._extension = "." + target
        self._written: set[str] = set()

    def output_path(self, item: Input) -> str:
        return os.path.join(self._outdir, os.path.splitext(item.relative)[0] + self._extension)

    def take(self, item: Input, payload: bytes) -> str | None:
        path = self.output_path(item)
        key = os.path.normpath(path)
        if key in self._written:
            return f"{path} was already written from another input"
        try:
            os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
            with open(path, "wb") as file:
                file.write(payload)
        except OSError as failure:
            return f"cannot write {path}: {failure.strerror or failure}"
        self._written.add(key)
        return None

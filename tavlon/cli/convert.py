"""tavlon convert: each record file written again in another format, in UTF-8."""

import dataclasses
import os
from collections.abc import Sequence
from typing import TypeAlias

from tavlon._files.inputs import Input
from tavlon._files.pending import OutputError, Pending, cannot_write, remove_leftovers, sync_filesystem
from tavlon._files.signals import held, raise_if_stopped, unbroken
from tavlon._formats import record_text
from tavlon.cli.records import read_record
from tavlon.cli.run import Entry, Failures, Skipped

# A chunk's new files, each by the index of its input in the chunk.
Converted: TypeAlias = tuple[tuple[int, bytes], ...]

@dataclasses.dataclass(frozen=True, slots=True)
class Convert:
    """The workers' side: a file's record as the bytes of its new file."""

    target: str
    encoding: str | None

    def __call__(self, path: str, data: bytes) -> bytes:
        record, _ = read_record(path, data, self.encoding)
        return record_text(record, self.target).encode("utf-8")

    @staticmethod
    def settle(entries: Sequence[Entry], limit: int) -> dict[int, bytes | Skipped]:
        return {}

    @staticmethod
    def gather(kept: list[tuple[int, bytes]]) -> Converted:
        return tuple(kept)


class Files:
    """The parent's side: OUTDIR/<relative path>.<target>, never a path this run already wrote. A
    chunk's files appear together, each whole: written under temporary names, flushed to the disk
    at once, then renamed into place. A folder is made, and cleared of the temporary files killed
    runs left in it, when it is first written into."""

    def __init__(self, outdir: str, target: str) -> None:
        self._outdir = outdir
        self._extension = "." + target
        self._written: set[str] = set()
        self._folders: set[str] = set()

    def output_path(self, item: Input) -> str:
        return os.path.join(self._outdir, os.path.splitext(item.relative)[0] + self._extension)

    def take(self, items: Sequence[Input], payload: Converted) -> tuple[int, Failures]:
        refused: list[tuple[int, str]] = []
        pending: list[Pending] = []
        try:
            for index, data in payload:
                with held():  # a temporary file is listed, to be removed, before a stop
                    made = self._write(items[index], data)
                    if isinstance(made, str):
                        refused.append((index, made))
                    else:
                        pending.append(made)
            if pending:
                sync_filesystem(self._outdir)
            _commit(pending)
        finally:
            _discard(pending)
        return len(payload) - len(refused), refused

    def _write(self, item: Input, data: bytes) -> Pending | str:
        """The file written under its temporary name, or why it is not."""
        path = self.output_path(item)
        key = os.path.normpath(path)
        if key in self._written:
            return f"{path} was already written from another input"
        folder = os.path.dirname(path) or os.curdir
        if folder not in self._folders:
            try:
                os.makedirs(folder, exist_ok=True)
            except OSError as failure:
                return str(cannot_write(path, failure))
            remove_leftovers(folder)
            self._folders.add(folder)
        try:
            file = Pending(path)
        except OutputError as failure:
            return str(failure)
        try:
            file.write(data)
            file.close(sync=False)
        except OutputError as failure:
            file.discard()
            return str(failure)
        self._written.add(key)
        return file


@unbroken
def _commit(files: list[Pending]) -> None:
    """A chunk's files renamed into place together: a stop that comes meanwhile waits for the last,
    and one that came before renames none."""
    raise_if_stopped()
    for file in files:
        file.commit()


@unbroken
def _discard(files: list[Pending]) -> None:
    """A chunk's files not renamed removed, every one, whatever stop comes."""
    for file in files:
        file.discard()

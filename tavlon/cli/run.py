"""The run every command shares: files to the workers in chunks, each chunk's outcome back in input
order, each failure told and counted, the output written by the command's sink."""

import collections
import dataclasses
import itertools
from collections.abc import Iterable, Iterator, Sequence
from typing import Generic, Protocol, TypeAlias, TypeVar

from tavlon.cli.inputs import Input
from tavlon.cli.pool import ordered_map
from tavlon.cli.progress import Progress

# Generic in the classic spelling: mypy's stubtest, which checks the package, reads no class
# type parameters.
P = TypeVar("P")
Q = TypeVar("Q")
Q_co = TypeVar("Q_co", covariant=True)
Q_contra = TypeVar("Q_contra", contravariant=True)

# The files of a chunk that failed, by their index in it, each with the message told after its path.
Failures: TypeAlias = Sequence[tuple[int, str]]


class OutputError(Exception):
    """The output cannot be written: the run stops with this message."""


class Work(Protocol[P, Q_co]):
    """The workers' side of a command."""

    def __call__(self, path: str) -> P | None:
        """What the file gives, or None when a filter or a refusal of the library skips it; raises
        the error that stops it."""
        ...

    def gather(self, kept: list[tuple[int, P]]) -> Q_co:
        """One payload for a chunk, from what each file kept gave, by its index in the chunk."""
        ...


class Sink(Protocol[Q_contra]):
    """The parent's side of a command: takes each chunk's payload, in input order."""

    def take(self, items: Sequence[Input], payload: Q_contra) -> tuple[int, Failures]:
        """Writes the payload of the chunk of `items`; returns the rows (files, moves) written, and
        the files that failed here after all."""
        ...


@dataclasses.dataclass(slots=True)
class Tally:
    read: int = 0
    failed: int = 0
    skipped: int = 0
    written: int = 0

    def summary(self, unit: str) -> str:
        files = "file" if self.read == 1 else "files"
        return (f"{self.read} {files} read, {self.failed} failed, {self.skipped} skipped, "
                f"{self.written} {unit} written")


@dataclasses.dataclass(frozen=True, slots=True)
class Batch(Generic[Q]):
    """What a worker made of a chunk: its payload, the files skipped, and those that failed."""

    payload: Q
    skipped: int
    failures: Failures


def message_of(failure: Exception) -> str:
    """The text the user sees after the path of the file the failure stopped."""
    if isinstance(failure, OSError):
        return failure.strerror or str(failure)
    if isinstance(failure, (ValueError, LookupError)):  # the reader's message, a decoding error
        return str(failure)
    return f"{type(failure).__name__}: {failure}"


@dataclasses.dataclass(frozen=True, slots=True)
class _Chunk(Generic[P, Q]):
    """A worker's task: the files of a chunk through the command's work, one Batch back. A file that
    failed before it was opened comes as None and is left to the parent."""

    work: Work[P, Q]

    def __call__(self, paths: Sequence[str | None]) -> Batch[Q]:
        kept: list[tuple[int, P]] = []
        failures: list[tuple[int, str]] = []
        skipped = 0
        for index, path in enumerate(paths):
            if path is None:
                continue
            try:
                payload = self.work(path)
            except Exception as failure:
                failures.append((index, message_of(failure)))
                continue
            if payload is None:
                skipped += 1
            else:
                kept.append((index, payload))
        return Batch(self.work.gather(kept), skipped, failures)


# Files per chunk: the first chunks small, so that a short run still reaches several workers,
# the later ones larger, so that a file's share of a chunk's trip between processes is small, but
# not so large that a worker finishing the last one keeps the others waiting long. A chunk costs
# the parent about 0.2 ms: over 50,000 files on 4 workers a cap of 256 ran 8% faster than 64, and
# 512 no faster than 256; over 10,000 files they ran alike.
FIRST_CHUNK, CHUNK = 8, 256


def chunks(items: Iterable[Input]) -> Iterator[list[Input]]:
    """The items in chunks of FIRST_CHUNK files, then twice as many each time up to CHUNK."""
    items = iter(items)
    size = FIRST_CHUNK
    while chunk := list(itertools.islice(items, size)):
        yield chunk
        size = min(2 * size, CHUNK)


def run(items: Iterable[Input], work: Work[P, Q], sink: Sink[Q], jobs: int, progress: Progress) -> Tally:
    """Every item through `work` (pickled to the workers: an instance of a module-level class), in
    chunks, and each chunk's payload into `sink`, in input order. The items are taken as the
    workers need them: they may be found while the first are done."""
    tally = Tally()
    # ordered_map takes each task as it submits it and gives the results in that order: a chunk's
    # inputs wait here for its result, which names its files only by their index.
    waiting: collections.deque[Sequence[Input]] = collections.deque()

    def tasks() -> Iterator[list[str | None]]:
        for chunk in chunks(items):
            waiting.append(chunk)
            yield [item.path if item.error is None else None for item in chunk]

    for batch in ordered_map(_Chunk(work), tasks(), jobs):
        chunk = waiting.popleft()
        written, refused = sink.take(chunk, batch.payload)
        missing = [(index, item.error) for index, item in enumerate(chunk) if item.error is not None]
        failures = sorted([*batch.failures, *refused, *missing])
        for index, message in failures:
            progress.tell(f"{chunk[index].path}: {message}")
        tally.failed += len(failures)
        tally.read += len(chunk) - len(failures)
        tally.skipped += batch.skipped
        tally.written += written
        progress.advance(len(chunk), written)
    return tally

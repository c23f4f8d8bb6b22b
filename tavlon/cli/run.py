"""The run every command shares: files to the workers in chunks, each chunk's outcome back in input
order, each failure told and counted, the output written by the command's sink."""

import collections
import contextlib
import dataclasses
import itertools
from collections.abc import Generator, Iterable, Iterator, Sequence
from typing import Any, Generic, Protocol, TypeAlias, TypeVar

from tavlon._files.inputs import Input
from tavlon._files.signals import raise_if_stopped
from tavlon._reading import TooLarge, read_bytes
from tavlon.cli.progress import Progress, counted

# Generic in the classic spelling: mypy's stubtest, which checks the package, reads no class
# type parameters.
P = TypeVar("P")
Q = TypeVar("Q")
Q_co = TypeVar("Q_co", covariant=True)
Q_contra = TypeVar("Q_contra", contravariant=True)

# The files of a chunk that failed, by their index in it, each with the message told after its path.
Failures: TypeAlias = Sequence[tuple[int, str]]


# A file of a chunk as its task holds it: its path and, when the parent read it, its bytes, else
# whether its folder's listing showed a regular file; None for a file that failed before it was
# opened, left to the parent.
Entry: TypeAlias = tuple[str, bytes | bool] | None


@dataclasses.dataclass(frozen=True, slots=True)
class Skipped:
    """A file read that gives nothing, and why, in the words the summary counts it under."""

    reason: str


class Work(Protocol[P, Q_co]):
    """The workers' side of a command."""

    def settle(self, entries: Sequence[Entry], limit: int) -> dict[int, P | Skipped]:
        """What the work makes of a chunk's files at once, by their index in it: a payload, or
        Skipped; each file left out goes through the call, one by one."""
        ...

    def __call__(self, path: str, data: bytes) -> P | Skipped:
        """What the file at `path`, of these bytes, gives, or Skipped when a filter or a refusal of
        the library skips it; raises the error that stops it."""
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
    written: int = 0
    # The files skipped, by why.
    skips: collections.Counter[str] = dataclasses.field(default_factory=collections.Counter)

    @property
    def skipped(self) -> int:
        return self.skips.total()

    def summary(self, written: str) -> str:
        """The run's last lines: a line for each reason files were skipped, the most common first,
        then the counts, `written` saying what it wrote ("3 rows"), last as they always were."""
        reasons = sorted(self.skips.items(), key=lambda item: (-item[1], item[0]))
        counts = f"{counted(self.read, 'file')} read, {self.failed} failed, {self.skipped} skipped, {written} written"
        return "\n".join([*(f"  {files} skipped: {reason}" for reason, files in reasons), counts])


@dataclasses.dataclass(frozen=True, slots=True)
class Batch(Generic[Q]):
    """What a worker made of a chunk: its payload, the files skipped by why, and those that failed;
    plain values, the same from a worker process or a cluster."""

    payload: Q
    skips: dict[str, int]
    failures: Failures


def message_of(failure: Exception) -> str:
    """The text the user sees after the path of the file the failure stopped."""
    if isinstance(failure, OSError):
        return failure.strerror or str(failure)
    if isinstance(failure, TooLarge):
        return f"{failure} (--max-file-size)"
    if isinstance(failure, (ValueError, LookupError)):  # the reader's message, a decoding error
        return str(failure)
    return f"{type(failure).__name__}: {failure}"


@dataclasses.dataclass(frozen=True, slots=True)
class Chunk(Generic[P, Q]):
    """A worker's task: the files of a chunk through the command's work, one Batch back; each file
    read here unless the parent sent its bytes."""

    work: Work[P, Q]
    limit: int

    def __call__(self, entries: Sequence[Entry]) -> Batch[Q]:
        kept: list[tuple[int, P]] = []
        failures: list[tuple[int, str]] = []
        skips: collections.Counter[str] = collections.Counter()
        settled = self.work.settle(entries, self.limit)
        for index, entry in enumerate(entries):
            if entry is None:
                continue
            if index in settled:
                payload = settled[index]
            else:
                path, data = entry
                try:
                    if isinstance(data, bool):
                        data = read_bytes(path, self.limit, listed_regular=data)
                    payload = self.work(path, data)
                except Exception as failure:
                    failures.append((index, message_of(failure)))
                    continue
            if isinstance(payload, Skipped):
                skips[payload.reason] += 1
            else:
                kept.append((index, payload))
        return Batch(self.work.gather(kept), dict(skips), failures)


class Runner(Protocol):
    """Where the chunks run: worker processes here, or a cluster."""

    @property
    def reads_files(self) -> bool:
        """Whether the workers read the files (they see the paths this process sees), or are sent
        their bytes."""
        ...

    def map(self, chunk: Chunk[Any, Q], tasks: Iterable[list[Entry]]) -> Generator[Batch[Q]]:
        """Each task's batch, in task order, the tasks taken as they are needed."""
        ...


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


def _entries(chunk: list[Input], runner: Runner, limit: int) -> tuple[list[Input], list[Entry]]:
    """The chunk's inputs, each failure to read them here in its place, and its task."""
    if runner.reads_files:
        return chunk, [None if item.error is not None else (item.path, item.listed_regular) for item in chunk]
    inputs: list[Input] = []
    entries: list[Entry] = []
    for item in chunk:
        data = None
        if item.error is None:
            try:
                data = read_bytes(item.path, limit, listed_regular=item.listed_regular)
            except (OSError, ValueError) as failure:
                item = dataclasses.replace(item, error=message_of(failure))
        inputs.append(item)
        entries.append(None if data is None else (item.path, data))
    return inputs, entries


def run(items: Iterable[Input], work: Work[P, Q], sink: Sink[Q], runner: Runner, limit: int,
        progress: Progress) -> Tally:
    """Every item through `work` (pickled to the workers: an instance of a module-level class), in
    chunks, and each chunk's payload into `sink`, in input order; files of more than `limit` bytes
    fail. The items are taken as the workers need them."""
    tally = Tally()
    # The runner takes each task as it submits it and gives the results in that order: a chunk's
    # inputs wait here for its result, which names its files only by their index.
    waiting: collections.deque[Sequence[Input]] = collections.deque()

    def tasks() -> Iterator[list[Entry]]:
        for chunk in chunks(items):
            inputs, entries = _entries(chunk, runner, limit)
            waiting.append(inputs)
            yield entries

    with contextlib.closing(runner.map(Chunk(work, limit), tasks())) as batches:
        for batch in batches:
            # A stop that came in a step, after the step's own look, is taken here at the latest.
            raise_if_stopped()
            chunk = waiting.popleft()
            written, refused = sink.take(chunk, batch.payload)
            missing = [(index, item.error) for index, item in enumerate(chunk) if item.error is not None]
            failures = sorted([*batch.failures, *refused, *missing])
            for index, message in failures:
                progress.tell(f"{chunk[index].path}: {message}")
            tally.failed += len(failures)
            tally.read += len(chunk) - len(failures)
            tally.skips.update(batch.skips)
            tally.written += written
            progress.advance(len(chunk), written)
    return tally

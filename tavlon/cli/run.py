"""The run every command shares: files to the workers, their outcomes back in input order, each
failure told and counted, the output written by the command's sink."""

import dataclasses
from collections.abc import Callable, Sequence
from typing import Generic, Protocol, TypeVar

from tavlon.cli.inputs import Input
from tavlon.cli.pool import ordered_map
from tavlon.cli.progress import Progress


# Generic in the classic spelling: mypy's stubtest, which checks the package, reads no class
# type parameters.
P = TypeVar("P")
P_contra = TypeVar("P_contra", contravariant=True)


class OutputError(Exception):
    """The output cannot be written: the run stops with this message."""


@dataclasses.dataclass(frozen=True, slots=True)
class Outcome(Generic[P]):
    """What a worker made of one file: the failure that stopped it, or whether a filter or a refusal
    of the library skipped it, or its payload with the number of rows (files, moves) it holds."""

    payload: P | None = None
    count: int = 0
    error: str | None = None
    skipped: bool = False


class Sink(Protocol[P_contra]):
    """The parent's side of a command: takes each file's payload in input order."""

    def take(self, item: Input, payload: P_contra) -> str | None:
        """Writes the payload; returns why the file failed after all, or None."""
        ...


@dataclasses.dataclass(slots=True)
class Tally:
    read: int = 0
    failed: int = 0
    skipped: int = 0
    written: int = 0

    def summary(self, unit: str) -> str:
        return (f"{self.read} files read, {self.failed} failed, {self.skipped} skipped, "
                f"{self.written} {unit} written")


def guarded(work: Callable[[Input], Outcome[P]], item: Input) -> Outcome[P]:
    """`work(item)`, with any failure turned into the message the user sees after the path."""
    if item.error is not None:
        return Outcome(error=item.error)
    try:
        return work(item)
    except OSError as failure:
        return Outcome(error=failure.strerror or str(failure))
    except (ValueError, LookupError) as failure:  # the reader's message, a decoding error
        return Outcome(error=str(failure))
    except Exception as failure:
        return Outcome(error=f"{type(failure).__name__}: {failure}")


def run(items: Sequence[Input], work: Callable[[Input], Outcome[P]], sink: Sink[P], jobs: int,
           progress: Progress) -> Tally:
    """Every item through `work` (pickled to the workers: an instance of a module-level class) and
    its payload into `sink`, in input order."""
    tally = Tally()
    outcomes = ordered_map(_Guarded(work), items, jobs)
    for item, outcome in zip(items, outcomes, strict=True):
        error = outcome.error
        if error is None and not outcome.skipped and outcome.payload is not None:
            error = sink.take(item, outcome.payload)
        if error is not None:
            tally.failed += 1
            progress.tell(f"{item.path}: {error}")
            progress.advance(0)
            continue
        tally.read += 1
        if outcome.skipped:
            tally.skipped += 1
        else:
            tally.written += outcome.count
        progress.advance(0 if outcome.skipped else outcome.count)
    return tally


@dataclasses.dataclass(frozen=True, slots=True)
class _Guarded(Generic[P]):
    work: Callable[[Input], Outcome[P]]

    def __call__(self, item: Input) -> Outcome[P]:
        return guarded(self.work, item)

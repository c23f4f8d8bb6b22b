"""Standard error as the command writes it: every line it tells, and its progress bar, through one
place that a closed, full or failing standard error cannot stop. What cannot be written is dropped,
and the run goes on to the outputs and the exit status it would have had; a reader that has gone
(EPIPE) stops the run as SIGPIPE would (`reader_left`)."""

import contextlib
import os
import sys
from collections.abc import Callable
from typing import TextIO

from tavlon._files.signals import reader_left, unbroken


class StandardError:
    """sys.stderr as it stands at each call, None when the command started with it closed (`2>&-`),
    as a file: the progress bar writes through it too."""

    def write(self, text: str) -> int:
        _written(lambda stream: stream.write(text))
        return len(text)

    def flush(self) -> None:
        _written(lambda stream: None)

    def fileno(self) -> int:
        """Its descriptor, which the bar asks the terminal's width through."""
        stream = sys.stderr
        if stream is None:
            raise OSError("standard error is closed")
        return stream.fileno()

    def isatty(self) -> bool:
        try:
            return sys.stderr is not None and sys.stderr.isatty()
        except (OSError, ValueError):
            return False

    @property
    def encoding(self) -> str:
        """The stream's encoding, by which the bar tells whether it may draw its blocks."""
        return getattr(sys.stderr, "encoding", None) or "ascii"


STDERR = StandardError()


def tell(line: str) -> None:
    """The line on standard error, when it can be written."""
    STDERR.write(line + "\n")


def settle() -> None:
    """Standard error flushed as the command ends, what cannot be written dropped, whatever wrote
    it (a usage error, a warning): the interpreter's flush at exit would fail, and end the process
    with status 120."""
    stream = sys.stderr
    if stream is not None:
        try:
            stream.flush()
        except (OSError, ValueError):
            _drop_unwritten(stream)


def _written(step: Callable[[TextIO], object]) -> None:
    """`step` on standard error, then a flush, so that a failure is known here."""
    stream = sys.stderr
    if stream is None:
        return
    try:
        step(stream)
        stream.flush()
    except BrokenPipeError:
        reader_left()
    # A terminal hung up (EIO), a full disk (ENOSPC), a stream closed: the line is lost, the run
    # is not.
    except (OSError, ValueError):
        _drop_unwritten(stream)


@unbroken
def _drop_unwritten(stream: TextIO) -> None:
    """What the stream holds unwritten dropped, so that neither the next line nor the interpreter's
    flush at exit tries it again: it is flushed into /dev/null, and the stream's descriptor put
    back after. A stop waits for it."""
    with contextlib.suppress(OSError, ValueError):
        descriptor = stream.fileno()
        saved = os.dup(descriptor)
        try:
            nowhere = os.open(os.devnull, os.O_WRONLY | os.O_CLOEXEC)
            try:
                os.dup2(nowhere, descriptor)
                with contextlib.suppress(OSError, ValueError):
                    stream.flush()
            finally:
                os.dup2(saved, descriptor)
                os.close(nowhere)
        finally:
            os.close(saved)

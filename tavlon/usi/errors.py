"""The exceptions of the engine layer: every fault of an engine ends in one of these."""

from __future__ import annotations

import copy as copy_module
from typing import TypeVar

E = TypeVar("E", bound=BaseException)


class EngineError(Exception):
    """An engine broke the protocol (an illegal or unparsable move, a refused option) or cannot
    be used any more."""


class EngineTerminated(EngineError):
    """The engine's process ended, or the engine was ended earlier (quit, or killed for a fault)
    and cannot be used any more. `returncode` is its exit status (negative: the signal that ended
    it; None when unknown), `stderr` the last lines it wrote to its standard error."""

    def __init__(self, message: str, returncode: int | None, stderr: tuple[str, ...]) -> None:
        super().__init__(message)
        self.returncode = returncode
        self.stderr = stderr


class EngineTimeout(EngineError):
    """A deadline passed while waiting for the engine; the engine has been killed."""


def detached(error: E) -> E:
    """A copy of `error`, its message and attributes, and of its cause the same way, without the
    traceback or context that would keep the frames it passed through, and the objects they
    hold, alive."""
    try:
        # Made again as pickling makes it, by its class from its arguments: what the class keeps
        # outside its attributes (an OSError's errno and file name) comes too.
        copy = copy_module.copy(error)
    except Exception:
        # A class whose arguments are not those of its constructor, such as EngineTerminated.
        kind = type(error)
        copy = kind.__new__(kind)
        copy.args = error.args
        copy.__dict__.update(error.__dict__)
    if error.__cause__ is not None:
        copy.__cause__ = detached(error.__cause__)
    return copy

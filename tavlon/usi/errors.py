"""The exceptions of the engine layer: every fault of an engine ends in one of these."""

from __future__ import annotations

import contextlib
import traceback
from types import BuiltinFunctionType, GetSetDescriptorType, MemberDescriptorType
from typing import TypeVar

E = TypeVar("E", bound=BaseException)
# How a copy's note of where its original was raised begins.
_RAISED_AT = "Copied from the error raised at (most recent call last):\n"


class EngineError(Exception):
    """An engine broke the protocol (an illegal or unparsable move, a refused option) or cannot
    be used any more."""


class EngineTerminated(EngineError):
    """The engine's process ended, or the engine was ended earlier (quit, or killed for a fault)
    and cannot be used any more. `returncode` is its exit status (negative: the signal that ended
    it; None when unknown, or when it closed its output without exiting and the layer killed it),
    `stderr` the last lines it wrote to its standard error."""

    def __init__(self, message: str, returncode: int | None, stderr: tuple[str, ...]) -> None:
        super().__init__(message)
        self.returncode = returncode
        self.stderr = stderr


class EngineTimeout(EngineError):
    """A deadline passed while waiting for the engine; the engine has been killed."""


def owned_elsewhere(owner: int) -> EngineError:
    """The error of a call on an engine from a process other than the one that opened it (a forked
    child): the engine, its pipes and its thread are that process's."""
    return EngineError(f"the engine belongs to another process: it was opened by process {owner}, "
                       "and a process forked from it cannot use it")


def detached(error: E) -> E:
    """A copy of `error` that holds no frame: of its class, with its arguments, attributes and
    notes, and its cause and context copied the same way. Where it was raised goes with it as
    text, in its last note, after the frames of any copy it was itself copied from."""
    copies: dict[int, BaseException] = {}
    # Worked through a list, not by recursion: a retry loop that raises inside `except` makes a
    # chain of any length. A group's members are made before it, which takes them as it is made.
    waiting: list[BaseException] = [error]
    while waiting:
        original = waiting[-1]
        if id(original) in copies:
            waiting.pop()
            continue
        members = [member for member in _members(original) if id(member) not in copies]
        if members:
            waiting += members
            continue
        waiting.pop()
        copies[id(original)] = _copied(original, copies)
        waiting += (link for link in (original.__cause__, original.__context__) if link is not None)
    # Linked once all are made: a cause or context may lead back to an error already copied.
    linked: set[int] = set()
    waiting = [error]
    while waiting:
        original = waiting.pop()
        if id(original) in linked:
            continue
        linked.add(id(original))
        copy = copies[id(original)]
        if original.__cause__ is not None:
            copy.__cause__ = copies[id(original.__cause__)]
        if original.__context__ is not None:
            copy.__context__ = copies[id(original.__context__)]
        copy.__suppress_context__ = original.__suppress_context__
        waiting += (link for link in (original.__cause__, original.__context__, *_members(original))
                    if link is not None)
    return copies[id(error)]  # type: ignore[return-value]


def _members(error: BaseException) -> tuple[BaseException, ...]:
    return error.exceptions if isinstance(error, BaseExceptionGroup) else ()


def _copied(error: E, copies: dict[int, BaseException]) -> E:
    """A copy of `error` alone, its links left for `detached`; a group takes the copies of its
    members, already made."""
    kind = type(error)
    # Made by the interpreter's own constructor, not by calling the class as copying and
    # unpickling do: the class's may build its message from its arguments, or do more than keep them.
    new = next(vars(base)["__new__"] for base in kind.__mro__
               if isinstance(vars(base).get("__new__"), BuiltinFunctionType))
    args = error.args
    if isinstance(error, BaseExceptionGroup):
        args = (error.message, [copies[id(member)] for member in error.exceptions])
    copy: E
    try:
        copy = new(kind, *args)
    except Exception:
        # Arguments its builtin base would refuse (a subclass that set `args` itself).
        copy = new(kind)
    copy.args = args
    # What builtin bases and slots keep outside the instance's dict: an OSError's errno and file
    # names, a UnicodeError's fields, a SyntaxError's place. A builtin's field reads None unset,
    # and set to None it may print so ("-> None" for an OSError's second file name).
    for base in kind.__mro__:
        builtin = base.__module__ == "builtins"
        for name, field in vars(base).items():
            if isinstance(field, (MemberDescriptorType, GetSetDescriptorType)) and not name.startswith("__"):
                with contextlib.suppress(AttributeError, TypeError):
                    if (value := getattr(error, name)) is not None or not builtin:
                        setattr(copy, name, value)
    copy.__dict__.update(vars(error))
    # Notes of another type than a list (a str, a tuple), to which add_note adds none, came as they
    # are with the instance's dict; a list is copied, where the original was raised added to it.
    notes = getattr(error, "__notes__", None)
    if notes is None or isinstance(notes, list):
        notes = [] if notes is None else list.copy(notes)
        _note_where_raised(error, notes)
        if notes:
            copy.__notes__ = notes
    return copy


def _note_where_raised(error: BaseException, notes: list[str]) -> None:
    """Adds to `notes` the frames `error` passed through, as a traceback prints them: a copy raised
    where the original was handed over would show only the hand-over. The frames of an earlier
    copy, noted last, were passed through later: they come after, in one note."""
    frames = "".join(traceback.format_tb(error.__traceback__))
    if notes and notes[-1].startswith(_RAISED_AT):
        frames += notes.pop()[len(_RAISED_AT):] + "\n"
    if frames:
        notes.append(_RAISED_AT + frames.rstrip("\n"))

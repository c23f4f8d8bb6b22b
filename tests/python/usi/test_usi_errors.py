"""What a caller is given in place of an error the engine's thread keeps: a copy of the same class,
message and attributes, those its class keeps itself among them (an OSError's errno and file
name), with its cause copied the same way, and no traceback that would hold the frames it passed
through."""

import pytest

from tavlon.usi import EngineError, EngineTerminated, EngineTimeout
from tavlon.usi.errors import detached


def _caused(error, cause):
    error.__cause__ = cause
    return error


ERRORS = {
    "ValueError": ValueError("MultiPV: 0 is below 1"),
    "EngineTimeout": EngineTimeout("no answer within 1 s"),
    "EngineTerminated": EngineTerminated("the engine 'x' has ended", -9, ("a line", "the last")),
    "BrokenPipeError": BrokenPipeError(32, "Broken pipe"),
    "FileNotFoundError with its file": FileNotFoundError(2, "No such file or directory", "/no/engine"),
    "UnicodeDecodeError": UnicodeDecodeError("utf-8", b"\xff", 0, 1, "invalid start byte"),
    "caused by an OSError": _caused(EngineError("cannot start the engine"), PermissionError(13, "Permission denied", "e")),
    "caused by an ended engine": _caused(EngineTerminated("ended", 3, ()), EngineError("an illegal move")),
}
# What a class keeps outside its attributes, where it has it.
_FIELDS = ("errno", "strerror", "filename", "encoding", "object", "start", "end", "reason")


def _raised(error):
    """The error as raised, with a traceback, and its cause as raised too."""
    if error.__cause__ is not None:
        _raised(error.__cause__)
    try:
        raise error
    except BaseException:
        return error


def _described(error):
    return (type(error), str(error), repr(error), error.args, vars(error),
            {field: getattr(error, field) for field in _FIELDS if hasattr(error, field)})


@pytest.mark.parametrize("error", ERRORS.values(), ids=ERRORS.keys())
def test_a_detached_error_is_the_same_but_for_its_frames(error):
    error = _raised(error)
    copy = detached(error)
    assert copy is not error
    while error is not None:
        assert error.__traceback__ is not None
        assert copy.__traceback__ is None and copy.__context__ is None
        assert _described(copy) == _described(error)
        error, copy = error.__cause__, copy.__cause__
    assert copy is None

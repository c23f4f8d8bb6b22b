"""What a caller is given in place of an error the engine's thread keeps: a copy of the same class,
message, arguments and attributes, those its class keeps itself among them (an OSError's errno
and file name), with its cause and context copied the same way, made without running the class's
constructor again, and no traceback that would hold the frames it passed through: where it was
raised goes with it as text, in a note. A blocking call raises such a copy of what failed on the
engine's thread, the caller's own code there among it, and it reads as the error itself."""

import asyncio
import collections.abc
import traceback

import pytest

from tavlon.usi import EngineError, EngineTerminated, EngineTimeout
from tavlon.usi.errors import detached

from engine_helpers import open_async_test_engine, open_test_engine

# What a class keeps outside its attributes, where it has it.
_FIELDS = ("errno", "strerror", "filename", "filename2", "encoding", "object", "start", "end", "reason", "message")


class CodeError(Exception):
    """An error whose constructor builds its message, and counts how often it runs."""

    made = 0

    def __init__(self, code):
        super().__init__(f"backend failed with code {code}")
        self.code = code
        CodeError.made += 1


def _caused(error, cause):
    error.__cause__ = cause
    return error


def _in_context(error, context):
    error.__context__ = context
    return error


def _noted(error, note):
    error.add_note(note)
    return error


def _cycle():
    first, second = EngineError("first"), EngineError("second")
    first.__context__, second.__context__ = second, first
    return first


def _group_in_its_members_context():
    member = CodeError(2)
    group = ExceptionGroup("retried", [member, OSError(5, "I/O error")])
    member.__context__ = group
    return group


ERRORS = {
    "ValueError": lambda: ValueError("MultiPV: 0 is below 1"),
    "EngineTimeout": lambda: EngineTimeout("no answer within 1 s"),
    "EngineTerminated": lambda: EngineTerminated("the engine 'x' has ended", -9, ("a line", "the last")),
    "a constructor that builds its message": lambda: CodeError(5),
    "BrokenPipeError": lambda: BrokenPipeError(32, "Broken pipe"),
    "FileNotFoundError with its file": lambda: FileNotFoundError(2, "No such file or directory", "/no/engine"),
    "UnicodeDecodeError": lambda: UnicodeDecodeError("utf-8", b"\xff", 0, 1, "invalid start byte"),
    "caused by an OSError": lambda: _caused(EngineError("cannot start"), PermissionError(13, "Permission denied", "e")),
    "caused by an ended engine": lambda: _caused(EngineTerminated("ended", 3, ()), EngineError("an illegal move")),
    "in the context of another": lambda: _in_context(CodeError(7), KeyError("MultiPV")),
    "a context cycle": _cycle,
    "with a note": lambda: _noted(ValueError("no such option"), "while reading the options"),
    "a group": lambda: ExceptionGroup("two failed", [CodeError(1), OSError(5, "I/O error")]),
    "a group in its member's context": _group_in_its_members_context,
}


def _raised(error, seen=None):
    """The error as raised, with a traceback, and those of its chain as raised too."""
    seen = set() if seen is None else seen
    if id(error) in seen:
        return error
    seen.add(id(error))
    for linked in (error.__cause__, error.__context__, *getattr(error, "exceptions", ())):
        if linked is not None:
            _raised(linked, seen)
    try:
        raise error
    except BaseException:
        return error


def _described(error):
    attributes = {name: value for name, value in vars(error).items() if name != "__notes__"}
    # A group's members are copies, told apart by `_differences`.
    args = error.args[:1] if isinstance(error, BaseExceptionGroup) else error.args
    return (type(error), str(error), repr(error), args, attributes, error.__suppress_context__,
            {field: getattr(error, field) for field in _FIELDS if hasattr(error, field)})


def _differences(copy, error, seen=None):
    """What tells `copy` from `error`, along their chains, but the frames and where it was raised."""
    seen = set() if seen is None else seen
    if error is None or id(error) in seen:
        return [] if (copy is None) == (error is None) else [f"{copy!r} in place of nothing"]
    seen.add(id(error))
    found = []
    if copy is error or copy.__traceback__ is not None:
        found.append(f"{error!r} handed out with its frames")
    if _described(copy) != _described(error):
        found.append(f"{_described(copy)} in place of {_described(error)}")
    notes = getattr(error, "__notes__", [])
    if copy.__notes__[:len(notes)] != notes:
        found.append(f"notes {copy.__notes__} in place of {notes}")
    for copied, original in zip((copy.__cause__, copy.__context__, *getattr(copy, "exceptions", ())),
                                (error.__cause__, error.__context__, *getattr(error, "exceptions", ()))):
        found += _differences(copied, original, seen)
    return found


@pytest.mark.parametrize("make", ERRORS.values(), ids=ERRORS.keys())
def test_a_detached_error_is_the_same_but_for_its_frames(make):
    error = _raised(make())
    made = CodeError.made
    copy = detached(error)
    assert _differences(copy, error) == []
    assert CodeError.made == made
    # Where it was raised, as the original's traceback shows it.
    heading, frames = copy.__notes__[-1].split("\n", 1)
    assert frames == "".join(traceback.format_tb(error.__traceback__)).rstrip("\n")
    # A copy of the copy, raised: where it was raised, then where the first was, in one note.
    try:
        raise copy
    except BaseException as raised:
        again = detached(raised)
        then = "".join(traceback.format_tb(raised.__traceback__))
    assert _differences(again, error) == []
    assert again.__notes__[-1] == f"{heading}\n{then}{frames}"


def _chain(links, link):
    """An error at the end of a chain of `links` errors, each raised, linked by `link`."""
    error = None
    for number in range(links):
        try:
            raise CodeError(number)
        except CodeError as raised:
            setattr(raised, link, error)
            error = raised
    return error


@pytest.mark.parametrize("notes", ["a note", ("a note", "another"), ["a note", "another"]],
                         ids=["a str", "a tuple", "a list"])
def test_a_copy_has_its_originals_notes_whatever_their_type(notes):
    # Set as a caller may: add_note adds to a list alone, and a traceback prints any other value.
    error = _raised(ValueError("no such option"))
    error.__notes__ = notes
    kept = type(notes)(notes)
    copy = detached(error)
    printed = traceback.format_exception_only(error)
    assert traceback.format_exception_only(copy)[:len(printed)] == printed
    assert type(copy.__notes__) is type(notes)
    # A list is the copy's own: where the original was raised is added to it, not to the original's.
    assert error.__notes__ == kept


@pytest.mark.parametrize("link", ["__cause__", "__context__"])
def test_a_chain_of_any_length_is_copied_whole(link):
    error = _chain(5000, link)
    copy = detached(error)
    copied = []
    while error is not None:
        copied.append((type(copy), copy.args, copy.__traceback__, copy is error))
        error, copy = getattr(error, link), getattr(copy, link)
    assert copy is None
    assert copied == [(CodeError, (f"backend failed with code {number}",), None, False)
                      for number in reversed(range(5000))]


def _code_error():
    raise CodeError(5)


def _raised_while_handling():
    try:
        {}["MultiPV"]
    except KeyError:
        raise CodeError(6)


def _raised_from():
    try:
        raise FileNotFoundError(2, "No such file or directory", "/no/options")
    except OSError as error:
        raise CodeError(7) from error


def _oserror():
    raise PermissionError(13, "Permission denied", "/options.txt")


# What the caller's mapping of options raises as the engine's thread reads it, and what the caller
# must be given: the line that failed, as printed in its traceback; the error's text, its class's
# own fields, how many times its constructor ran; the errors of its chain (cause, context) by class
# and text.
RAISED_BY_THE_CALLERS_CODE = {
    "a constructor that builds its message": (_code_error, "raise CodeError(5)", "backend failed with code 5",
                                              {"code": 5}, 1, None, None),
    "OSError with errno and file name": (_oserror, 'raise PermissionError(13, "Permission denied", "/options.txt")',
                                         "[Errno 13] Permission denied: '/options.txt'",
                                         {"errno": 13, "filename": "/options.txt"}, 0, None, None),
    "an implicit chain": (_raised_while_handling, "raise CodeError(6)", "backend failed with code 6", {"code": 6}, 1,
                          None, (KeyError, "'MultiPV'")),
    "an explicit chain": (_raised_from, "raise CodeError(7) from error", "backend failed with code 7", {"code": 7}, 1,
                          (FileNotFoundError, "[Errno 2] No such file or directory: '/no/options'"),
                          (FileNotFoundError, "[Errno 2] No such file or directory: '/no/options'")),
}


class FailingOptions(collections.abc.Mapping):
    """Options that fail as they are read, by the caller's own code."""

    def __init__(self, fail):
        self._fail = fail

    def __getitem__(self, name):
        self._fail()

    def __iter__(self):
        return iter(["MultiPV"])

    def __len__(self):
        return 1


def _raised_by_blocking(fails):
    engine = open_test_engine()
    try:
        raised = []
        for fail in fails:
            try:
                engine.configure(FailingOptions(fail))
                raise AssertionError("configure raised nothing")
            except Exception as error:
                raised.append(error)
        return raised
    finally:
        engine.quit()


async def _raised_by_asyncio(fails):
    engine = await open_async_test_engine()
    try:
        raised = []
        for fail in fails:
            try:
                await engine.configure(FailingOptions(fail))
                raise AssertionError("configure raised nothing")
            except Exception as error:
                raised.append(error)
        return raised
    finally:
        await engine.quit()


FRONT_ENDS = {"blocking": _raised_by_blocking, "asyncio": lambda fails: asyncio.run(_raised_by_asyncio(fails))}


def _link(error):
    return None if error is None else (type(error), str(error))


@pytest.mark.parametrize("front_end", FRONT_ENDS.values(), ids=FRONT_ENDS.keys())
def test_an_error_of_the_callers_code_reads_as_raised(front_end):
    cases = RAISED_BY_THE_CALLERS_CODE
    made = CodeError.made
    raised = front_end([fail for fail, *_ in cases.values()])
    assert CodeError.made - made == sum(made for *_, made, _, _ in cases.values())
    found = {}
    for (case, (fail, line, text, fields, _, cause, context)), error in zip(cases.items(), raised):
        printed = "".join(traceback.format_exception(error))
        seen = (type(error), str(error), {name: getattr(error, name) for name in fields}, _link(error.__cause__),
                _link(error.__context__), f"in {fail.__name__}\n    {line}\n" in printed)
        expected_kind = PermissionError if fail is _oserror else CodeError
        if seen != (expected_kind, text, fields, cause, context, True):
            found[case] = (seen, printed)
    assert found == {}

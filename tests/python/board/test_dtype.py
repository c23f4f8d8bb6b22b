import os
import subprocess
import sys
import textwrap

import numpy
import pytest

import _tavlon

DTYPE_NAMES = ["PackedSfen", "PackedSfenValue", "HuffmanCodedPos", "HuffmanCodedPosAndEval"]
FIELDS = {
    "PackedSfen": (32, ["sfen"]),
    "PackedSfenValue": (40, ["sfen", "score", "move", "game_ply", "game_result", "padding"]),
    "HuffmanCodedPos": (32, ["hcp"]),
    "HuffmanCodedPosAndEval": (38, ["hcp", "eval", "bestMove16", "gameResult", "dummy"]),
}


def test_dtype_is_the_last_registration():
    assert _tavlon.__all__[-1] == "dtype"
    assert _tavlon.dtype.__name__ == "dtype"


def test_submodule_lists_getattr_then_the_dtypes():
    sub = _tavlon.dtype
    assert sub.__all__ == ["dtype_getattr", *DTYPE_NAMES]
    assert sub.__getattr__ is sub.dtype_getattr
    assert sub.dtype_getattr.__module__ == "dtype"
    assert sub.dtype_getattr.__self__ is sub
    assert sub.dtype_getattr.__text_signature__ == "(name)"


@pytest.mark.parametrize("name", DTYPE_NAMES)
def test_layouts(name):
    size, fields = FIELDS[name]
    dtype = getattr(_tavlon.dtype, name)
    assert isinstance(dtype, numpy.dtype)
    assert dtype.itemsize == size
    assert list(dtype.names) == fields
    assert dtype[fields[0]].shape == (32,) and dtype[fields[0]].base == numpy.uint8


def test_field_types_and_offsets():
    psv = _tavlon.dtype.PackedSfenValue
    assert [(psv[n].base, psv.fields[n][1]) for n in psv.names[1:]] == [
        (numpy.int16, 32), (numpy.uint16, 34), (numpy.uint16, 36), (numpy.int8, 38), (numpy.uint8, 39)]
    hcpe = _tavlon.dtype.HuffmanCodedPosAndEval
    assert [(hcpe[n].base, hcpe.fields[n][1]) for n in hcpe.names[1:]] == [
        (numpy.int16, 32), (numpy.uint16, 34), (numpy.int8, 36), (numpy.uint8, 37)]


def test_getattr_builds_a_new_equal_dtype():
    fresh = _tavlon.dtype.dtype_getattr("PackedSfen")
    assert fresh == _tavlon.dtype.PackedSfen
    assert fresh is not _tavlon.dtype.PackedSfen


def test_unknown_attribute():
    with pytest.raises(AttributeError, match=r"^module 'tavlon.numpy' has no attribute 'Foo'$"):
        _tavlon.dtype.Foo
    with pytest.raises(TypeError, match=r"^argument 'name': 'int' object cannot be cast as 'str'$"):
        _tavlon.dtype.dtype_getattr(1)


# numpy made unimportable for a child interpreter, then made importable again: the dtypes come
# only through __getattr__, a new object on every lookup.
WITHOUT_NUMPY = textwrap.dedent("""
    import sys
    sys.modules["numpy"] = None
    import _tavlon
    sub = _tavlon.dtype
    assert sub.__all__ == ["dtype_getattr"], sub.__all__
    assert _tavlon.__all__[-1] == "dtype"
    for name in ["PackedSfenValue", "Foo"]:
        try:
            getattr(sub, name)
        except ImportError as error:
            assert str(error) == "numpy is required for tavlon.numpy." + name, error
            assert error.__cause__ is None
        else:
            raise AssertionError("no ImportError for " + name)
    del sys.modules["numpy"]
    first = sub.PackedSfenValue
    assert first.itemsize == 40 and first == sub.PackedSfenValue and first is not sub.PackedSfenValue
    assert "PackedSfenValue" not in vars(sub)
    try:
        sub.Foo
    except AttributeError as error:
        assert str(error) == "module 'tavlon.numpy' has no attribute 'Foo'"
    print("ok")
""")


def test_without_numpy_in_a_subprocess():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    result = subprocess.run([sys.executable, "-c", WITHOUT_NUMPY], capture_output=True, text=True, env=env)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "ok"


# An exception raised while numpy imports, through a finder that runs before the real ones: an
# Exception (numpy broken) is passed over as numpy missing is; an interrupt that arrived then (Ctrl-C
# in the first moments of a program) ends the module's import.
RAISING_NUMPY = textwrap.dedent("""
    import sys

    class Raising:
        def find_spec(self, name, path=None, target=None):
            if name == "numpy":
                raise {exception}("while numpy imports")
            return None

    sys.meta_path.insert(0, Raising())
    try:
        import _tavlon
    except BaseException as error:
        print(type(error).__name__, error)
    else:
        print("imported", _tavlon.dtype.__all__)
""")


@pytest.mark.parametrize(("exception", "told"), [
    ("KeyboardInterrupt", "KeyboardInterrupt while numpy imports"),
    ("SystemExit", "SystemExit while numpy imports"),
    ("RuntimeError", "imported ['dtype_getattr']"),
    ("ImportError", "imported ['dtype_getattr']"),
])
def test_an_exception_while_numpy_imports(exception, told):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    result = subprocess.run([sys.executable, "-c", RAISING_NUMPY.format(exception=exception)], capture_output=True,
                            text=True, env=env, timeout=120)
    assert (result.returncode, result.stdout.strip()) == (0, told), result.stderr

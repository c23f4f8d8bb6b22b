import ast
import os
import pathlib

import pytest

import _tavlon
import tavlon
from package_samples import SAMPLES

ROOT = pathlib.Path(__file__).resolve().parents[3]
STUB = ROOT / "python" / "_tavlon.pyi"
BUILD = pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", ROOT / "build"))


# The package's own names, listed after the module's.
PACKAGE_NAMES = {"walk", "Input", "read_record", "decode_record", "rows"}


def test_the_package_gives_every_name_of_the_module_as_the_same_object():
    assert len(_tavlon.__all__) == 78
    assert tavlon.__all__[:len(_tavlon.__all__)] == _tavlon.__all__
    for name in _tavlon.__all__:
        assert getattr(tavlon, name) is getattr(_tavlon, name), name
    for name in tavlon.__all__[len(_tavlon.__all__):]:
        assert not hasattr(_tavlon, name), name
    assert tavlon.dtype is _tavlon.dtype
    # The module itself is as it was: its classes still name "builtins" as their module.
    assert tavlon.Board.__module__ == "builtins"


def test_the_package_s_own_names_follow_the_module_s_each_documented():
    own = tavlon.__all__[len(_tavlon.__all__):]
    assert PACKAGE_NAMES <= set(own)
    assert len(set(own)) == len(own) and not set(own) & set(_tavlon.__all__)
    for name in own:
        assert getattr(tavlon, name).__doc__, name


def stub_tree():
    return ast.parse(STUB.read_text(encoding="utf-8"))


def stub_classes():
    return {node.name: node for node in stub_tree().body if isinstance(node, ast.ClassDef)
            and not node.name.startswith("_")}


def test_the_stub_beside_the_built_module_is_the_one_kept_in_the_repository():
    assert (BUILD / "python" / "_tavlon.pyi").read_bytes() == STUB.read_bytes()


def test_the_stub_lists_the_module_names_and_marks_every_class_final():
    names = next(node.value for node in stub_tree().body
                 if isinstance(node, ast.Assign) and node.targets[0].id == "__all__")
    assert ast.literal_eval(names) == _tavlon.__all__
    classes = stub_classes()
    assert set(classes) == {name for name in _tavlon.__all__ if isinstance(getattr(_tavlon, name), type)}
    for name, node in classes.items():
        assert any(isinstance(d, ast.Name) and d.id == "final" for d in node.decorator_list), name


def stub_properties(node):
    """The class's properties in the stub, each with whether the stub gives it a setter."""
    properties = {}
    for item in node.body:
        if not isinstance(item, ast.FunctionDef):
            continue
        for decorator in item.decorator_list:
            if isinstance(decorator, ast.Name) and decorator.id == "property":
                properties.setdefault(item.name, False)
            if isinstance(decorator, ast.Attribute) and decorator.attr == "setter":
                properties[item.name] = True
    return properties


def instances(yaneuraou_book, sbk_path):
    made = [value for value in (make() for _, make in SAMPLES) if repr(value) != "RecordEditor(consumed)"]
    entry = yaneuraou_book.lookup_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1")
    progress = []
    sbk_book = tavlon.SbkBook.open_with_control(sbk_path, progress.append)
    sbk_entry = sbk_book.lookup_position(tavlon.Board())
    made += [tavlon.Board().to_svg(), yaneuraou_book, yaneuraou_book.diagnostics(), entry, entry.moves[0],
             sbk_book, sbk_entry, sbk_entry.moves[0], sbk_entry.evals[0], sbk_book.diagnostics(), progress[0]]
    return made


def test_properties_are_settable_exactly_where_the_stub_says(yaneuraou_book, sbk_path):
    # stubtest does not tell a read-only property from a settable one: set each to its own value.
    classes = stub_classes()
    seen = set()
    for value in instances(yaneuraou_book, sbk_path):
        name = type(value).__name__
        for attribute, settable in stub_properties(classes[name]).items():
            current = getattr(value, attribute)
            try:
                setattr(value, attribute, current)
                writable = True
            except AttributeError as error:
                assert "not writable" in str(error), (name, attribute, error)
                writable = False
            except (TypeError, ValueError):
                writable = True  # the setter ran and refused the value
            assert writable == settable, (name, attribute)
            seen.add(name)
    # Every class with properties was tried (RecordMetadataKey has no instances).
    assert seen == {name for name, node in classes.items() if stub_properties(node)}

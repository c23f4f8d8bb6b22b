"""Every module the package imports is the standard library's, the project's own, or its
distribution's declared dependency: a clean install must be able to import what it imports.
An optional extra's module counts only under that extra."""

import ast
import importlib.metadata
import pathlib
import sys
import tomllib

from packaging.requirements import Requirement
from packaging.utils import canonicalize_name

ROOT = pathlib.Path(__file__).resolve().parents[3]
# The package and the extension modules the wheel installs beside it.
OWN = {"tavlon", "_tavlon", "_tavlon_ext"}


def imported(tree):
    """The top-level names of the modules a module's code imports, wherever it does."""
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            yield from (alias.name.partition(".")[0] for alias in node.names)
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module is not None:
            yield node.module.partition(".")[0]


def third_party_imports():
    """Each module outside the standard library and the project that the package imports, with
    the package's files that import it."""
    found = {}
    for path in sorted((ROOT / "tavlon").rglob("*.py")):
        for name in imported(ast.parse(path.read_bytes(), str(path))):
            if name not in sys.stdlib_module_names and name not in OWN:
                found.setdefault(name, set()).add(path.relative_to(ROOT).as_posix())
    return found


def declared():
    """The distributions the project requires, and those of its optional extras, by canonical name."""
    project = tomllib.loads((ROOT / "pyproject.toml").read_text(encoding="utf-8"))["project"]
    required = {canonicalize_name(Requirement(text).name) for text in project["dependencies"]}
    extras = {canonicalize_name(Requirement(text).name)
              for texts in project.get("optional-dependencies", {}).values() for text in texts}
    return required, extras


def test_every_module_the_package_imports_is_declared():
    required, extras = declared()
    # The distributions that install each import name here, where they differ from it.
    providers = importlib.metadata.packages_distributions()
    undeclared = {}
    for name, files in third_party_imports().items():
        distributions = {canonicalize_name(found) for found in providers.get(name, [name])}
        if not distributions & (required | extras):
            undeclared[name] = sorted(files)
    assert undeclared == {}


def test_the_walk_finds_imports_wherever_the_code_makes_them():
    source = """
import os.path, numpy.typing as npt
from tqdm import tqdm
from . import sibling
from .rows import hcpe
if TYPE_CHECKING:
    from yaml import safe_load
def later():
    import distributed
class Lazy:
    def method(self):
        from _tavlon import Board
"""
    assert list(imported(ast.parse(source))) == ["os", "numpy", "tqdm", "yaml", "distributed", "_tavlon"]

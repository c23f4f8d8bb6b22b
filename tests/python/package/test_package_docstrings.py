"""Every public name of the stub and of the package says what it is: the docstrings editors show
and the API reference is built from."""

import ast
import dataclasses
import importlib
import inspect
import pathlib
import pkgutil
import types

import _tavlon
import tavlon

ROOT = pathlib.Path(__file__).resolve().parents[3]
STUB = ROOT / "python" / "_tavlon.pyi"


def has_docstring(node):
    return ast.get_docstring(node) is not None


def followed_by_string(body, index):
    """Whether the statement at `index` is followed by a string literal, as Sphinx reads a
    constant's docstring."""
    if index + 1 >= len(body):
        return False
    after = body[index + 1]
    return isinstance(after, ast.Expr) and isinstance(after.value, ast.Constant) and isinstance(after.value.value, str)


def decorated_with(function, name):
    return any(isinstance(d, ast.Name) and d.id == name or isinstance(d, ast.Attribute) and d.attr == name
               for d in function.decorator_list)


def assigned_name(statement):
    if isinstance(statement, ast.AnnAssign) and isinstance(statement.target, ast.Name):
        return statement.target.id
    if isinstance(statement, ast.Assign) and len(statement.targets) == 1 and isinstance(statement.targets[0], ast.Name):
        return statement.targets[0].id
    return None


def public(name):
    return not name.startswith("_") or name == "__new__"


def stub_members():
    """(qualified name, documented) for every public class, function, method, property getter and
    constant (of the module or of a class) of the stub. A property's setter shares its getter's docstring, and a
    group of overloads is documented by its last one, which is where the reference reads it."""
    body = ast.parse(STUB.read_text(encoding="utf-8")).body
    for index, node in enumerate(body):
        if isinstance(node, ast.ClassDef) and public(node.name):
            yield node.name, has_docstring(node)
            functions = [item for item in node.body if isinstance(item, ast.FunctionDef) and public(item.name)
                         and not decorated_with(item, "setter")]
            last = {item.name: item for item in functions}
            for name, item in last.items():
                yield f"{node.name}.{name}", has_docstring(item)
            for position, item in enumerate(node.body):
                if (name := assigned_name(item)) is not None and public(name):
                    yield f"{node.name}.{name}", followed_by_string(node.body, position)
        elif isinstance(node, ast.FunctionDef) and public(node.name):
            if node is [f for f in body if isinstance(f, ast.FunctionDef) and f.name == node.name][-1]:
                yield node.name, has_docstring(node)
        elif (name := assigned_name(node)) is not None and public(name) and name != "__all__":
            yield name, followed_by_string(body, index)


def test_every_public_name_of_the_stub_has_a_docstring():
    members = dict(stub_members())
    # Every name the module exports is among them, so a new export cannot slip past undocumented.
    assert set(_tavlon.__all__) <= set(members)
    assert [name for name, documented in members.items() if not documented] == []


def package_modules():
    """The package and each module directly inside it, private ones included (their public
    functions are what pickles name); `__main__` would run the command line."""
    yield tavlon
    for info in pkgutil.iter_modules(tavlon.__path__):
        if info.name != "__main__":
            yield importlib.import_module(f"tavlon.{info.name}")


def imported_names(module):
    body = ast.parse(inspect.getsource(module)).body
    return {alias.asname or alias.name.partition(".")[0] for statement in body
            if isinstance(statement, (ast.Import, ast.ImportFrom)) for alias in statement.names}


def own_names(module):
    """The module's public names: its `__all__`, else the public names it defines itself."""
    if hasattr(module, "__all__"):
        return list(module.__all__)
    imported = imported_names(module)
    return [name for name in vars(module) if not name.startswith("_") and name not in imported]


def documented_value(module, name):
    """Whether the constant `name` is followed by a docstring where it is assigned: in `module`,
    or in the module it is imported from."""
    body = ast.parse(inspect.getsource(module)).body
    for index, statement in enumerate(body):
        if assigned_name(statement) == name:
            return followed_by_string(body, index)
        if isinstance(statement, ast.ImportFrom) and any((alias.asname or alias.name) == name
                                                          for alias in statement.names):
            source = importlib.import_module("." * statement.level + (statement.module or ""), module.__package__)
            return documented_value(source, name)
    return False


def documented(value):
    doc = inspect.getdoc(value)
    # A dataclass without a docstring gets its signature as one.
    if doc is None or dataclasses.is_dataclass(value) and doc.startswith(value.__name__ + "("):
        return False
    return bool(doc.strip())


def class_members(cls):
    for name, value in vars(cls).items():
        if name.startswith("_"):
            continue
        if isinstance(value, (staticmethod, classmethod)):
            value = value.__func__
        if inspect.isfunction(value) or isinstance(value, property):
            yield name, value


def package_members():
    for module in package_modules():
        yield module.__name__, documented(module)
        for name in own_names(module):
            if name.startswith("__") and name.endswith("__"):
                continue  # the interpreter's conventions, such as __version__
            value = getattr(module, name)
            qualified = f"{module.__name__}.{name}"
            if getattr(_tavlon, name, None) is value:
                continue  # the module's own names are documented in the stub
            if inspect.isclass(value):
                yield qualified, documented(value)
                for member, function in class_members(value):
                    yield f"{qualified}.{member}", documented(function)
            elif inspect.isroutine(value) or isinstance(value, types.ModuleType):
                yield qualified, documented(value)
            else:
                yield qualified, documented_value(module, name)


def test_every_public_name_of_the_package_has_a_docstring():
    members = dict(package_members())
    assert "tavlon.cli.main" in members and "tavlon._pickling.register" in members
    assert [name for name, documented in members.items() if not documented] == []

"""The API reference's own choices over sphinx-autoapi: a class shows the signature it is called
with, which the module's stub declares as __new__; the summary tables give each member the
names of its parameters and the first sentence of its docstring whole; and a type named where it
is defined (tavlon.usi.limit.Limit, _tavlon.Board) is shown and linked by the name it is
documented under (tavlon.usi.Limit, tavlon.Board), as is a class named without its module; a
dataclass shows the __init__ its fields give. Two of autoapi's and napoleon's readings are
put right: a method's kinds (async classmethod) stay in its signature, and an attribute's
docstring is prose, not a type before its first colon."""

import ast
import functools
import pathlib
import re

from docutils import nodes
from sphinx.addnodes import pending_xref
from sphinx.application import Sphinx
from sphinx.environment import BuildEnvironment

import autoapi._objects
from autoapi.directives import AutoapiSummary
from sphinx.ext.autosummary import autosummary_table


def _constructor(cls: autoapi._objects.PythonClass) -> autoapi._objects.PythonMethod | None:
    """__init__, else __new__, unless it only refuses (a namespace of constants)."""
    for name in ("__init__", "__new__"):
        for child in cls.children:
            if child.short_name == name and child.type == "method" and child.return_annotation != "NoReturn":
                return child
    return None


def _class_parameters(cls: autoapi._objects.PythonClass) -> str:
    """The constructor's parameters (the parser leaves out the instance or the class it is given);
    a dataclass's, which it writes itself, from its fields."""
    constructor = _constructor(cls)
    if constructor is not None:
        return autoapi._objects._format_args(constructor.obj["args"])
    return dataclass_parameters(_class_node(cls)) or ""


def _class_node(cls: autoapi._objects.PythonClass) -> ast.ClassDef | None:
    """The class's definition in its module's source."""
    objects = cls.app.env.autoapi_all_objects
    module = (cls.obj.get("original_path") or cls.id).rpartition(".")[0]
    if module not in objects or "file_path" not in objects[module].obj:
        return None
    return next((node for node in _module_body(objects[module].obj["file_path"])
                 if isinstance(node, ast.ClassDef) and node.name == cls.short_name), None)


@functools.cache
def _module_body(path: str) -> list[ast.stmt]:
    """The statements of a module's source, parsed once for every class and alias asked of it."""
    return ast.parse(pathlib.Path(path).read_text(encoding="utf-8")).body


# How a source names the decorator and its field().
DATACLASS = ("dataclass", "dataclasses.dataclass")
FIELD = ("field", "dataclasses.field")


def _keywords(call: ast.expr) -> dict[str | None, ast.expr]:
    return {keyword.arg: keyword.value for keyword in call.keywords} if isinstance(call, ast.Call) else {}


def _dataclass_decorator(node: ast.ClassDef) -> ast.expr | None:
    return next((decorator for decorator in node.decorator_list
                 if ast.unparse(decorator.func if isinstance(decorator, ast.Call) else decorator) in DATACLASS),
                None)


def _field_parameter(statement: ast.AnnAssign) -> str | None:
    """A field's parameter of __init__ ("nodes: int | None = None"), None for a field it does not
    take (a ClassVar, a field(init=False))."""
    annotation = ast.unparse(statement.annotation)
    if not isinstance(statement.target, ast.Name) or annotation.startswith(("ClassVar", "typing.ClassVar")):
        return None
    value = statement.value
    if isinstance(value, ast.Call) and ast.unparse(value.func) in FIELD:
        given = _keywords(value)
        if "init" in given and ast.unparse(given["init"]) == "False":
            return None
        value = given.get("default")
        default = ast.unparse(value) if value is not None else (
            _made(given["default_factory"]) if "default_factory" in given else None)
    else:
        default = None if value is None else ast.unparse(value)
    parameter = f"{statement.target.id}: {annotation}"
    return parameter if default is None else f"{parameter} = {default}"


def _made(factory: ast.expr) -> str:
    """The value a default_factory makes, as an expression: dict(), or a lambda's body."""
    return ast.unparse(factory.body) if isinstance(factory, ast.Lambda) else f"{ast.unparse(factory)}()"


def dataclass_parameters(node: ast.ClassDef | None) -> str | None:
    """The parameters of a dataclass's __init__ as its fields give them, in order, keyword-only
    after kw_only=True; None for a class that is no dataclass."""
    decorator = None if node is None else _dataclass_decorator(node)
    if node is None or decorator is None:
        return None
    kw_only = "kw_only" in _keywords(decorator) and ast.unparse(_keywords(decorator)["kw_only"]) == "True"
    parameters = [_field_parameter(statement) for statement in node.body if isinstance(statement, ast.AnnAssign)]
    return ", ".join((["*"] if kw_only else []) + [parameter for parameter in parameters if parameter is not None])


def first_sentence(docstring: str) -> str:
    """The first sentence of a docstring's first paragraph, up to the first full stop that ends a
    word outside brackets; the whole paragraph when none does."""
    paragraph = " ".join(docstring.strip().split("\n\n", 1)[0].split())
    depth = 0
    for at, character in enumerate(paragraph):
        if character in "([{":
            depth += 1
        elif character in ")]}":
            depth = max(depth - 1, 0)
        elif character in ".?!" and depth == 0 and paragraph[at + 1:at + 2] in ("", " "):
            return paragraph[:at + 1]
    return paragraph


def parameter_names(obj: autoapi._objects.PythonObject) -> str | None:
    """A function's parameters by name, its markers (/, *) kept: "(record, text, *, min_moves)";
    None for what is not called."""
    if not isinstance(obj, autoapi._objects.PythonFunction):
        return None
    if obj.overloads:
        return "(…)"
    return "(" + ", ".join((prefix or "") + (name or "") for prefix, name, _, _ in obj.obj["args"]) + ")"


class Summary(AutoapiSummary):
    """autoapi's summary table, each row whole: the first line of a docstring often stops mid-sentence,
    and autoapi shortens a signature to its return type."""

    def get_items(self, names: list[str]) -> list[tuple[str, str | None, str, str]]:
        objects = self.state.document.settings.env.autoapi_all_objects
        return [(obj.short_name, parameter_names(obj), first_sentence(obj.docstring), obj.id)
                for obj in (objects[name] for name in names)]

    def get_table(self, items: list[tuple[str, str | None, str, str]]) -> list[nodes.Node]:
        """The table as a plain one: Sphinx writes a summary's first column as one unbreakable
        line, which a shortened signature fits and a list of every parameter's name does not."""
        return [node[0] if isinstance(node, autosummary_table) else node for node in super().get_table(items)]


def documented_names(env: BuildEnvironment) -> dict[str, str]:
    """Where each documented object is defined, by the name it is documented under (the shorter,
    were it documented under two)."""
    documented = env.domains["py"].objects
    names: dict[str, str] = {}
    for name, obj in env.autoapi_all_objects.items():
        defined = obj.obj.get("original_path")
        if defined and name in documented and (defined not in names or len(name) < len(names[defined])):
            names[defined] = name
    return names


def _keep_documented_names(app: Sphinx, env: BuildEnvironment) -> None:
    """`documented_names` once every page is read, for the references the writing resolves."""
    env.tavlon_documented_names = documented_names(env)


def _resolve_defined_name(app: Sphinx, env: BuildEnvironment, node: pending_xref,
                          contnode: nodes.Node) -> nodes.Node | None:
    """A reference to a type by the module that defines it: a link to its page, shown by its
    documented name; an undocumented alias of the package (a Literal, a union) as its value."""
    if node.get("refdomain") != "py":
        return None
    target = node["reftarget"]
    documented = env.tavlon_documented_names.get(target) or _unqualified(env, target)
    if documented is not None:
        shown = nodes.Text(documented) if contnode.astext() == target else contnode
        return env.domains["py"].resolve_xref(env, node["refdoc"], app.builder, node["reftype"], documented,
                                              node, shown)
    value = alias_value(env, target) or alias_value(env, _in_defining_module(env, node, target))
    return None if value is None else nodes.Text(value)


def _unqualified(env: BuildEnvironment, target: str) -> str | None:
    """A class named without its module, as a dataclass's fields name their types (Move,
    MatchTimeControl): the one documented class of that name, if only one is."""
    if "." in target:
        return None
    found = [name for name, entry in env.domains["py"].objects.items()
             if entry.objtype in ("class", "exception") and name.rpartition(".")[2] == target]
    return found[0] if len(found) == 1 else None


def _in_defining_module(env: BuildEnvironment, node: pending_xref, target: str) -> str:
    """A name a signature gives unqualified (an alias of the class's own module, such as
    GameOver) in the module that defines the class it is documented in."""
    owner = env.autoapi_all_objects.get(node.get("py:class") or "")
    defined = owner.obj.get("original_path") if owner is not None else None
    return f"{defined.rpartition('.')[0]}.{target}" if defined else target


def alias_value(env: BuildEnvironment, name: str) -> str | None:
    """The value a module-level alias is given where it is written (autoapi keeps only values it
    can evaluate, and a union or a Literal is none); None for what is not an alias."""
    objects = env.autoapi_all_objects
    module, _, short = name.rpartition(".")
    if module not in objects or name not in objects or objects[name].type != "data":
        return None
    for statement in _module_body(objects[module].obj["file_path"]):
        if isinstance(statement, ast.Assign) and [ast.unparse(target) for target in statement.targets] == [short]:
            return ast.unparse(statement.value)
    return None


def _options_together(app: Sphinx, docname: str, source: list[str]) -> None:
    """autoapi's method template puts a blank line between a method's options (:classmethod:,
    :async:), which ends the options at the first: the next one became a field of its text."""
    if docname.startswith("api/"):
        source[0] = re.sub(r"^( +:\w+:)\n\s*\n(?= +:(?:async|classmethod|staticmethod|abstractmethod|final):$)",
                           r"\1\n", source[0], flags=re.MULTILINE)


# What autoapi names the kinds of attribute it documents.
ATTRIBUTES = {"attribute", "data", "property"}


class AttributeFirstLine:
    """napoleon takes an attribute docstring's first line up to a colon ("The game ply: 1 at the
    start, ...") for the attribute's type, where these docstrings are prose and the types are
    annotated. The first line is held out while napoleon reads the rest (its Raises: sections)."""

    HELD = "tavlon-attribute-first-line"

    def __init__(self) -> None:
        self._held: dict[str, str] = {}

    def hold(self, app: Sphinx, what: str, name: str, obj: object, options: object, lines: list[str]) -> None:
        if what in ATTRIBUTES and lines:
            self._held[name], lines[0] = lines[0], self.HELD

    def put_back(self, app: Sphinx, what: str, name: str, obj: object, options: object, lines: list[str]) -> None:
        if name in self._held:
            first = self._held.pop(name)
            lines[:] = [first if line == self.HELD else line for line in lines]


def setup(app):
    autoapi._objects.PythonClass.constructor = property(_constructor)
    autoapi._objects.PythonClass.args = property(_class_parameters)
    app.add_directive("autoapisummary", Summary, override=True)
    app.connect("env-updated", _keep_documented_names)
    app.connect("missing-reference", _resolve_defined_name)
    app.connect("source-read", _options_together)
    # Around napoleon, which reads docstrings at the default priority, 500.
    first_line = AttributeFirstLine()
    app.connect("autodoc-process-docstring", first_line.hold, priority=400)
    app.connect("autodoc-process-docstring", first_line.put_back, priority=600)
    return {"parallel_read_safe": True, "parallel_write_safe": True}

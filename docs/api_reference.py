"""The API reference's own choices over sphinx-autoapi: a class shows the signature it is called
with, which the module's stub declares as __new__, and the summary tables give each member the
names of its parameters and the first sentence of its docstring whole."""

import autoapi._objects
from autoapi.directives import AutoapiSummary


def _constructor(cls: autoapi._objects.PythonClass) -> autoapi._objects.PythonMethod | None:
    """__init__, else __new__, unless it only refuses (a namespace of constants)."""
    for name in ("__init__", "__new__"):
        for child in cls.children:
            if child.short_name == name and child.type == "method" and child.return_annotation != "NoReturn":
                return child
    return None


def _class_parameters(cls: autoapi._objects.PythonClass) -> str:
    """The constructor's parameters (the parser leaves out the instance or the class it is given)."""
    constructor = _constructor(cls)
    return "" if constructor is None else autoapi._objects._format_args(constructor.obj["args"])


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


def setup(app):
    autoapi._objects.PythonClass.constructor = property(_constructor)
    autoapi._objects.PythonClass.args = property(_class_parameters)
    app.add_directive("autoapisummary", Summary, override=True)
    return {"parallel_read_safe": True, "parallel_write_safe": True}

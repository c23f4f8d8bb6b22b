"""The tavlon command line: tavlon convert, hcpe, psv and book."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tavlon.cli.main import main

__all__ = ["main"]


def __getattr__(name: str) -> object:
    # The command's modules are imported when it is first asked for, not with the package:
    # `import tavlon` takes only the input walk from here.
    if name != "main":
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
    from tavlon.cli.main import main

    # The import bound the submodule to this name: the name gives the command.
    globals()["main"] = main
    return main

"""Classes the layer alone makes: an engine's front end or a search's handle holds the layer's own
parts (a session, the thread of its loop, a running search), which no caller has to give."""

from collections.abc import Callable
from typing import TypeVar

_Class = TypeVar("_Class", bound=type)


def made_by(way: str) -> Callable[[_Class], _Class]:
    """A class decorator: calling the class raises TypeError that names `way`, the call that makes
    one. The layer makes instances with `object.__new__` and sets their fields itself, as copy
    and pickle do."""

    def refusing(cls: _Class) -> _Class:
        def refuse(self: object, *args: object, **kwargs: object) -> None:
            raise TypeError(f"{cls.__name__} is not made by calling it: {way}")

        refuse.__qualname__ = f"{cls.__qualname__}.__init__"
        # Set on the class rather than written in its body: neither the type checker nor the
        # reference then shows a constructor the caller cannot use.
        setattr(cls, "__init__", refuse)
        return cls

    return refusing

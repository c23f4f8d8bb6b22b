"""Calls of the C library that Python's os module lacks, found in the process's own symbols."""

import ctypes
from collections.abc import Callable
from typing import Any


def libc_function(name: str, *argtypes: type[Any]) -> Callable[..., int] | None:
    """The C library's function `name`, its arguments converted as `argtypes` say (64-bit offsets
    need saying), with errno kept for ctypes.get_errno; None where the library has no such
    function (prctl, syncfs and the like are Linux's)."""
    function = getattr(ctypes.CDLL(None, use_errno=True), name, None)
    if function is None:
        return None
    if argtypes:
        function.argtypes = argtypes
    typed: Callable[..., int] = function
    return typed

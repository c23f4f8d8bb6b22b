"""Argument types the commands share, each named as argparse's message for a bad value names it."""

from collections.abc import Callable


def whole_number(least: int, name: str) -> Callable[[str], int]:
    """The type of a whole number of at least `least`, which argparse's message for a bad value
    calls `name` ("invalid NAME value: '0'")."""

    def read(text: str) -> int:
        value = int(text)
        if value < least:
            raise ValueError(text)
        return value

    read.__name__ = name
    return read

"""The command line's parser, and argument types the commands share, each named as argparse's
message for a bad value names it."""

import argparse
import sys
from collections.abc import Callable
from typing import NoReturn


class Parser(argparse.ArgumentParser):
    """argparse's parser, which, given a closed standard error (`2>&-`), tells a usage error
    nowhere rather than print its usage on standard output."""

    def error(self, message: str) -> NoReturn:
        if sys.stderr is None:
            raise SystemExit(2)
        super().error(message)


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

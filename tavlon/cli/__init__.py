"""The tavlon command line: tavlon convert, hcpe, psv and book."""

from tavlon.cli.main import main

__all__ = ["main"]

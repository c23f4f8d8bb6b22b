"""The package's native work beyond `_tavlon`: members of `tavlon`'s own modules that run in C++.

Import the package modules that use it, not this module: its members take and give `_tavlon`'s
objects and may change between releases.
"""

from _tavlon import Record

__all__ = ["hcpe_rows", "hcpe_skip", "psv_rows", "psv_skip"]

# A record's rows as the tavlon command writes them, or None; the skip functions say why.
def hcpe_rows(record: Record) -> bytes | None: ...
def hcpe_skip(record: Record) -> str | None: ...
def psv_rows(record: Record) -> bytes | None: ...
def psv_skip(record: Record) -> str | None: ...

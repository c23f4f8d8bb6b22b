"""The package's native work beyond `_tavlon`: members of `tavlon`'s own modules that run in C++.

Import the package modules that use it, not this module: its members take and give `_tavlon`'s
objects and may change between releases.
"""

from collections.abc import Sequence
from typing import Literal, final

from _tavlon import Board, Move32, Record

__all__ = ["hcpe_rows", "psv_rows", "csa_hcpe_rows", "csa_hcpe_files", "MateSearcher", "mate_in"]

# A record's rows as the tavlon command writes them, or the key of why it has none: "moves" for a
# game without moves, the member name of a result no row holds ("PAUSED"), "position" for a
# position a row cannot hold, "evaluation" for a move without an evaluation (psv), "illegal" for a
# move its position does not allow (tavlon.rows.SKIP_REASONS words each).
def hcpe_rows(record: Record) -> bytes | str: ...
def psv_rows(record: Record) -> bytes | str: ...

# Record.from_csa_str(text) (its ValueError too) with hcpe_rows of that record, made in one read.
def csa_hcpe_rows(text: str) -> tuple[Record, bytes | str]: ...

# The hcpe rows of a chunk's CSA files (None, or a path with its bytes or whether its listing showed
# a regular file, to be read here), by index, for those it settles: rows, or why a file was skipped,
# the option of the filter it failed first ("--min-rating", "--min-moves", "--decisive"), else the
# key hcpe_rows gives ("PAUSED", "position").
# Files that do not read, decode as UTF-8 or parse plainly, and games without moves, are left out,
# for the package's own road.
def csa_hcpe_files(
    entries: Sequence[tuple[str, bytes | bool] | None],
    limit: int,
    min_moves: int | None,
    decisive: bool,
    min_rating: float | None,
) -> dict[int, bytes | str]: ...

@final
class MateSearcher:
    def __new__(
        cls,
        board: Board,
        nodes: int | None = None,
        time_ms: int | None = None,
        memory_mb: int | None = 256,
        max_ply: int | None = None,
    ) -> MateSearcher: ...
    def run(
        self,
    ) -> tuple[
        Literal["mate", "nomate", "unknown"],
        Literal["nodes", "time", "memory", "max_ply", "stopped"] | None,
        list[Move32],
        int,
        int,
        bool,
    ]: ...
    def stop(self) -> None: ...

def mate_in(
    board: Board, plies: int, nodes: int | None = None
) -> tuple[Literal["mate", "nomate", "limit"], Move32 | None]: ...

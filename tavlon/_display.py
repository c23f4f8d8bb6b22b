"""A board shown as its diagram in IPython and Jupyter.

`register()` adds an SVG formatter for `Board` to the running IPython shell, if there is one. It
imports nothing: without IPython already imported and a shell running, it does nothing.
"""

from __future__ import annotations

import sys

from _tavlon import Board


def board_svg(board: Board) -> str:
    """The board's diagram, its last move marked."""
    return board.to_svg(last_move=board.last_move())._repr_svg_()


def register() -> None:
    """Show a `Board` as its diagram in the running IPython shell; nothing happens outside one."""
    ipython = sys.modules.get("IPython")
    get_ipython = getattr(ipython, "get_ipython", None)
    shell = get_ipython() if get_ipython is not None else None
    if shell is None:
        return
    shell.display_formatter.formatters["image/svg+xml"].for_type(Board, board_svg)

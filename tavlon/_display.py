"""Values shown in IPython and Jupyter: a board as its diagram, a record, a move entry, a book entry
and a validation report as HTML tables, and plain-text forms that read as Python.

`register()` adds the formatters to the running IPython shell, if there is one. It imports
nothing: without IPython already imported and a shell running, it does nothing.
"""

from __future__ import annotations

import sys
from collections.abc import Callable
from typing import Any

from _tavlon import Board, BookEntry, MoveEntry, Record, ValidationReport

from tavlon import _text_forms
from tavlon._record_html import record_html
from tavlon._value_html import book_entry_html, move_entry_html, validation_report_html

HTML_VIEWS: dict[type, Callable[[Any], str]] = {
    Record: record_html,
    MoveEntry: move_entry_html,
    BookEntry: book_entry_html,
    ValidationReport: validation_report_html,
}
"""The HTML view of each class shown as a table."""


def board_svg(board: Board) -> str:
    """The board's diagram, its last move marked."""
    return board.to_svg(last_move=board.last_move())._repr_svg_()


def register() -> None:
    """Adds every view to the running IPython shell; nothing happens outside one."""
    ipython = sys.modules.get("IPython")
    get_ipython = getattr(ipython, "get_ipython", None)
    shell = get_ipython() if get_ipython is not None else None
    if shell is None:
        return
    formatters = shell.display_formatter.formatters
    formatters["image/svg+xml"].for_type(Board, board_svg)
    for cls, view in HTML_VIEWS.items():
        formatters["text/html"].for_type(cls, view)
    _text_forms.register(formatters["text/plain"])

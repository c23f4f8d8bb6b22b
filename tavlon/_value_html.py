"""Small values in a notebook: a move entry, a book entry and a validation report, each a table."""

from __future__ import annotations

from _tavlon import BookEntry, MoveEntry, ValidationReport

from tavlon import _html


def move_entry_html(entry: MoveEntry) -> str:
    """A one-row table: the move in USI (no position to write it in Japanese), time, evaluation, comment."""
    evaluation = entry.engine_info.eval if entry.engine_info is not None else None
    return _html.table("tavlon-move", ("Move", "Time", "Evaluation", "Comment"),
                       [(entry.move, _html.seconds(entry.time_ms), evaluation, entry.comment)])


def book_entry_html(entry: BookEntry) -> str:
    """The entry's key above a table of its moves with their scores and depths."""
    return (f'<div class="tavlon-book-entry"><p>Book entry {_html.text(f"{entry.key.low:#018x}")}</p>'
            + _html.table("tavlon-book-moves", ("Move", "Score", "Depth"),
                          [(move.mv, move.score, move.depth) for move in entry.moves])
            + "</div>")


def validation_report_html(report: ValidationReport) -> str:
    """A table of the issues found, a row each, or a line saying the position is valid."""
    if report.is_valid():
        return '<p class="tavlon-validation">A valid position</p>'
    rows = [(issue.kind, issue.color, issue.square if issue.square is not None else issue.file_usi,
             issue.piece_type, issue.count, issue.message) for issue in report.issues]
    return (f'<div class="tavlon-validation"><p>{len(rows)} {"issue" if len(rows) == 1 else "issues"}</p>'
            + _html.table("tavlon-issues", ("Issue", "Side", "Where", "Piece", "Count", "Message"), rows)
            + "</div>")

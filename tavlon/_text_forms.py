"""Plain-text forms for IPython of the values whose own repr shows optional fields as `Some(…)` and
truths as `false`: each as `Class(field=value, …)` with Python's reprs, the fields that are None or
empty left out. The classes' own repr stays as the module gives it."""

from __future__ import annotations

import inspect
from typing import Any

from _tavlon import (
    Board,
    BookEntry,
    EngineInfo,
    GameResultInfo,
    MoveEntry,
    RecordMetadata,
    SbkEntry,
    SbkMove,
    SpecialMoveEntry,
    ValidationReport,
    YaneuraOuBookMove,
)

FIELDS: dict[type, tuple[str, ...]] = {
    MoveEntry: ("move", "time_ms", "engine_info", "comment"),
    SpecialMoveEntry: ("kind", "result", "unknown_name", "time_ms", "comment"),
    EngineInfo: ("eval", "depth", "seldepth", "nodes", "wall_time_ms", "latency_delta_ms", "extras"),
    GameResultInfo: ("result", "ply_count", "reason", "end_time_ms", "end_comment"),
    RecordMetadata: ("event", "site", "black_player", "white_player", "game_name", "game_type", "start_date",
                     "end_date", "updated_date", "comment", "impasse_rule", "max_moves", "time_control",
                     "black_time_control", "white_time_control", "attributes"),
    ValidationReport: ("is_valid", "issues"),
    BookEntry: ("key", "moves"),
    YaneuraOuBookMove: ("mv", "ponder", "score", "depth", "count", "comment"),
    SbkEntry: ("sfen", "state_index", "state_id", "games", "won_black", "won_white", "comment", "moves", "evals"),
    SbkMove: ("mv", "raw_move", "evaluation", "weight", "next_state_id"),
}
"""The fields each class's form shows, in order; a member that is a method (ValidationReport.is_valid)
is called."""


def fields(value: object) -> list[tuple[str, object]]:
    """The fields of `value` its plain-text form shows, with their values."""
    shown = []
    for name in FIELDS[type(value)]:
        field = getattr(value, name)
        if inspect.isroutine(field):
            field = field()
        # Value classes refuse comparison with other types, so emptiness is asked only of containers.
        if field is None or (isinstance(field, (str, dict, list)) and not field):
            continue
        shown.append((name, field))
    return shown


def pretty_fields(value: object, printer: Any, cycle: bool) -> None:
    """IPython's pretty printer for a class of FIELDS: nested values in their own pretty forms."""
    name = type(value).__name__
    with printer.group(len(name) + 1, name + "(", ")"):
        for index, (field, field_value) in enumerate(fields(value)):
            if index:
                printer.text(",")
                printer.breakable()
            printer.text(field + "=")
            printer.pretty(field_value)


def pretty_board(board: Board, printer: Any, cycle: bool) -> None:
    """A board as the call that makes it again, so that a list of boards reads as positions."""
    printer.text(f"Board({board.to_sfen()!r})")


def register(plain_text: Any) -> None:
    """Adds the forms to IPython's plain-text formatter."""
    for cls in FIELDS:
        plain_text.for_type(cls, pretty_fields)
    plain_text.for_type(Board, pretty_board)

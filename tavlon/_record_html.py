"""A record in a notebook: its header fields, a table of the main line (move number, the move in
Japanese notation, time, evaluation, comment), its result, then each variation's table."""

from __future__ import annotations

from collections.abc import Iterator

from _tavlon import Board, GameResult, Record

from tavlon import _html

_MOVE_HEADS = ("#", "Move", "Time", "Evaluation", "Comment")
_START_SFEN = Board().to_sfen()


def _header(record: Record) -> Iterator[tuple[str, object]]:
    if record.init_position_sfen != _START_SFEN:
        yield "Start position", record.init_position_sfen
    metadata = record.metadata
    named = (("Event", metadata.event), ("Site", metadata.site), ("Black", metadata.black_player),
             ("White", metadata.white_player), ("Game", metadata.game_name), ("Game type", metadata.game_type),
             ("Start", metadata.start_date), ("End", metadata.end_date), ("Updated", metadata.updated_date),
             ("Comment", metadata.comment), ("Impasse rule", metadata.impasse_rule),
             ("Maximum moves", metadata.max_moves))
    yield from ((name, value) for name, value in named if value is not None and value != "")
    for name, control in (("Time control", metadata.time_control), ("Black's time", metadata.black_time_control),
                          ("White's time", metadata.white_time_control)):
        if control is not None:
            yield name, control.to_spec()
    yield from metadata.attributes.items()


def _line(record: Record, node: int) -> list[int]:
    """The nodes from `node` down the first children to the end of its line."""
    nodes = [node]
    while children := record.children(nodes[-1]):
        nodes.append(children[0])
    return nodes


def _position_before(record: Record, node: int) -> Board:
    path = []
    parent = record.node_parent(node)
    while parent is not None and (entry := record.node_move(parent)) is not None:
        path.append(entry.move)
        parent = record.node_parent(parent)
    board = Board(record.init_position_sfen)
    for move in reversed(path):
        board.push_move(move)
    return board


def _has_variations(record: Record, node: int) -> bool:
    parent = record.node_parent(node)
    return parent is not None and len(record.children(parent)) > 1


def _rows(record: Record, nodes: list[int], first_number: int) -> Iterator[tuple[object, ...]]:
    """A row per node of a line: a move in Japanese notation (USI where it has none), or the end."""
    board = _position_before(record, nodes[0])
    for number, node in enumerate(nodes, first_number):
        mark = f"{number}+" if _has_variations(record, node) else number
        entry = record.node_move(node)
        if entry is not None:
            notation = entry.move.to_ki2(board) or str(entry.move)
            board.push_move(entry.move)
            evaluation = entry.engine_info.eval if entry.engine_info is not None else None
            yield mark, notation, _html.seconds(entry.time_ms), evaluation, entry.comment
        elif (terminal := record.node_terminal(node)) is not None:
            yield mark, terminal.kind, _html.seconds(terminal.time_ms), None, terminal.comment


def _depth(record: Record, node: int) -> int:
    """The move number of a node: its distance from the root."""
    depth = 0
    while (parent := record.node_parent(node)) is not None:
        depth, node = depth + 1, parent
    return depth


def _variations(record: Record, line: list[int]) -> Iterator[str]:
    """Each variation branching from the line, in the line's order, followed by its own."""
    for node in line:
        parent = record.node_parent(node)
        if parent is None or record.children(parent)[0] != node:
            continue
        for branch in record.children(parent)[1:]:
            nodes = _line(record, branch)
            number = _depth(record, branch)
            yield (f"<p>Variation at move {number}+</p>"
                   + _html.table("tavlon-moves", _MOVE_HEADS, _rows(record, nodes, number)))
            yield from _variations(record, nodes)


def _result(record: Record) -> str:
    moves = f"{record.move_count} {'move' if record.move_count == 1 else 'moves'}"
    terminal = record.main_terminal
    if terminal is None and record.result == GameResult.INVALID:  # a game not finished, or not told
        return f"<p>No result after {moves}</p>"
    ending = f" ({terminal.kind})" if terminal is not None else ""
    return f"<p>Result: {_html.text(record.result.name + ending)} after {moves}</p>"


def record_html(record: Record) -> str:
    """The record's view: header fields, the main line's table, the result, then the variations."""
    parts = ['<div class="tavlon-record">']
    header = list(_header(record))
    if header:
        parts.append(_html.fields("tavlon-header", header))
    root = record.root_node_id()
    main = _line(record, record.children(root)[0]) if record.children(root) else []
    rows: list[tuple[object, ...]] = []
    if record.initial_comment:
        rows.append(("", "Start", None, None, record.initial_comment))
    if main:
        rows += _rows(record, main, 1)
    parts.append(_html.table("tavlon-moves", _MOVE_HEADS, rows))
    parts.append(_result(record))
    parts.extend(_variations(record, main))
    parts.append("</div>")
    return "".join(parts)

"""Random records through every text format and back: what a format can hold comes back unchanged,
and every result it can name survives."""

import random

import pytest

from _tavlon import Board, EngineInfo, GameResult, MoveEntry, Record, SpecialMoveEntry

from record_helpers import START, node_ids, random_line

# What each format keeps of a tree: the whole tree or only the main line; comments, times
# (whole seconds; KIF writes a time on every move, so a move without one reads back with 0) and
# engine evaluations on moves.
FORMATS = {
    "kif": dict(tree=True, comments=True, times="always", evals=True),
    "ki2": dict(tree=True, comments=True, times=False, evals=True),
    "csa": dict(tree=False, comments=True, times=True, evals=False),
    "jkf": dict(tree=True, comments=True, times=True, evals=False),
    "dict": dict(tree=False, comments=True, times=True, evals=True),
}


def write_and_read(record, name):
    if name == "dict":
        return Record.from_dict(record.to_dict())
    return getattr(Record, f"from_{name}_str")(getattr(record, f"to_{name}")())


def terminals(side_to_move):
    """A terminal of every kind, each with a result its kind can carry with this side to move."""
    mover, opponent = ("BLACK", "WHITE") if side_to_move == 0 else ("WHITE", "BLACK")
    return [
        ("INTERRUPT", "PAUSED"), ("RESIGN", f"{opponent}_WIN"), ("MAX_MOVES", "DRAW_BY_MAX_PLIES"),
        ("IMPASSE", "DRAW_BY_IMPASSE"), ("REPETITION_DRAW", "DRAW_BY_REPETITION"), ("MATE", f"{opponent}_WIN"),
        ("NO_MATE", "PAUSED"), ("TIMEOUT", f"{opponent}_WIN_BY_TIMEOUT"),
        ("WIN_BY_ILLEGAL_MOVE", f"{mover}_WIN_BY_ILLEGAL_MOVE"),
        ("LOSE_BY_ILLEGAL_MOVE", f"{opponent}_WIN_BY_ILLEGAL_MOVE"),
        ("WIN_BY_DECLARATION", f"{mover}_WIN_BY_DECLARATION"), ("WIN_BY_DEFAULT", f"{mover}_WIN_BY_FORFEIT"),
        ("WIN_BY_DEFAULT", f"{opponent}_WIN_BY_FORFEIT"), ("LOSE_BY_DEFAULT", f"{opponent}_WIN_BY_FORFEIT"),
        ("TRY", f"{mover}_WIN_BY_TRY_RULE"),
    ]


def annotated(rng, usi):
    info = EngineInfo(eval=rng.randint(-9999, 9999)) if rng.random() < 0.4 else None
    return MoveEntry(usi, time_ms=rng.choice([None, 1000 * rng.randint(1, 600)]),
                     comment=rng.choice([None, None, "好手", "line\nnext"]), engine_info=info)


def random_tree(rng):
    """A random game with nested variations (some ending in a commented resignation), annotations
    and no terminal on its main line."""
    line = random_line(rng, rng.randint(4, 30))
    record = Record(START, [annotated(rng, usi) for usi in line], None, None, rng.choice([None, "開始"]))
    editor = record.into_editor()
    for _ in range(rng.randint(0, 4)):
        # A branch off the main line or off a variation added before, so that variations nest.
        editor.go_to(rng.choice([node for node in node_ids(editor.record()) if movable(editor.record(), node)]))
        for usi in random_line(rng, rng.randint(1, 4), editor.position_sfen):
            editor.append_move(annotated(rng, usi))
        if rng.random() < 0.3:
            winner = "WHITE_WIN" if " b " in editor.position_sfen else "BLACK_WIN"
            editor.append_special(SpecialMoveEntry("RESIGN", winner, comment=rng.choice([None, "投了図"])))
    return editor.into_record()


def movable(record, node):
    """A node a move may follow: the root or a move node."""
    return node == record.root_node_id() or record.node_move(node) is not None


def kept(record, holds):
    """What a format holding `holds` keeps of the record, a line per node in tree order (indented
    by depth): its move and the annotations the format holds, or the terminal and its comment."""
    lines = [f"start {record.initial_comment!r}"]

    def walk(node, depth):
        children = record.children(node)
        for child in children if holds["tree"] else children[:1]:
            move = record.node_move(child)
            if move is None:
                terminal = record.node_terminal(child)
                lines.append(f"{'  ' * depth}end {terminal.result.name} {terminal.comment!r}")
                continue
            info = move.engine_info
            lines.append(" ".join([
                "  " * depth + move.move.to_usi(),
                repr(move.comment) if holds["comments"] else "",
                str(move.time_ms or (0 if holds["times"] == "always" else None)) if holds["times"] else "",
                str(info.eval) if holds["evals"] and info is not None and info.eval is not None else "",
            ]))
            walk(child, depth + 1)

    walk(record.root_node_id(), 0)
    return lines


def side_to_move_at_end(record):
    board = Board(record.init_position_sfen)
    for entry in record.moves:
        board.push_move(entry.move)
    return board.turn.value


def named_terminals(name, side_to_move):
    return [(kind, result) for kind, result in terminals(side_to_move) if (name, kind) not in UNNAMED]


@pytest.mark.parametrize("name", FORMATS)
@pytest.mark.parametrize("seed", range(12))
def test_random_records_keep_what_each_format_holds(name, seed):
    rng = random.Random(seed)
    record = random_tree(rng)
    kind, result = rng.choice(named_terminals(name, side_to_move_at_end(record)))
    record.set_main_terminal(SpecialMoveEntry(kind, result, comment=rng.choice([None, "終局\nthanks"])))
    back = write_and_read(record, name)
    assert kept(back, FORMATS[name]) == kept(record, FORMATS[name])
    assert back.result == record.result


@pytest.mark.parametrize("name", FORMATS)
@pytest.mark.parametrize("plies", [0, 1, 2, 7])
def test_every_result_a_format_names_survives(name, plies):
    line = random_line(random.Random(plies), plies)
    for kind, result in terminals(plies % 2):
        record = Record(START, [MoveEntry(usi) for usi in line], None, SpecialMoveEntry(kind, result), None)
        back = write_and_read(record, name)
        if (name, kind) in UNNAMED:
            assert back.main_terminal is None, (kind, result)
        else:
            assert back.result == getattr(GameResult, result), (kind, result, back.main_terminal)


# The terminals a format has no code for: left out when written, never written as another outcome.
UNNAMED = {("csa", "WIN_BY_DEFAULT"), ("csa", "LOSE_BY_DEFAULT"), ("csa", "TRY"),
           ("jkf", "WIN_BY_DEFAULT"), ("jkf", "LOSE_BY_DEFAULT"), ("jkf", "TRY")}


def tsume_problem_start(rng):
    """A problem start made with the module: White's king with a few of Black's pieces on the
    board, Black holding some pieces and White every piece the set has left."""
    kinds = ["P", "L", "N", "S", "G", "B", "R"]
    counts = {"P": 18, "L": 4, "N": 4, "S": 4, "G": 4, "B": 2, "R": 2}
    placed = rng.sample([f"{file}{rank}" for file in range(1, 10) for rank in "bcdefgh"], 3)
    rows = [["1"] * 9 for _ in range(9)]
    rows[0][4] = "k"
    for square in placed:
        kind = rng.choice(["S", "G", "+P"])
        rows["abcdefghi".index(square[1])][9 - int(square[0])] = kind
        counts[kind[-1]] -= 1
    black = {kind: rng.randint(0, min(2, counts[kind])) for kind in kinds}
    hands = "".join(f"{n if n > 1 else ''}{kind}" for kind, n in black.items() if n)
    hands += "".join(f"{counts[kind] - black[kind]}{kind.lower()}" for kind in kinds if counts[kind] - black[kind])
    board_field = "/".join("".join(row) for row in rows)
    return Board(f"{board_field} b {hands} 1").to_sfen()


@pytest.mark.parametrize("seed", range(4))
def test_csa_and_jkf_twins_of_a_problem_give_one_start(seed):
    start = tsume_problem_start(random.Random(seed))
    record = Record(start)
    from_csa = Record.from_csa_str(record.to_csa())
    from_jkf = Record.from_jkf_str(record.to_jkf())
    assert from_csa.init_position_sfen == from_jkf.init_position_sfen == start

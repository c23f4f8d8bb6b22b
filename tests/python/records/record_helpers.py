"""Random legal games as records, shared by the Record tests."""

import random

from _tavlon import Board, EngineInfo, MoveEntry, Record, RecordMetadata, SpecialMoveEntry, TimeControl

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"

# Every terminal kind the dict form can carry back: the kind comes from the result.
RESULTS = ["BLACK_WIN", "WHITE_WIN", "DRAW_BY_REPETITION", "ERROR", "BLACK_WIN_BY_DECLARATION",
           "WHITE_WIN_BY_DECLARATION", "DRAW_BY_MAX_PLIES", "INVALID", "BLACK_WIN_BY_FORFEIT",
           "WHITE_WIN_BY_FORFEIT", "DRAW_BY_IMPASSE", "PAUSED", "BLACK_WIN_BY_ILLEGAL_MOVE",
           "WHITE_WIN_BY_ILLEGAL_MOVE", "BLACK_WIN_BY_TIMEOUT", "WHITE_WIN_BY_TIMEOUT", "BLACK_WIN_BY_TRY_RULE",
           "WHITE_WIN_BY_TRY_RULE"]

# The metadata field each format's header key of a time control or a maximum number of moves names.
HEADER_FIELD_OF_KEY = {"持ち時間": "time_control", "TIME_LIMIT": "time_control", "TIME": "time_control",
                       "先手持ち時間": "black_time_control", "TIME+": "black_time_control",
                       "後手持ち時間": "white_time_control", "TIME-": "white_time_control",
                       "最大手数": "max_moves", "MAX_MOVES": "max_moves"}


def field_value(value):
    """A time control as its three numbers; a maximum number of moves or None as it is."""
    if isinstance(value, TimeControl):
        return (value.base_seconds, value.byoyomi_seconds, value.increment_seconds)
    return value


def random_line(rng, plies, sfen=START):
    """USI texts of a random legal line from the SFEN."""
    board = Board(sfen)
    line = []
    for _ in range(plies):
        moves = board.legal_moves()
        if not moves:
            break
        move = rng.choice(moves)
        board.push_move(move)
        line.append(move.to_usi())
    return line


def random_entry(rng, usi):
    info = None
    if rng.random() < 0.5:
        info = EngineInfo(eval=rng.randint(-40000, 40000), depth=rng.randint(0, 60),
                          nodes=rng.randint(0, 2**40), extras={"wall_time_ms": rng.randint(0, 9999)})
    return MoveEntry(usi, time_ms=rng.choice([None, rng.randint(0, 2**32 - 1)]),
                     comment=rng.choice([None, "", "line\nnext", "評価値"]), engine_info=info)


def random_record(rng, plies=40, variations=3):
    """A record of a random game with annotations, metadata, a terminal and variations."""
    line = random_line(rng, plies)
    terminal = SpecialMoveEntry.from_result(rng.choice(RESULTS), time_ms=rng.choice([None, 1234]),
                                            comment=rng.choice([None, "end"]), raw=rng.choice([None, "%TORYO"]))
    metadata = RecordMetadata(event="Cup", black_player="先手", time_control=TimeControl(600, 30, 0),
                              attributes={"b": "2", "a": "1"})
    record = Record(START, [random_entry(rng, usi) for usi in line], metadata, terminal,
                    rng.choice([None, "opening"]))
    editor = record.into_editor()
    for _ in range(variations):
        target = rng.choice([0] + record.main_line_ids()[:-1])
        editor.go_to(target)
        for usi in random_line(rng, 3, editor.position_sfen):
            editor.append_move(MoveEntry(usi))
    return editor.into_record()


def node_ids(record):
    """Every node id of the record, the root first and each node before its children, in order."""
    ids, stack = [], [record.root_node_id()]
    while stack:
        node = stack.pop()
        ids.append(node)
        stack.extend(reversed(record.children(node)))
    return ids

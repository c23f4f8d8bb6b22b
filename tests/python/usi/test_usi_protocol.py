"""The grammar of engine output, on lines as engines print them."""

import pytest

from tavlon import Board, Color, Move
from tavlon.usi import Info, Limit, Option, Score
from tavlon.usi import protocol
from tavlon.usi.options import setoption_commands


def pv_on(board):
    """A PV reader that checks the words on `board`, as a session does."""

    def read(words):
        moves = []
        played = 0
        try:
            for word in words:
                if word in ("resign", "win"):
                    break
                try:
                    move = Move.from_usi(word)
                except ValueError:
                    return tuple(moves), word
                if not board.is_legal_move(move):
                    return tuple(moves), word
                board.push_move(move)
                played += 1
                moves.append(move)
        finally:
            for _ in range(played):
                board.pop()
        return tuple(moves), None

    return read


def moves(text):
    return tuple(Move.from_usi(word) for word in text.split())


INFO_LINES = [
    ("depth 1 seldepth 2 score cp 52 nodes 130 nps 65000 time 2 hashfull 3 multipv 1 pv 7g7f 3c3d",
     Info(depth=1, seldepth=2, score=Score(cp=52), nodes=130, nps=65000, time_ms=2, hashfull=3,
          multipv=1, pv=moves("7g7f 3c3d"))),
    ("depth 12 seldepth 14 score cp 40 lowerbound nodes 81234 nps 800000 time 101 pv 2g2f",
     Info(depth=12, seldepth=14, score=Score(cp=40, bound="lower"), nodes=81234, nps=800000,
          time_ms=101, pv=moves("2g2f"))),
    ("depth 12 score cp -15 upperbound nodes 9 pv 7g7f",
     Info(depth=12, score=Score(cp=-15, bound="upper"), nodes=9, pv=moves("7g7f"))),
    ("score mate 3 pv 7g7f", Info(score=Score(mate=3, mate_sign=1), pv=moves("7g7f"))),
    ("score mate -2", Info(score=Score(mate=-2, mate_sign=-1))),
    ("score mate -0", Info(score=Score(mate=0, mate_sign=-1))),
    ("score mate +", Info(score=Score(mate_sign=1))),
    ("score mate -", Info(score=Score(mate_sign=-1))),
    ("score mate + lowerbound", Info(score=Score(mate_sign=1, bound="lower"))),
    ("score mate 5 upperbound depth 3", Info(score=Score(mate=5, mate_sign=1, bound="upper"), depth=3)),
    ("currmove 2g2f", Info(currmove=Move.from_usi("2g2f"))),
    ("depth 3 pv 7g7f 3c3d resign", Info(depth=3, pv=moves("7g7f 3c3d"))),
    ("pv 7g7f win", Info(pv=moves("7g7f"))),
    ("pv 7g7f 3c3d 7f7e 3d3e 7e7d 3e3f 7d7c+ 3f3g+ 7c8b",
     Info(pv=moves("7g7f 3c3d 7f7e 3d3e 7e7d 3e3f 7d7c+ 3f3g+ 7c8b"))),
    # 7g7f twice: the second is not legal after the first.
    ("pv 7g7f 7g7f 3c3d", Info(pv=moves("7g7f"), pv_error="7g7f")),
    ("pv 5e5e", Info(pv_error="5e5e")),
    ("pv 7g7f xyz", Info(pv=moves("7g7f"), pv_error="xyz")),
    ("depth 2 cpuload 5 refutation 7g7f", Info(depth=2, extras=("cpuload", "5", "refutation", "7g7f"))),
    ("depth x nodes 10", Info(nodes=10, extras=("depth", "x"))),
    ("score cp", Info(extras=("score", "cp"))),
    ("string  two  spaces kept ", Info(string=" two  spaces kept ")),
    ("depth 4 string pv 7g7f is text", Info(depth=4, string="pv 7g7f is text")),
    ("string", Info(string="")),
    ("", Info()),
]


@pytest.mark.parametrize(("text", "expected"), INFO_LINES, ids=[row[0] or "empty" for row in INFO_LINES])
def test_info_lines(text, expected):
    assert protocol.parse_info(text, pv_on(Board())) == expected


def test_info_without_a_position_reads_every_move_word():
    assert protocol.parse_info("pv 7g7f 7g7f") == Info(pv=moves("7g7f 7g7f"))


def test_info_string_in_shift_jis_decodes_with_replacement():
    from tavlon.usi.process import decode_line

    raw = "info string 定跡".encode("shift_jis") + b"\r\n"
    command, rest = protocol.split_command(decode_line(raw))
    assert command == "info"
    info = protocol.parse_info(rest)
    assert info.string is not None and "\ufffd" in info.string
    assert info.string.isprintable()


OPTION_LINES = [
    ("name USI_Ponder type check default false", Option("USI_Ponder", "check", False)),
    ("name Threads type spin default 4 min 1 max 512", Option("Threads", "spin", 4, 1, 512)),
    ("name Clear Hash type button", Option("Clear Hash", "button")),
    ("name BookFile type combo default standard_book.db var no_book var standard_book.db",
     Option("BookFile", "combo", "standard_book.db", choices=("no_book", "standard_book.db"))),
    ("name EvalDir type string default eval dir", Option("EvalDir", "string", "eval dir")),
    ("name BookDir type string default <empty>", Option("BookDir", "string", "")),
    ("name LogFile type filename default", Option("LogFile", "filename", "")),
    ("name Skill Level type spin default -1 min -20 max 20", Option("Skill Level", "spin", -1, -20, 20)),
]


@pytest.mark.parametrize(("text", "expected"), OPTION_LINES, ids=[row[1].name for row in OPTION_LINES])
def test_option_lines(text, expected):
    assert protocol.parse_option(text) == expected


ODD_OPTION_LINES = [
    # Declarations that do not read are kept under their name with their text.
    # Declarations that do not read are kept under their name with their text, and their default
    # as text.
    ("name X type flag", Option("X", "unknown", raw="name X type flag")),
    ("name X type spin default many", Option("X", "unknown", "many", raw="name X type spin default many")),
    ("name X type check default maybe", Option("X", "unknown", "maybe", raw="name X type check default maybe")),
    ("name X type spin default 1 min", Option("X", "unknown", "1", raw="name X type spin default 1 min")),
    ("name X type spin bogus 3", Option("X", "unknown", raw="name X type spin bogus 3")),
    ("name Eval Dir type", Option("Eval Dir", "unknown", raw="name Eval Dir type")),
    ("name Eval Dir", Option("Eval Dir", "unknown", raw="name Eval Dir")),
    ("name X type unknown default 1", Option("X", "unknown", "1", raw="name X type unknown default 1")),
    ("name X type path default my dir var a", Option("X", "unknown", "my dir", raw="name X type path default my dir var a")),
    # Defaults the declared type would refuse, and words of another type.
    ("name Baz type combo default z var a var b", Option("Baz", "unknown", "z", raw="name Baz type combo default z var a var b")),
    ("name X type combo default <empty> var a", Option("X", "unknown", "", raw="name X type combo default <empty> var a")),
    ("name X type spin default 2 min 1 max 3 var 2", Option("X", "unknown", "2", raw="name X type spin default 2 min 1 max 3 var 2")),
    ("name X type spin default 0 min 1 max 10", Option("X", "unknown", "0", raw="name X type spin default 0 min 1 max 10")),
    ("name X type spin default", Option("X", "unknown", "", raw="name X type spin default")),
    ("name X type check default true max 1", Option("X", "unknown", "true", raw="name X type check default true max 1")),
    ("name X type check default", Option("X", "unknown", "", raw="name X type check default")),
    ("name X type button default now", Option("X", "unknown", "now", raw="name X type button default now")),
    # Inverted bounds read: the option is a spin without a range check.
    ("name X type spin default 5 min 10 max 1", Option("X", "spin", 5, 10, 1)),
    # No name, nothing to keep.
    ("name type spin", None),
    ("type spin name X", None),
    ("name", None),
]


@pytest.mark.parametrize(("text", "expected"), ODD_OPTION_LINES, ids=[row[0] for row in ODD_OPTION_LINES])
def test_odd_option_lines(text, expected):
    assert protocol.parse_option(text) == expected


@pytest.mark.parametrize("text", [text for text, option in OPTION_LINES + ODD_OPTION_LINES
                                  if option is not None and option.default is not None])
def test_an_engine_takes_back_its_own_default(text):
    option = protocol.parse_option(text)
    assert setoption_commands({option.name: option}, {option.name: option.default})


@pytest.mark.parametrize(("text", "value", "sent"), [
    ("name X type spin default abc", "abc def", "abc def"),
    ("name X type spin default abc", 7, "7"),
    ("name X type flag", "", ""),
    ("name X type spin default 5 min 10 max 1", 5, "5"),
    ("name X type spin default 5 min 10 max 1", -1000, "-1000"),
])
def test_odd_options_take_values_as_given(text, value, sent):
    assert protocol.parse_option(text).value_text(value) == sent


@pytest.mark.parametrize(("text", "value"), [
    ("name X type flag", True),
    ("name X type flag", None),
    ("name X type flag", "a\nb"),
    ("name X type spin default 5 min 10 max 1", "5"),
])
def test_odd_options_refuse_what_is_not_one_line(text, value):
    with pytest.raises(ValueError, match="'X'"):
        protocol.parse_option(text).value_text(value)


@pytest.mark.parametrize(("text", "expected"), [
    ("7g7f", ("7g7f", None)),
    ("7g7f ponder 3c3d", ("7g7f", "3c3d")),
    ("resign", ("resign", None)),
    ("win", ("win", None)),
    ("", None),
])
def test_bestmove_lines(text, expected):
    assert protocol.parse_bestmove(text) == expected


@pytest.mark.parametrize(("text", "expected"), [
    ("nomate", ("nomate", ())),
    ("timeout", ("timeout", ())),
    ("notimplemented", ("unsupported", ())),
    ("G*5b 5a5b", ("mate", ("G*5b", "5a5b"))),
])
def test_checkmate_lines(text, expected):
    assert protocol.parse_checkmate(text) == expected


@pytest.mark.parametrize(("text", "expected"), [
    ("name YaneuraOu Material 9.0", ("name", "YaneuraOu Material 9.0")),
    ("author yaneurao", ("author", "yaneurao")),
    ("version 3", None),
])
def test_id_lines(text, expected):
    assert protocol.parse_id(text) == expected


@pytest.mark.parametrize(("score", "eval_"), [
    (Score(cp=-120), -120),
    (Score(mate=3, mate_sign=1), 32764),
    (Score(mate=-2, mate_sign=-1), -32765),
    (Score(mate=0, mate_sign=-1), -32767),
    (Score(mate_sign=1), 32001),
    (Score(mate=5000, mate_sign=1), 32001),
])
def test_scores_as_record_evals(score, eval_):
    assert score.to_record_eval() == eval_


def test_info_as_record_engine_info():
    info = Info(depth=5, seldepth=7, nodes=100, time_ms=12, score=Score(mate=3, mate_sign=1), pv=moves("7g7f 3c3d"))
    engine_info = info.to_engine_info()
    assert (engine_info.eval, engine_info.depth, engine_info.seldepth, engine_info.nodes) == (32764, 5, 7, 100)
    assert engine_info.wall_time_ms == 12
    assert engine_info.extras["pv"] == "7g7f 3c3d"


OPTIONS = {o.name: o for _, o in OPTION_LINES}


@pytest.mark.parametrize(("values", "commands"), [
    ({"threads": 2}, ["setoption name Threads value 2"]),
    ({"USI_PONDER": True}, ["setoption name USI_Ponder value true"]),
    ({"Clear Hash": None}, ["setoption name Clear Hash"]),
    ({"BookFile": "no_book", "EvalDir": "a b"},
     ["setoption name BookFile value no_book", "setoption name EvalDir value a b"]),
])
def test_setoption_commands(values, commands):
    assert setoption_commands(OPTIONS, values) == commands


@pytest.mark.parametrize(("values", "named"), [
    ({"Hash": 16}, "Hash"),
    ({"Threads": 0}, "Threads"),
    ({"Threads": 513}, "Threads"),
    ({"Threads": "2"}, "Threads"),
    ({"Threads": True}, "Threads"),
    ({"USI_Ponder": 1}, "USI_Ponder"),
    ({"BookFile": "other.db"}, "BookFile"),
    ({"Clear Hash": 3}, "Clear Hash"),
    ({"EvalDir": "a\nb"}, "EvalDir"),
    ({"Threads": 2, "Hash": 16}, "Hash"),
])
def test_setoption_refusals_name_the_option(values, named):
    with pytest.raises(ValueError, match=named):
        setoption_commands(OPTIONS, values)


@pytest.mark.parametrize(("limit", "turn", "seconds"), [
    (Limit(movetime_ms=500), Color.BLACK, 0.5),
    (Limit(btime_ms=1000, wtime_ms=2000, byoyomi_ms=500), Color.WHITE, 2.5),
    (Limit(btime_ms=1000, binc_ms=100, movetime_ms=5000), Color.BLACK, 1.1),
    # Only Black's clock given: White's is sent as 0, and bounds the wait as 0.
    (Limit(btime_ms=1000), Color.WHITE, 0.0),
    (Limit(depth=3), Color.BLACK, None),
    (Limit(infinite=True, movetime_ms=5), Color.BLACK, None),
])
def test_a_limits_time_budget_is_that_of_the_side_to_move(limit, turn, seconds):
    assert limit.time_budget_s(turn) == seconds

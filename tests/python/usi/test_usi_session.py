"""Every method of the engine layer, blocking and asyncio, against the project's test engine."""

import asyncio
import logging

import pytest

from tavlon import Board, Move
from tavlon.usi import Engine, EngineError, Info, Limit, MateAnswer, Option, PlayResult, Score

from engine_helpers import open_async_test_engine, open_test_engine

MATE_IN_ONE = "4k4/9/4P4/9/9/9/9/9/4K4 b G2r2b3g4s4n4l17p 1"
MATED = "4k4/4G4/4P4/9/9/9/9/9/4K4 w G2r2b2g4s4n4l17p 2"
DEPTH = Limit(depth=3)


@pytest.fixture
def engine():
    with open_test_engine() as opened:
        yield opened


def test_open_reads_the_name_author_and_options(engine):
    assert (engine.name, engine.author) == ("tavlon test engine", "tavlon")
    assert engine.options["USI_Hash"] == Option("USI_Hash", "spin", 16, 1, 1024)
    assert engine.options["Style"] == Option("Style", "combo", "solid", choices=("solid", "sharp"))
    assert engine.options["BookFile"] == Option("BookFile", "string", "")
    types = {option.type for option in engine.options.values()}
    assert types == {"check", "spin", "combo", "button", "string", "filename"}


def test_open_applies_options_then_waits_until_ready(sent):
    with open_test_engine(options={"usi_hash": 64, "Style": "sharp"}):
        pass
    lines = sent()
    assert lines[:5] == ["usi", "setoption name USI_Hash value 64", "setoption name Style value sharp", "isready",
                         "quit"]


def test_configure_sends_checked_values(engine, sent):
    engine.configure({"USI_Ponder": True, "clear hash": None, "LogFile": "a b.log"})
    engine.play(Board(), DEPTH)
    assert sent()[:5] == ["setoption name USI_Ponder value true", "setoption name Clear Hash",
                          "setoption name LogFile value a b.log", "isready", "usinewgame"]


@pytest.mark.parametrize(("options", "named"), [
    ({"Threads": 1}, "Threads"),
    ({"USI_Hash": 0}, "USI_Hash"),
    ({"USI_Hash": 2000}, "USI_Hash"),
    ({"Style": "wild"}, "Style"),
    ({"USI_Ponder": "true"}, "USI_Ponder"),
    ({"USI_Hash": 32, "Nope": 1}, "Nope"),
])
def test_configure_refuses_before_sending_anything(engine, sent, options, named):
    with pytest.raises(ValueError, match=named):
        engine.configure(options)
    assert not any(line.startswith("setoption") for line in sent())


def test_play_answers_a_legal_move_with_the_deepest_exact_info(engine):
    board = Board()
    board.push_usi("7g7f")
    before = board.to_sfen()
    result = engine.play(board, DEPTH)
    assert board.to_sfen() == before
    assert board.is_legal_move(result.move)
    board.push_move(result.move)
    assert board.is_legal_move(result.ponder)
    # The search ends on an upperbound line at depth 2: it does not replace the exact depth-3 line.
    assert result.info.depth == 3 and result.info.score.bound == "exact"
    assert result.info.pv[:2] == (result.move, result.ponder)
    assert not result.resigned and not result.declared_win


def test_play_is_deterministic_by_seed():
    moves = []
    for seed in (5, 5):
        with open_test_engine("--seed", str(seed), "--mover", "random") as engine:
            moves.append(engine.play(Board(), DEPTH).move)
    assert moves[0] == moves[1]


def test_play_sends_the_boards_own_position(engine, sent):
    board = Board(MATE_IN_ONE)
    board.push_usi("G*5b")
    board.pop()
    board.push_usi("5c5b+")
    engine.play(board, Limit(movetime_ms=100))
    assert f"position sfen {MATE_IN_ONE} moves 5c5b+" in sent()
    assert "go movetime 100" in sent()


@pytest.mark.parametrize(("flags", "mate"), [
    ((), Score(mate=1, mate_sign=1)),
    (("--sign-only-mates",), Score(mate_sign=1)),
])
def test_play_a_mate_in_one(flags, mate):
    with open_test_engine(*flags) as engine:
        result = engine.play(Board(MATE_IN_ONE), Limit(byoyomi_ms=100, btime_ms=0, wtime_ms=0))
    assert result.move == Move.from_usi("G*5b")
    assert result.info.score == mate


def test_commands_of_two_tasks_take_turns():
    async def run():
        async with await open_async_test_engine() as engine:
            return await asyncio.gather(engine.play(Board(), DEPTH), engine.analyse(Board(), DEPTH),
                                        engine.mate(Board(MATE_IN_ONE), time_ms=1000))

    played, analysed, mate = asyncio.run(run())
    assert played.move == analysed.pv[0]
    assert mate.status == "mate"


@pytest.mark.parametrize(("flags", "sfen", "expected"), [
    ((), MATED, PlayResult(None, resigned=True)),
    (("--declare-at-go", "1"), None, PlayResult(None, declared_win=True)),
])
def test_play_resign_and_declared_win(flags, sfen, expected):
    with open_test_engine(*flags) as engine:
        result = engine.play(Board(sfen), DEPTH)
    assert (result.move, result.resigned, result.declared_win) == (None, expected.resigned, expected.declared_win)


def test_ponder_hit_continues_the_search(engine, sent):
    board = Board()
    first = engine.play(board, DEPTH, ponder=True)
    board.push_move(first.move)
    board.push_move(first.ponder)
    second = engine.play(board, DEPTH)
    lines = sent()
    position = f"position startpos moves {first.move.to_usi()} {first.ponder.to_usi()}"
    assert lines[-3:] == [position, "go ponder depth 3", "ponderhit"]
    assert board.is_legal_move(second.move)
    assert second == engine.play(board, DEPTH)


def test_ponder_miss_stops_and_drops_the_stale_answer(engine, sent):
    board = Board()
    first = engine.play(board, DEPTH, ponder=True)
    board.push_move(first.move)
    other = next(move for move in board.legal_moves() if move != first.ponder)
    board.push_move(other)
    second = engine.play(board, DEPTH)
    lines = sent()
    stop = lines.index("stop")
    assert lines[stop - 1] == "go ponder depth 3"
    assert lines[stop + 1] == f"position startpos moves {first.move.to_usi()} {other.to_usi()}"
    assert board.is_legal_move(second.move)


def test_quit_while_pondering(sent):
    with open_test_engine() as engine:
        engine.play(Board(), DEPTH, ponder=True)
    assert sent()[-2:] == ["stop", "quit"]


def test_analyse_gives_the_final_info(engine):
    info = engine.analyse(Board(), DEPTH)
    assert isinstance(info, Info)
    assert (info.depth, info.score.bound, info.multipv) == (3, "exact", 1)


def test_analyse_with_multipv_gives_each_line_best_first(engine, sent):
    infos = engine.analyse(Board(), DEPTH, multipv=3)
    assert [info.multipv for info in infos] == [1, 2, 3]
    assert [info.score.cp for info in infos] == sorted((info.score.cp for info in infos), reverse=True)
    assert len({info.pv[0] for info in infos}) == 3
    assert "setoption name MultiPV value 3" in sent()


def test_analysis_iterates_until_the_answer(engine):
    with engine.analysis(Board(), DEPTH) as analysis:
        infos = list(analysis)
        result = analysis.wait()
    assert [info.depth for info in infos if info.score.bound == "exact"] == [1, 2, 3]
    assert analysis.info.depth == 2 and analysis.info.score.bound == "upper"
    assert result.move == infos[-2].pv[0]


def test_infinite_analysis_stops_on_request(engine, sent):
    analysis = engine.analysis(Board())
    first = next(iter(analysis))
    analysis.stop()
    result = analysis.wait()
    assert first.depth == 1
    assert result.move is not None
    assert sent()[-3:] == ["position startpos", "go infinite", "stop"]


def test_async_engine_every_method():
    async def run():
        engine = await open_async_test_engine()
        async with engine:
            await engine.configure({"Style": "sharp"})
            await engine.new_game()
            played = await engine.play(Board(), DEPTH, ponder=True)
            analysed = await engine.analyse(Board(), DEPTH)
            analysis = await engine.analysis(Board(), DEPTH)
            depths = [info.depth async for info in analysis]
            waited = await analysis.wait()
            mate = await engine.mate(Board(MATE_IN_ONE), time_ms=1000)
        return played, analysed, depths, waited, mate

    played, analysed, depths, waited, mate = asyncio.run(run())
    assert played.move == waited.move == analysed.pv[0]
    assert depths == [1, 1, 2, 2, 3, 3, 2]
    assert mate == MateAnswer("mate", (Move.from_usi("G*5b"),))


@pytest.mark.parametrize(("flags", "sfen", "expected"), [
    ((), MATE_IN_ONE, MateAnswer("mate", (Move.from_usi("G*5b"),))),
    ((), None, MateAnswer("nomate")),
    (("--mate-answer", "bestmove"), MATE_IN_ONE, MateAnswer("mate", (Move.from_usi("G*5b"),))),
    (("--mate-answer", "bestmove", "--sign-only-mates"), MATE_IN_ONE, MateAnswer("mate", (Move.from_usi("G*5b"),))),
    (("--mate-answer", "bestmove"), None, MateAnswer("nomate")),
    (("--mate-answer", "unbounded"), MATE_IN_ONE, MateAnswer("mate", (Move.from_usi("G*5b"),))),
    (("--mate-answer", "unbounded"), None, MateAnswer("nomate")),
    (("--mate-answer", "timeout"), MATE_IN_ONE, MateAnswer("timeout")),
    (("--mate-answer", "notimplemented"), MATE_IN_ONE, MateAnswer("unsupported")),
])
def test_mate_answered_either_way(flags, sfen, expected, sent):
    with open_test_engine(*flags) as engine:
        assert engine.mate(Board(sfen), time_ms=1000) == expected
    lines = sent()
    assert "go mate 1000" in lines
    # An engine that searches on past the time is stopped.
    assert ("stop" in lines) == ("unbounded" in flags)


def test_new_game_is_sent_once(engine, sent):
    engine.new_game()
    engine.play(Board(), DEPTH)
    assert sent() == ["usinewgame", "position startpos", "go depth 3"]
    engine.configure({"Style": "sharp"})
    engine.new_game()
    assert sent()[-3:] == ["setoption name Style value sharp", "isready", "usinewgame"]


def test_a_process_unused_is_quit_once():
    engine = open_test_engine()
    engine.quit()
    engine.quit()
    with pytest.raises(EngineError, match="ended"):
        engine.play(Board(), DEPTH)


def test_noise_outside_the_protocol_is_ignored():
    with open_test_engine("--noise") as engine:
        with engine.analysis(Board(), DEPTH) as analysis:
            strings = [info.string for info in analysis if info.string is not None]
        result = analysis.wait()
    assert strings[0] == "n" * 200000
    assert strings[1].startswith("\ufffd")
    assert result.move is not None


def test_info_converts_to_a_records_engine_info(engine):
    info = engine.play(Board(), DEPTH).info
    record = info.to_engine_info()
    assert (record.eval, record.depth, record.nodes) == (info.score.cp, 3, info.nodes)
    assert record.extras["pv"] == " ".join(move.to_usi() for move in info.pv)


def test_engine_is_the_blocking_front_end(engine):
    assert isinstance(engine, Engine)


def test_odd_option_lines_are_kept_and_can_be_set(caplog, sent):
    odd = ["name Eval Dir type path default eval", "name Level type spin default 5 min 10 max 1",
           "name Eval Dir type path default other", "name usi_hash type spin default 32 min 1 max 64",
           "name Baz type combo default z var a var b"]
    with open_test_engine(*(word for text in odd for word in ("--declare", text))) as engine:
        options = dict(engine.options)
        # The engine's own default is taken back, even where it contradicts its declaration.
        engine.configure({"eval dir": "C:/a b", "Level": -3, "USI_Hash": 64, "Baz": options["Baz"].default})
        with pytest.raises(ValueError, match="'usi_hash' takes 1..64"):
            engine.configure({"USI_Hash": 1024})
    assert options["Eval Dir"] == Option("Eval Dir", "unknown", "other", raw="name Eval Dir type path default other")
    assert options["Baz"] == Option("Baz", "unknown", "z", raw="name Baz type combo default z var a var b")
    assert options["Level"] == Option("Level", "spin", 5, 10, 1)
    # The later declaration replaces the earlier, under the name it gives.
    assert "USI_Hash" not in options and options["usi_hash"].max == 64
    assert sent()[-5:-1] == ["setoption name Eval Dir value C:/a b", "setoption name Level value -3",
                             "setoption name usi_hash value 64", "setoption name Baz value z"]
    warnings = [record.getMessage() for record in caplog.records if record.levelno == logging.WARNING]
    assert len([text for text in warnings if "'Eval Dir' could not be read" in text]) == 1
    assert len([text for text in warnings if "'Baz' could not be read" in text]) == 1
    assert len([text for text in warnings if "'Level' declares min 10 above max 1" in text]) == 1
    assert len([text for text in warnings if "declared again" in text]) == 2


@pytest.mark.parametrize("default", ["²", "0", "-2", "9" * 5000])
def test_a_multipv_default_that_is_no_count_searches_one_line(default):
    """The declared default is the engine's text: one that is no count of lines leaves one."""
    with open_test_engine("--declare", f"name MultiPV type string default {default}") as engine:
        result = engine.play(Board(), Limit(depth=1))
    assert result.move is not None and result.info is not None

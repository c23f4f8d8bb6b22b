"""The lines of each PV of a search, bound lines included, and the MultiPV an analysis leaves set."""

import pytest

from tavlon import Board, Move
from tavlon.usi import Limit

from engine_helpers import open_test_engine

DEPTH = Limit(depth=3)


def line(index, move, bound="", depth=5):
    """An info line of PV `index` on the start position, its PV the one move `move`."""
    bound = f" {bound}bound" if bound else ""
    return f"info depth {depth} multipv {index} score cp {10 * index}{bound} nodes 100 pv {move}"


# Each case: the lines the engine prints, its bestmove, the lines of each PV while it runs and
# after its answer, as (multipv, first move, bound); the live view is the final one unless given.
CASES = {
    "pv 1 upper last, on its move": (
        [line(1, "7g7f"), line(2, "2g2f"), line(1, "7g7f", "upper", 6)], "7g7f",
        [(1, "7g7f", "exact"), (2, "2g2f", "exact")], None),
    "pv 1 upper then pv 2 exact again": (
        [line(1, "7g7f"), line(2, "2g2f"), line(1, "7g7f", "upper", 6), line(2, "2g2f")], "7g7f",
        [(1, "7g7f", "exact"), (2, "2g2f", "exact")], None),
    "pv 2 lower last, on a new move": (
        [line(1, "7g7f"), line(2, "2g2f"), line(2, "5i5h", "lower", 6)], "7g7f",
        [(1, "7g7f", "exact"), (2, "5i5h", "lower")], None),
    "both bound, pv 1 first": (
        [line(1, "7g7f"), line(2, "2g2f"), line(1, "7g7f", "upper", 6), line(2, "2g2f", "upper", 6)], "7g7f",
        [(1, "7g7f", "exact"), (2, "2g2f", "exact")], None),
    "both bound, pv 2 first": (
        [line(1, "7g7f"), line(2, "2g2f"), line(2, "2g2f", "upper", 6), line(1, "7g7f", "upper", 6)], "7g7f",
        [(1, "7g7f", "exact"), (2, "2g2f", "exact")], None),
    "only bound lines": (
        [line(2, "2g2f", "upper"), line(1, "7g7f", "lower")], "7g7f",
        [(1, "7g7f", "lower"), (2, "2g2f", "upper")], None),
    "pv 1 bound without an exact line, pv 2 exact": (
        [line(1, "7g7f", "upper"), line(2, "2g2f")], "7g7f",
        [(1, "7g7f", "upper"), (2, "2g2f", "exact")], None),
    "pv 1 fails high on pv 2's move": (
        [line(1, "7g7f"), line(2, "2g2f"), line(1, "2g2f", "lower", 6), line(2, "7g7f")], "2g2f",
        [(1, "2g2f", "lower"), (2, "7g7f", "exact")], None),
    "bestmove only on pv 2's line": (
        [line(1, "7g7f"), line(2, "2g2f")], "2g2f",
        [(1, "2g2f", "exact"), (2, "7g7f", "exact")], [(1, "7g7f", "exact"), (2, "2g2f", "exact")]),
    "bestmove on pv 1's earlier exact line": (
        [line(1, "7g7f"), line(1, "2g2f", "lower", 6), line(2, "5i5h")], "7g7f",
        [(1, "7g7f", "exact"), (2, "5i5h", "exact")], [(1, "2g2f", "lower"), (2, "5i5h", "exact")]),
    "bestmove on no line": (
        [line(1, "7g7f"), line(2, "2g2f")], "5i5h",
        [(1, "7g7f", "exact"), (2, "2g2f", "exact")], None),
    "a pv past those asked for": (
        [line(1, "7g7f"), line(3, "5i5h"), line(2, "2g2f")], "7g7f",
        [(1, "7g7f", "exact"), (2, "2g2f", "exact")], None),
}


def summary(lines):
    return [(info.multipv, info.pv[0].to_usi(), info.score.bound) for info in lines]


@pytest.mark.parametrize(("printed", "bestmove", "final", "live"), CASES.values(), ids=CASES.keys())
def test_each_pv_keeps_its_line_and_pv_1_begins_with_the_bestmove(printed, bestmove, final, live):
    script = "\n".join([*printed, f"bestmove {bestmove}"])
    with open_test_engine("--script", script) as engine:
        # Infinite: every line is printed, the bestmove only at stop.
        analysis = engine.analysis(Board(), multipv=2)
        infos = iter(analysis)
        for _ in printed:
            next(infos)
        running = analysis.multipv
        latest = analysis.info
        analysis.stop()
        result = analysis.wait()
        assert summary(running) == (live or final)
        assert summary(analysis.multipv) == final
        assert summary(engine.analyse(Board(), DEPTH, multipv=2)) == final
    # The latest line is one PV's line as printed, never a mix of several.
    assert latest.pv[0].to_usi() == printed[-1].rsplit(" ", 1)[1] and latest.depth == int(printed[-1].split()[2])
    assert result.move == Move.from_usi(bestmove)
    expected_info = analysis.multipv[0] if final[0][1] == bestmove else None
    assert result.info == expected_info


def test_analyse_sets_multipv_back_so_play_reports_the_move_played(sent):
    with open_test_engine() as engine:
        lines = engine.analyse(Board(), DEPTH, multipv=3)
        result = engine.play(Board(), DEPTH)
    assert [info.multipv for info in lines] == [1, 2, 3]
    assert result.info.pv[0] == result.move
    # Set back as soon as the analysis has answered, before anything else is asked.
    assert sent()[2:] == ["setoption name MultiPV value 3", "isready", "usinewgame", "position startpos",
                          "go depth 3", "setoption name MultiPV value 1", "isready", "position startpos",
                          "go depth 3", "quit"]


def test_a_configured_multipv_is_the_one_set_back(sent):
    with open_test_engine(options={"MultiPV": 2}) as engine:
        engine.analyse(Board(), DEPTH, multipv=3)
        result = engine.play(Board(), DEPTH)
    setoptions = [line for line in sent() if line.startswith("setoption")]
    assert setoptions == ["setoption name MultiPV value 2", "setoption name MultiPV value 3",
                          "setoption name MultiPV value 2"]
    assert result.info.pv[0] == result.move and result.info.multipv == 1


def test_an_analysis_left_running_is_followed_by_a_play_of_one_line(sent):
    with open_test_engine() as engine:
        with engine.analysis(Board(), DEPTH, multipv=3) as analysis:
            list(analysis)
        assert [info.multipv for info in analysis.multipv] == [1, 2, 3]
        result = engine.play(Board(), DEPTH)
    commands = sent()
    assert commands.index("setoption name MultiPV value 1") > commands.index("setoption name MultiPV value 3")
    assert result.info.pv[0] == result.move

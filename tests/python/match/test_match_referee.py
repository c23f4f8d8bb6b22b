"""The referee's endings, fed moves and scores directly: no engine is needed to check the rules."""

import pytest

from _tavlon import Color, GameResult

from tavlon.usi.match.adjudication import AdjudicationRules, Adjudicator
from tavlon.usi.match.openings import START, Opening
from tavlon.usi.match.referee import Referee

# White's king is checked by Black's rook along rank a, then rank b, and back.
BLACK_CHECKS = Opening("4k4/9/9/9/R8/9/9/9/4K4 b - 1")
BLACK_CHECKS_LINE = ["9e9a", "5a5b"] + ["9a9b", "5b5a", "9b9a", "5a5b"] * 3
# The same with colours swapped: White's rook checks Black's king along rank i, then rank h.
WHITE_CHECKS = Opening("4k4/9/9/9/8r/9/9/9/4K4 w - 1")
WHITE_CHECKS_LINE = ["1e1i", "5i5h"] + ["1i1h", "5h5i", "1h1i", "5i5h"] * 3
# Black's king in White's camp with eleven pieces beside it and 28 points with the pawn in hand.
DECLARABLE = Opening("GGGGRRBB1/4K4/SSN6/9/9/9/9/9/8k b P 1")
# A gold dropped on 5b, held by the pawn on 5c, mates.
GOLD_MATES = Opening("4k4/9/4P4/9/9/9/9/9/4K4 b G 1")
SHUFFLE = ["5i4h", "5a4b", "4h5i", "4b5a"]


def referee(opening=START, **rules):
    return Referee(opening, Adjudicator(AdjudicationRules(**rules)))


def play_all(judge, moves, scores=None):
    """Plays the moves until one ends the game; the ending and the number of moves played."""
    for index, text in enumerate(moves):
        _, ending = judge.play(text, None if scores is None else scores[index])
        if ending is not None:
            return ending, index + 1
    return None, len(moves)


@pytest.mark.parametrize("opening, moves, result, reason, plies", [
    (START, ["7g7f", "5e5d"], GameResult.BLACK_WIN_BY_ILLEGAL_MOVE, "illegal move 5e5d", 2),
    (START, ["7g7f", "3c3d", "2h2c"], GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "illegal move 2h2c", 3),
    (START, ["7g7f", "3c3d", "8h2b+", "3a2b", "B*5e", "5e5d"], GameResult.BLACK_WIN_BY_ILLEGAL_MOVE,
     "illegal move 5e5d", 6),
    (START, ["xyzzy"], GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "illegal move xyzzy", 1),
    (START, ["7g7f", ""], GameResult.BLACK_WIN_BY_ILLEGAL_MOVE, "illegal move ", 2),
    # A pawn dropped to mate is refused.
    (Opening("8k/9/6NG1/9/9/9/9/9/4K4 b P 1"), ["P*1b"], GameResult.WHITE_WIN_BY_ILLEGAL_MOVE,
     "illegal move P*1b", 1),
    (START, SHUFFLE * 3, GameResult.DRAW_BY_REPETITION, "fourfold repetition", 12),
    (BLACK_CHECKS, BLACK_CHECKS_LINE, GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "continuous check", 13),
    (WHITE_CHECKS, WHITE_CHECKS_LINE, GameResult.BLACK_WIN_BY_ILLEGAL_MOVE, "continuous check", 13),
    (GOLD_MATES, ["G*5b"], GameResult.BLACK_WIN, "checkmate", 1),
])
def test_moves_end_the_game(opening, moves, result, reason, plies):
    ending, played = play_all(referee(opening), moves)
    assert (ending.result, ending.reason, played) == (result, reason, plies)


def test_repetition_counts_positions_beyond_the_boards_own_window():
    # Each king walks a loop of ten squares: a cycle of 20 plies, whose position comes back the
    # fourth time at ply 60.
    black = ["5i4i", "4i3i", "3i3h", "3h3g", "3g4g", "4g5g", "5g6g", "6g6h", "6h6i", "6i5i"]
    white = ["5a4a", "4a3a", "3a3b", "3b3c", "3c4c", "4c5c", "5c6c", "6c6b", "6b6a", "6a5a"]
    cycle = [move for pair in zip(black, white) for move in pair]
    ending, played = play_all(referee(Opening("4k4/9/9/9/9/9/9/9/4K4 b - 1")), cycle * 3)
    assert (ending.result, played) == (GameResult.DRAW_BY_REPETITION, 60)


def test_a_refused_move_is_not_played():
    judge = referee()
    move, ending = judge.play("5e5d")
    assert move is None and ending is not None and judge.plies == 0


def test_opening_moves_count_towards_repetition_and_plies():
    judge = referee(Opening(START.sfen, tuple(SHUFFLE * 2)), max_plies=100)
    assert judge.plies == 8 and judge.opening_plies == 8
    ending, played = play_all(judge, SHUFFLE)
    assert (ending.result, played) == (GameResult.DRAW_BY_REPETITION, 4)


@pytest.mark.parametrize("opening, result, reason", [
    (DECLARABLE, GameResult.BLACK_WIN_BY_DECLARATION, "declaration"),
    (START, GameResult.WHITE_WIN_BY_ILLEGAL_MOVE, "wrong declaration"),
])
def test_declaration(opening, result, reason):
    ending = referee(opening).declare()
    assert (ending.result, ending.reason) == (result, reason)


@pytest.mark.parametrize("moves, result", [([], GameResult.WHITE_WIN), (["7g7f"], GameResult.BLACK_WIN)])
def test_resignation_and_time_loss_lose_for_the_side_to_move(moves, result):
    judge = referee()
    play_all(judge, moves)
    assert judge.resign().result == result
    timeout = judge.time_loss(1234.4)
    assert timeout.reason == "time forfeit after 1234 ms"
    assert judge.time_loss(1234.6, 1100).reason == "time forfeit after 1235 ms (the engine reported 1100 ms)"
    assert timeout.result == (GameResult.WHITE_WIN_BY_TIMEOUT if result == GameResult.WHITE_WIN
                              else GameResult.BLACK_WIN_BY_TIMEOUT)


def test_a_refused_answer_loses_as_an_illegal_move():
    judge = referee()
    play_all(judge, ["7g7f"])
    ending = judge.refuse("no move")
    assert (ending.result, ending.reason) == (GameResult.BLACK_WIN_BY_ILLEGAL_MOVE, "no move")


@pytest.mark.parametrize("loser, result", [(Color.BLACK, GameResult.WHITE_WIN_BY_FORFEIT),
                                           (Color.WHITE, GameResult.BLACK_WIN_BY_FORFEIT)])
def test_forfeit(loser, result):
    ending = referee().forfeit(loser, "engine exited")
    assert (ending.result, ending.reason) == (result, "engine exited")


def test_an_opening_that_leaves_no_legal_move_is_mate():
    ending = referee(Opening(GOLD_MATES.sfen, ("G*5b",))).start()
    assert (ending.result, ending.reason) == (GameResult.BLACK_WIN, "checkmate")
    assert referee().start() is None


def test_max_plies():
    ending, played = play_all(referee(max_plies=4), ["7g7f", "3c3d", "2g2f", "8c8d", "2f2e"])
    assert (ending.result, ending.reason, played) == (GameResult.DRAW_BY_MAX_PLIES, "4 plies", 4)


def test_mate_on_the_last_ply_wins():
    ending, _ = play_all(referee(GOLD_MATES, max_plies=1), ["G*5b"])
    assert ending.result == GameResult.BLACK_WIN


LINE = ["7g7f", "3c3d", "2g2f", "8c8d", "2f2e", "8d8e", "6i7h", "4a3b", "2e2d", "2c2d"]


# Scores alternate Black, White, from the mover's view.
@pytest.mark.parametrize("rules, scores, result, reason, plies", [
    # Black's losing run of three meets White's winning run at ply 6.
    (dict(resign_score=500, resign_moves=3), [-600, 600, -500, 700, -900, 800, 0, 0, 0, 0],
     GameResult.WHITE_WIN, "resign adjudication", 6),
    # The winner's run completes last.
    (dict(resign_score=500, resign_moves=2), [0, -600, 600, -600, 600, 0, 0, 0, 0, 0],
     GameResult.BLACK_WIN, "resign adjudication", 5),
    # A move without an exact score breaks the run.
    (dict(resign_score=500, resign_moves=3), [-600, 600, None, 700, -900, 800, -900, 800, 0, 0],
     None, None, 10),
    # The winner does not agree.
    (dict(resign_score=500, resign_moves=2), [-600, 400, -600, 400, -600, 400, -600, 400, 0, 0],
     None, None, 10),
    (dict(draw_score=10, draw_moves=2, draw_after=0), [0, 5, -10, 10, 0, 0, 0, 0, 0, 0],
     GameResult.DRAW_BY_MAX_PLIES, "draw adjudication", 4),
    # Only moves after ply 4 count.
    (dict(draw_score=10, draw_moves=2, draw_after=4), [0, 5, -10, 10, 0, 0, 0, 0, 0, 0],
     GameResult.DRAW_BY_MAX_PLIES, "draw adjudication", 8),
    (dict(draw_score=10, draw_moves=2, draw_after=0), [0, 11, 0, None, 0, 0, 0, 50, 0, 0],
     None, None, 10),
    # Without the rules, no score ends a game.
    (dict(), [-30000] * 10, None, None, 10),
])
def test_adjudication(rules, scores, result, reason, plies):
    ending, played = play_all(referee(**rules), LINE, scores)
    assert played == plies
    if result is None:
        assert ending is None
    else:
        assert (ending.result, ending.reason) == (result, reason)


@pytest.mark.parametrize("rules, message", [
    (dict(max_plies=0), "max plies and move counts must be at least 1"),
    (dict(resign_score=-1), "scores must not be negative"),
])
def test_rules_refuse_nonsense(rules, message):
    with pytest.raises(ValueError, match=message):
        AdjudicationRules(**rules)

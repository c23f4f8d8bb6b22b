"""Adjudication: a game cut short when both engines' exact scores agree that it is lost (resign
adjudication) or level (draw adjudication), and the ply limit."""

import dataclasses

from _tavlon import Color, GameResult

from tavlon.usi.match.endings import Ending, win_for

DEFAULT_MAX_PLIES = 320


@dataclasses.dataclass(frozen=True, slots=True)
class AdjudicationRules:
    """When a game is cut short. Resign adjudication (with `resign_score`): the loser's exact
    score at or below -`resign_score` centipawns on each of its last `resign_moves` moves, and the
    winner's at or above +`resign_score` on each of its own. Draw adjudication (with
    `draw_score`): both sides' exact scores within ±`draw_score` on each of their last
    `draw_moves` moves, all played after ply `draw_after`. A move without an exact score (none
    given, or only a bound) breaks a run. `max_plies` moves (the opening's included) draw."""

    max_plies: int = DEFAULT_MAX_PLIES
    resign_score: int | None = None
    resign_moves: int = 3
    draw_score: int | None = None
    draw_moves: int = 8
    draw_after: int = 0

    def __post_init__(self) -> None:
        if self.max_plies < 1 or self.resign_moves < 1 or self.draw_moves < 1 or self.draw_after < 0:
            raise ValueError("adjudication: max plies and move counts must be at least 1, draw-after at least 0")
        if (self.resign_score is not None and self.resign_score < 0) or (
                self.draw_score is not None and self.draw_score < 0):
            raise ValueError("adjudication: scores must not be negative")


class Adjudicator:
    """One game's runs of scores under the rules."""

    def __init__(self, rules: AdjudicationRules) -> None:
        self.rules = rules
        # Each side's moves as (ply, exact score or None), newest last.
        self._scores: tuple[list[tuple[int, int | None]], list[tuple[int, int | None]]] = ([], [])

    def after_move(self, mover: Color, ply: int, score_cp: int | None) -> Ending | None:
        """The adjudicated ending after `mover`'s move (the game's `ply`-th) with its exact score
        from its own view, or None."""
        rules = self.rules
        own = self._scores[int(mover)]
        own.append((ply, score_cp))
        keep = max(rules.resign_moves, rules.draw_moves)
        del own[:-keep]
        if rules.resign_score is not None:
            for winner in (Color.BLACK, Color.WHITE):
                if self._agree(winner, rules.resign_score):
                    return win_for(winner, "plain", "resign adjudication")
        if rules.draw_score is not None and all(self._level(side) for side in self._scores):
            return Ending(GameResult.DRAW_BY_MAX_PLIES, "draw adjudication")
        return None

    def _agree(self, winner: Color, threshold: int) -> bool:
        winning = self._scores[int(winner)][-self.rules.resign_moves:]
        losing = self._scores[1 - int(winner)][-self.rules.resign_moves:]
        return (len(winning) == len(losing) == self.rules.resign_moves
                and all(s is not None and s >= threshold for _, s in winning)
                and all(s is not None and s <= -threshold for _, s in losing))

    def _level(self, side: list[tuple[int, int | None]]) -> bool:
        rules = self.rules
        assert rules.draw_score is not None
        last = side[-rules.draw_moves:]
        return len(last) == rules.draw_moves and all(
            ply > rules.draw_after and s is not None and abs(s) <= rules.draw_score for ply, s in last)

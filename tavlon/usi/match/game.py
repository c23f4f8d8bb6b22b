"""One game between two engines: each move asked for under its side's clock, checked by the
referee, and written into the game's record, until the referee names the ending."""

import asyncio
import dataclasses
from typing import Protocol

from _tavlon import Board, Color, GameResult, Record

from tavlon.usi.errors import EngineError, EngineTerminated, EngineTimeout
from tavlon.usi.info import Info
from tavlon.usi.limit import Limit
from tavlon.usi.match.adjudication import AdjudicationRules, Adjudicator
from tavlon.usi.match.endings import Ending
from tavlon.usi.match.openings import Opening
from tavlon.usi.match.records import GameRecorder
from tavlon.usi.match.referee import Referee
from tavlon.usi.match.tally import points
from tavlon.usi.match.timecontrol import Clock, MatchTimeControl
from tavlon.usi.results import PlayResult
from tavlon.usi.session import GameOver

# How long past its allowance a timed search is waited for: an answer in this time loses on
# time, none at all means the engine stopped answering.
LATE_ANSWER_GRACE_S = 1.0


class Player(Protocol):
    """What a game needs of an engine (`tavlon.usi.AsyncEngine` is one)."""

    async def ready(self) -> None:
        """Makes the engine ready for a game (`isready`, waiting for `readyok`)."""

    async def new_game(self) -> None:
        """Tells the engine a new game begins."""

    async def play(self, board: Board, limit: Limit, *, ponder: bool = False,
                   timeout: float | None = None) -> PlayResult:
        """The engine's move on `board`."""
        ...

    async def game_over(self, result: GameOver) -> None:
        """Tells the engine how the game ended for it."""


@dataclasses.dataclass(frozen=True, slots=True)
class GameSetup:
    """What one game is played with: its number, opening, the players' names and time controls
    (Black's first), the referee's rules, the clock's margin and how long an unclocked search may
    go without an answer."""

    number: int
    opening: Opening
    names: tuple[str, str]
    controls: tuple[MatchTimeControl, MatchTimeControl]
    rules: AdjudicationRules
    timemargin_ms: int
    stall_timeout_s: float


@dataclasses.dataclass(frozen=True, slots=True)
class PlayedGame:
    """A finished game: its ending, its record, and the side whose engine failed (exited or
    stopped answering) with the failure, if one did."""

    ending: Ending
    record: Record
    failed: Color | None = None
    failure: str | None = None


def exact_score(info: Info | None) -> int | None:
    """The centipawns of an exact score (a mate as the record's large value), from the mover's
    view; None for no score or a bound."""
    if info is None or info.score is None or info.score.bound != "exact":
        return None
    return info.score.to_record_eval()


async def play_game(setup: GameSetup, players: tuple[Player, Player]) -> PlayedGame:
    """Plays the game as a GUI would: both engines made ready and told a new game begins, moves
    until the ending, then each engine that began the game and still runs told how it ended for
    it. An engine not ready in time forfeits the game, which then begins for neither."""
    begun: list[Color] = []
    played = await _play(setup, players, begun)
    for color in begun:
        if played.failed is None or color != played.failed:
            await _tell_result(players[int(color)], game_over_word(played.ending.result, color))
    return played


def game_over_word(result: GameResult, color: Color) -> GameOver:
    """How a game with `result` ended for `color`'s engine."""
    words: tuple[GameOver, GameOver, GameOver] = ("lose", "draw", "win")
    return words[points(result, color == Color.BLACK)]


async def _tell_result(player: Player, word: GameOver) -> None:
    try:
        await player.game_over(word)
    except EngineError:
        # Only an engine that has already ended refuses it; the game's result stands, and the
        # engine's next game finds it ended, forfeits and starts it again.
        pass


async def _play(setup: GameSetup, players: tuple[Player, Player], begun: list[Color]) -> PlayedGame:
    referee = Referee(setup.opening, Adjudicator(setup.rules))
    recorder = GameRecorder(setup.number, setup.opening, setup.names, setup.controls)
    clock = Clock(*setup.controls, setup.timemargin_ms)
    for color in (Color.BLACK, Color.WHITE):
        try:
            await players[int(color)].ready()
        except EngineError as failure:
            return _forfeit(referee, recorder, color, failure, None)
    for color in (Color.BLACK, Color.WHITE):
        try:
            await players[int(color)].new_game()
        except EngineError as failure:
            return _forfeit(referee, recorder, color, failure, None)
        begun.append(color)
    ending = referee.start()
    spent_ms: int | None = None
    loop = asyncio.get_running_loop()
    while ending is None:
        color = referee.turn
        allowed_ms = clock.allowed_ms(color)
        timeout = setup.stall_timeout_s if allowed_ms is None else allowed_ms / 1000 + LATE_ANSWER_GRACE_S
        limit = clock.limit(color)
        started = loop.time()
        try:
            result = await players[int(color)].play(referee.board, limit, timeout=timeout)
        except (EngineTerminated, EngineTimeout) as failure:
            return _forfeit(referee, recorder, color, failure, round((loop.time() - started) * 1000))
        except EngineError as failure:
            # The layer refuses an answer that is no legal move before the referee sees it.
            ending = referee.refuse(str(failure))
            spent_ms = round((loop.time() - started) * 1000)
            break
        elapsed_ms = (loop.time() - started) * 1000
        spent_ms = round(elapsed_ms)
        if not clock.charge(color, elapsed_ms):
            ending = referee.time_loss(elapsed_ms, None if result.info is None else result.info.time_ms)
        elif result.resigned:
            ending = referee.resign()
        elif result.declared_win:
            ending = referee.declare()
        else:
            assert result.move is not None
            move, ending = referee.play(result.move.to_usi(), exact_score(result.info))
            if move is not None:
                recorder.add(move, color, spent_ms, result.info)
                spent_ms = None
    return PlayedGame(ending, recorder.finish(ending, spent_ms))


def _forfeit(referee: Referee, recorder: GameRecorder, color: Color, failure: EngineError,
             spent_ms: int | None) -> PlayedGame:
    what = "exited" if isinstance(failure, EngineTerminated) else "stopped answering"
    ending = referee.forfeit(color, f"engine {what}")
    return PlayedGame(ending, recorder.finish(ending, spent_ms), color, str(failure))

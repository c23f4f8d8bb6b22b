"""One game between two engines: each move asked for under its side's clock, checked by the
referee, and written into the game's record, until the referee names the ending."""

import asyncio
import dataclasses
import signal
from typing import Protocol

from _tavlon import Board, Color, Record

from tavlon.usi.errors import EngineError, EngineTerminated, EngineTimeout
from tavlon.usi.info import Info
from tavlon.usi.limit import Limit
from tavlon.usi.match.adjudication import AdjudicationRules, Adjudicator
from tavlon.usi.match.endings import Ending
from tavlon.usi.match.openings import Opening
from tavlon.usi.match.records import GameRecorder
from tavlon.usi.match.referee import Referee
from tavlon.usi.match.timecontrol import Clock, MatchTimeControl
from tavlon.usi.results import PlayResult

# How long past its allowance a timed search is waited for: an answer in this time loses on
# time, none at all means the engine stopped answering.
LATE_ANSWER_GRACE_S = 1.0


class GameInterrupted(Exception):
    """An engine was ended by an interrupt (Ctrl-C at a terminal reaches the engines as well as
    the match): the game is not over, and not to be recorded."""


class Player(Protocol):
    """What a game needs of an engine (`tavlon.usi.AsyncEngine` is one)."""

    async def new_game(self) -> None:
        """Prepares the engine for a new game."""

    async def play(self, board: Board, limit: Limit, *, ponder: bool = False,
                   timeout: float | None = None) -> PlayResult:
        """The engine's move on `board`."""
        ...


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
    """Plays the game: both engines told a new game begins, then moves until the ending."""
    referee = Referee(setup.opening, Adjudicator(setup.rules))
    recorder = GameRecorder(setup.number, setup.opening, setup.names, setup.controls)
    clock = Clock(*setup.controls, setup.timemargin_ms)
    for color in (Color.BLACK, Color.WHITE):
        try:
            await players[int(color)].new_game()
        except EngineError as failure:
            return _forfeit(referee, recorder, color, failure, None)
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
            if isinstance(failure, EngineTerminated) and failure.returncode == -signal.SIGINT:
                raise GameInterrupted(str(failure)) from None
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
                recorder.add(move, spent_ms, None if result.info is None else result.info.to_engine_info())
                spent_ms = None
    return PlayedGame(ending, recorder.finish(ending, spent_ms))


def _forfeit(referee: Referee, recorder: GameRecorder, color: Color, failure: EngineError,
             spent_ms: int | None) -> PlayedGame:
    what = "exited" if isinstance(failure, EngineTerminated) else "stopped answering"
    ending = referee.forfeit(color, f"engine {what}")
    return PlayedGame(ending, recorder.finish(ending, spent_ms), color, str(failure))

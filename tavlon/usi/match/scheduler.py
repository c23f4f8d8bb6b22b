"""The scheduler: the games of a match in a fixed order (game pairs of each opening, every pairing
of the engines), played `concurrency` at a time, each worker with its own engine processes."""

import asyncio
import dataclasses
import gc
import itertools
import os
import queue
import threading
from collections.abc import AsyncIterator, Iterator

from _tavlon import Color, Record

from tavlon._files.pending import OutputError
from tavlon.usi.errors import EngineError
from tavlon.usi.match.config import MatchConfig
from tavlon.usi.match.endings import Ending
from tavlon.usi.match.engines import open_engine
from tavlon.usi.match.game import GameSetup, PlayedGame, play_game
from tavlon.usi.match.openings import Opening
from tavlon.usi.match.records import record_path, write_record
from tavlon.usi.match.tally import Tally
from tavlon.usi.session import AsyncEngine

# What the engines of games that are abandoned are given to quit, at most, before they are killed:
# a stop must end soon however they behave, and a stopped service is killed at 10 s.
ABANDON_GRACE_S = 1.0


class MatchError(Exception):
    """The match cannot go on: an engine cannot be started, or a record cannot be written."""


@dataclasses.dataclass(frozen=True, slots=True)
class ScheduledGame:
    """A game of the schedule: its number (from 1), its opening, its players by index into the
    match's engines, and the game pair it belongs to."""

    number: int
    opening: Opening
    black: int
    white: int
    pair: tuple[int, int, int]


@dataclasses.dataclass(frozen=True, slots=True)
class FinishedGame:
    """A game that ended: the scheduled game, the players' names (Black's first), its ending and
    record, the file it was written to (None without `out_dir`), and the failure of an engine
    that exited or stopped answering."""

    game: ScheduledGame
    names: tuple[str, str]
    ending: Ending
    record: Record
    path: str | None
    failure: str | None


def schedule(engines: int, games: int, openings: list[Opening]) -> Iterator[ScheduledGame]:
    """The games in order: for each opening in turn (round after round), for each pairing of the
    engines, the pair of games with colours swapped; `games` of them."""
    pairings = list(itertools.combinations(range(engines), 2))
    numbers = itertools.count(1)
    for round_number in itertools.count():
        opening = openings[round_number % len(openings)]
        for first, second in pairings:
            for black, white in ((first, second), (second, first)):
                number = next(numbers)
                if number > games:
                    return
                yield ScheduledGame(number, opening, black, white, (round_number, first, second))


class Match:
    """A match run from its configuration. `async for game in match.play()` (asyncio) or
    `for game in match.run()` (blocking, the games played on a thread of their own) gives each
    game as it ends; `tally` holds the results so far. Stopping early (`stop`, or a decision of
    the sequential test) lets the games in progress end; `abandon` ends them at once, their
    records not written and their engines given ABANDON_GRACE_S to quit before they are killed,
    and `play` then gives the games that had ended and returns; cancelling `play`, or leaving
    `run`'s loop, ends them at once too, and cancelling `play` again kills their engines at once."""

    def __init__(self, config: MatchConfig) -> None:
        self.config = config
        self.tally = Tally([spec.label() for spec in config.engines], config.sprt)
        self._stopping = False
        self._workers: list[asyncio.Task[None]] = []
        self._schedule = schedule(len(config.engines), config.games, list(config.openings))
        self.failures: list[str] = []
        """Each engine failure as it was told: the game, the engine, and the error."""
        self.ended: list[FinishedGame] = []
        """The games that have ended, in the order they ended: once `abandon` is called, all the
        match will have, though `play` may give some of them later."""

    @property
    def names(self) -> list[str]:
        """The engines' names: each one's given name, else its `id name` once it has started."""
        return self.tally.names

    def stop(self) -> None:
        """Starts no further game; the games in progress end as they would."""
        self._stopping = True

    def abandon(self) -> None:
        """Ends the games in progress at once (not recorded) and starts no further game; their
        engines are given ABANDON_GRACE_S to quit, then killed. `play` gives the games that had
        ended, then returns. Called on the loop's thread."""
        self._stopping = True
        for worker in self._workers:
            worker.cancel()

    async def play(self) -> AsyncIterator[FinishedGame]:
        """Plays the match, giving each game as it ends."""
        if self.config.out_dir is not None:
            try:
                os.makedirs(self.config.out_dir, exist_ok=True)
            except OSError as failure:
                raise MatchError(f"cannot write {self.config.out_dir}: {failure.strerror or failure}") from None
        finished: asyncio.Queue[FinishedGame | BaseException | None] = asyncio.Queue()
        workers = self._workers = [asyncio.create_task(self._worker(finished))
                                   for _ in range(self.config.concurrency)]
        running = len(workers)
        try:
            while running:
                item = await finished.get()
                if item is None:
                    running -= 1
                elif isinstance(item, BaseException):
                    raise item
                else:
                    yield item
        finally:
            for worker in workers:
                worker.cancel()
            await asyncio.gather(*workers, return_exceptions=True)

    def run(self) -> Iterator[FinishedGame]:
        """Plays the match on a thread of its own, giving each game as it ends."""
        handoff: queue.Queue[FinishedGame | BaseException | None] = queue.Queue()
        loop = asyncio.new_event_loop()
        main: asyncio.Task[None] | None = None

        async def collect() -> None:
            nonlocal main
            main = asyncio.current_task()
            try:
                async for game in self.play():
                    handoff.put(game)
            except asyncio.CancelledError:
                pass
            except BaseException as failure:
                handoff.put(failure)
            # Boards belong to this thread: a failure's traceback can hold one in a cycle, which
            # must be collected here rather than by a collection that happens to run elsewhere.
            gc.collect()
            handoff.put(None)

        thread = threading.Thread(target=loop.run_until_complete, args=(collect(),), name="tavlon.usi.match")
        thread.start()
        try:
            while (item := handoff.get()) is not None:
                if isinstance(item, BaseException):
                    raise item
                yield item
        finally:
            if thread.is_alive():
                loop.call_soon_threadsafe(lambda: main.cancel() if main is not None else None)
            thread.join()
            loop.close()

    async def _worker(self, finished: "asyncio.Queue[FinishedGame | BaseException | None]") -> None:
        engines: dict[int, AsyncEngine] = {}
        failure: Exception | None = None
        grace: float | None = None
        try:
            for game in self._schedule:
                if self._stopping or self.tally.decision is not None:
                    break
                for index in (game.black, game.white):
                    if index not in engines:
                        engines[index] = await self._open(index)
                played = await self._play(game, engines)
                # Told before the engines are ended, so that a game that ended stays one when the
                # match is abandoned meanwhile.
                finished.put_nowait(self._finish(game, played))
                if played.failed is not None:
                    failed = game.black if played.failed == Color.BLACK else game.white
                    # The next game starts the engine again.
                    await _quit_all({failed: engines.pop(failed)})
                    gc.collect()
                if self.config.restart == "always":
                    await _quit_all(engines)
        except asyncio.CancelledError:
            # Abandoned: the engines have a moment to quit, not their whole timeout.
            grace = min(ABANDON_GRACE_S, self.config.engine_timeout_s)
            raise
        except Exception as error:
            failure = error
        finally:
            try:
                await _quit_all(engines, grace)
            finally:
                # A failure is told once this worker's engines have ended, so that ending the
                # match for it leaves no engine running; the end is told even when the worker
                # was cancelled while they ended.
                if failure is not None:
                    finished.put_nowait(failure)
                finished.put_nowait(None)

    async def _open(self, index: int) -> AsyncEngine:
        spec = self.config.engines[index]
        try:
            engine = await open_engine(spec, self.config.engine_timeout_s)
        except (EngineError, ValueError) as failure:
            # A program that would not run is told by the system's error, which names it: the
            # layer's own words for it would say "cannot start" a second time.
            told = failure.__cause__ if isinstance(failure.__cause__, OSError) else failure
            raise MatchError(f"cannot start the engine {self.names[index]}: {told}") from None
        if spec.name is None and engine.name:
            self.tally.rename(index, engine.name)
        return engine

    async def _play(self, game: ScheduledGame, engines: dict[int, AsyncEngine]) -> PlayedGame:
        config = self.config
        specs = config.engines[game.black], config.engines[game.white]
        setup = GameSetup(game.number, game.opening, (self.names[game.black], self.names[game.white]),
                          (specs[0].control, specs[1].control), config.rules, config.timemargin_ms,
                          config.stall_timeout_s)
        return await play_game(setup, (engines[game.black], engines[game.white]))

    def _finish(self, game: ScheduledGame, played: PlayedGame) -> FinishedGame:
        names = (self.names[game.black], self.names[game.white])
        path = None
        if self.config.out_dir is not None:
            path = record_path(self.config.out_dir, game.number, names, self.config.record_format)
            try:
                write_record(played.record, path, self.config.record_format)
            except OutputError as failure:
                raise MatchError(str(failure)) from None
            except ValueError as failure:
                raise MatchError(f"cannot write {path}: {failure}") from None
        told = None
        if played.failed is not None:
            loser = names[0] if played.failed == Color.BLACK else names[1]
            told = f"game {game.number}: {loser} {played.ending.reason}: {played.failure}"
            self.failures.append(told)
        self.tally.add(game.pair, game.black, game.white, played.ending.result)
        ended = FinishedGame(game, names, played.ending, played.record, path, told)
        self.ended.append(ended)
        return ended


async def _quit_all(engines: dict[int, AsyncEngine], timeout: float | None = None) -> None:
    """Ends the engines, each as `quit` does within `timeout` (default: the engine's), killed when
    it has not exited by then; a cancellation meanwhile kills them at once: no engine is left
    running."""
    ending = list(engines.values())
    engines.clear()
    quitting = asyncio.gather(*(engine.quit(timeout) for engine in ending), return_exceptions=True)
    try:
        await asyncio.shield(quitting)
    except asyncio.CancelledError:
        # A quit that is cancelled kills its engine's group at once. The cancelled gather ends
        # holding the cancellation as its error: read as it ends, even after a further
        # cancellation has left this wait, it is not reported as never retrieved.
        quitting.cancel()
        quitting.add_done_callback(lambda ended: ended.exception())
        await asyncio.wait((quitting,))
        raise

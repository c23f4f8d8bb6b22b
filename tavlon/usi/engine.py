"""The blocking front end: the asyncio session run on a private event loop in a daemon thread,
each call a coroutine handed to it and waited for. The session's own deadlines bound every wait."""

from __future__ import annotations

import asyncio
import os
import weakref
from collections.abc import Iterator, Mapping
from types import TracebackType
from typing import Literal, overload

from _tavlon import Board

from tavlon._files.signals import ctrl_c_held
from tavlon.usi.info import Info
from tavlon.usi.limit import Limit
from tavlon.usi.loop_thread import LoopThread
from tavlon.usi.made import made_by
from tavlon.usi.options import Option, OptionValue, given_values
from tavlon.usi.process import Command, Launch
from tavlon.usi.position import Position
from tavlon.usi.results import MateAnswer, PlayResult
from tavlon.usi.session import AsyncAnalysis, AsyncEngine, GameOver

# A board belongs to the thread that made it, and a fault's traceback keeps the frames it passed
# through: each method here lets go of the caller's board once it has read its position, lest a
# cycle through the traceback be collected, and the board freed, on the loop's thread.


async def _opened(thread: LoopThread, launch: Launch, options: dict[str, OptionValue] | None,
                  timeout: float) -> AsyncEngine:
    """The engine opened on the loop, whose ending quits it from then on."""
    engine = await AsyncEngine._launched(launch, options, timeout)
    thread.quitting = engine.quit
    return engine


def _stop_lost(analysis: AsyncAnalysis) -> None:
    """Stops a search started for a caller interrupted before it had its handle."""
    analysis.stop()


@made_by("start one with Engine.open(...)")
class Engine:
    """A USI engine driven by blocking calls. Start one with `Engine.open(...)`; use it as a
    context manager, or call `quit` when done. The methods are those of `AsyncEngine`."""

    _engine: AsyncEngine
    _thread: LoopThread

    @classmethod
    def _of(cls, engine: AsyncEngine, thread: LoopThread) -> Engine:
        """The front end of `engine`, whose loop runs on `thread`."""
        self = object.__new__(cls)
        self._engine = engine
        self._thread = thread
        thread.refused = engine._terminated
        # An engine dropped without quit (or lost to an interrupt as it was handed over) is ended
        # all the same, by its thread: a finalizer may run on any thread, and must not wait. Not at
        # exit: there the program's end kills the engine, and a caller still waiting stays so.
        weakref.finalize(self, thread.abandon).atexit = False
        return self

    @classmethod
    def open(
        cls, command: Command, *, cwd: str | os.PathLike[str] | None = None,
        env: Mapping[str, str] | None = None, options: Mapping[str, OptionValue] | None = None,
        timeout: float = 10.0, label: str | None = None,
    ) -> Engine:
        """Starts the engine (`command` a path or an argv list), reads its name and options,
        applies `options` and waits until it is ready; every step within `timeout` seconds.
        `label` names the engine in errors and in the trace of its lines (default: its program)."""
        # The caller's objects are read here, on the caller's thread: what they raise is the caller's.
        launch = Launch.of(command, cwd=cwd, env=env, label=label)
        given = None if options is None else given_values(options)
        # Held off (but in the wait): a thread started and lost would run until the program ends.
        with ctrl_c_held():
            thread = LoopThread()
            try:
                engine = thread.run(_opened, thread, launch, given, timeout)
            except BaseException:
                thread.end(None, 0)
                raise
            # A Ctrl-C from here on is raised as the block ends, and the engine lost with this
            # frame is ended by its finalizer.
            return cls._of(engine, thread)

    @property
    def name(self) -> str | None:
        """The engine's `id name`."""
        return self._engine.name

    @property
    def author(self) -> str | None:
        """The engine's `id author`."""
        return self._engine.author

    @property
    def options(self) -> Mapping[str, Option]:
        """The engine's options by name, as it declared them."""
        return self._engine.options

    def configure(self, options: Mapping[str, OptionValue]) -> None:
        """Sets options, each checked against the engine's declaration before any is sent:
        ValueError naming an option the engine does not have or a value it does not allow."""
        self._thread.run(self._engine.configure, given_values(options))

    def new_game(self) -> None:
        """Tells the engine a new game begins (`usinewgame`)."""
        self._thread.run(self._engine.new_game)

    def ready(self) -> None:
        """Sends `isready` and waits for `readyok`; see `AsyncEngine.ready`."""
        self._thread.run(self._engine.ready)

    def game_over(self, result: GameOver) -> None:
        """Tells the engine how the game ended for it (`gameover`); see `AsyncEngine.game_over`."""
        self._thread.run(self._engine.game_over, result)

    def play(self, board: Board, limit: Limit, *, ponder: bool = False,
             timeout: float | None = None) -> PlayResult:
        """The engine's move on `board` (left unchanged); see `AsyncEngine.play`."""
        position = Position.of(board)
        del board
        return self._thread.run(self._engine._play_position, position, limit, ponder=ponder, timeout=timeout)

    @overload
    def analyse(  # type: ignore[overload-overlap]
        self, board: Board, limit: Limit, *, multipv: Literal[1] = 1, timeout: float | None = None,
    ) -> Info: ...
    @overload
    def analyse(self, board: Board, limit: Limit, *, multipv: int, timeout: float | None = None) -> list[Info]: ...
    def analyse(self, board: Board, limit: Limit, *, multipv: int = 1,
                timeout: float | None = None) -> Info | list[Info]:
        """The engine's analysis of `board`; see `AsyncEngine.analyse`."""
        position = Position.of(board)
        del board
        return self._thread.run(self._engine._analyse_position, position, limit, multipv=multipv, timeout=timeout)

    def analysis(self, board: Board, limit: Limit | None = None, *, multipv: int = 1) -> Analysis:
        """Starts a search on `board` and returns its handle at once; see `Analysis`."""
        position = Position.of(board)
        del board
        handle = self._thread.run_losing(_stop_lost, self._engine._analysis_position, position, limit, multipv=multipv)
        return Analysis._of(handle, self._thread)

    def mate(self, board: Board, *, time_ms: int, timeout: float | None = None) -> MateAnswer:
        """A mate search on `board`; see `AsyncEngine.mate`."""
        position = Position.of(board)
        del board
        return self._thread.run(self._engine._mate_position, position, time_ms=time_ms, timeout=timeout)

    def quit(self, timeout: float | None = None) -> None:
        """Ends any search, sends `quit`, waits up to `timeout` (default: the engine's) in all,
        then kills it; the loop's thread ends too. Any number of threads may quit at once, each
        waiting for the one ending within its own `timeout`; an engine already ended is left as
        it is. Ctrl-C meanwhile kills the engine at once."""
        bound = self._engine._timeout if timeout is None else timeout
        self._thread.end(lambda: self._engine.quit(timeout), bound)

    def __enter__(self) -> Engine:
        """The engine itself; leaving the block quits it."""
        return self

    def __exit__(self, kind: type[BaseException] | None, value: BaseException | None,
                 traceback: TracebackType | None) -> None:
        """Quits the engine."""
        self.quit()


@made_by("Engine.analysis(...) starts one")
class Analysis:
    """A running search, for blocking code: iterate over it for its infos as they come,
    `stop()` it, `wait()` for its `PlayResult`; `info` is the latest line with a score and
    `multipv` the line of each PV so far. As a context manager it stops the search and waits
    for it on leaving. `Engine.analysis` starts one."""

    _analysis: AsyncAnalysis
    _thread: LoopThread

    @classmethod
    def _of(cls, analysis: AsyncAnalysis, thread: LoopThread) -> Analysis:
        """The blocking handle of `analysis`, whose loop runs on `thread`."""
        self = object.__new__(cls)
        self._analysis = analysis
        self._thread = thread
        return self

    @property
    def info(self) -> Info:
        """The latest line with a score; see `AsyncAnalysis.info`."""
        return self._thread.read(lambda: self._analysis.info)

    @property
    def multipv(self) -> list[Info]:
        """One line per PV so far, in PV order; see `AsyncAnalysis.multipv`."""
        return self._thread.read(lambda: self._analysis.multipv)

    def stop(self) -> None:
        """Asks the engine to end the search now."""
        self._thread.call(self._analysis.stop)

    def wait(self) -> PlayResult:
        """Waits for the search's move (by the limit's time, or after `stop`)."""
        return self._thread.run(self._analysis.wait)

    def __iter__(self) -> Iterator[Info]:
        """The search's infos as they come, until it answers."""
        while (info := self._thread.run(self._analysis.next)) is not None:
            yield info

    def __enter__(self) -> Analysis:
        """The analysis itself; leaving the block stops it and waits for its answer."""
        return self

    def __exit__(self, kind: type[BaseException] | None, value: BaseException | None,
                 traceback: TracebackType | None) -> None:
        """Stops the search and waits for its answer; a fault then is raised only when the block
        itself raised none."""
        self.stop()
        try:
            self.wait()
        except Exception:
            if kind is None:
                raise

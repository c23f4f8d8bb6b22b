"""The blocking front end: the asyncio session run on a private event loop in a daemon thread,
each call a coroutine handed to it and waited for. The session's own deadlines bound every wait."""

from __future__ import annotations

import asyncio
import os
import threading
from collections.abc import Callable, Coroutine, Iterator, Mapping
from types import TracebackType
from typing import Any, Literal, TypeVar, overload

from _tavlon import Board

from tavlon.usi.errors import EngineTerminated
from tavlon.usi.info import Info
from tavlon.usi.limit import Limit
from tavlon.usi.options import Option, OptionValue
from tavlon.usi.position import Position
from tavlon.usi.results import MateAnswer, PlayResult
from tavlon.usi.session import AsyncAnalysis, AsyncEngine, Command, GameOver

T = TypeVar("T")

# A board belongs to the thread that made it, and a fault's traceback keeps the frames it passed
# through: each method here lets go of the caller's board once it has read its position, lest a
# cycle through the traceback be collected, and the board freed, on the loop's thread.

# The loop's thread has nothing left to do once its loop stops; this bounds the join all the same.
_JOIN_S = 5.0


async def _others_ended() -> None:
    """Waits, within the join's bound, for the loop's other tasks to end."""
    others = asyncio.all_tasks() - {asyncio.current_task()}
    if others:
        await asyncio.wait(others, timeout=_JOIN_S)


class _LoopThread:
    """An event loop running in a daemon thread of its own."""

    def __init__(self) -> None:
        self.loop = asyncio.new_event_loop()
        self._thread = threading.Thread(target=self.loop.run_forever, name="tavlon.usi", daemon=True)
        self._thread.start()

    def run(self, coroutine: Coroutine[Any, Any, T]) -> T:
        if self.loop.is_closed():
            coroutine.close()
            raise EngineTerminated("the engine has ended", None, ())
        future = asyncio.run_coroutine_threadsafe(coroutine, self.loop)
        try:
            return future.result()
        except BaseException:
            # An interrupted caller (Ctrl-C) is not kept waiting: the coroutine, cancelled on the
            # loop's thread, stops what it started there, and the next call waits for that.
            future.cancel()
            raise

    def call(self, function: Callable[[], object]) -> None:
        self.loop.call_soon_threadsafe(function)

    def read(self, function: Callable[[], T]) -> T:
        """What `function` returns, called on the loop's thread while the loop runs (it reads
        what the loop writes), else here."""
        if self.loop.is_closed() or not self._thread.is_alive():
            return function()

        async def call() -> T:
            return function()

        return self.run(call())

    def stop(self) -> None:
        if self._thread.is_alive():
            # What a call interrupted just before left to finish (an engine killed when Ctrl-C
            # stopped open or quit) ends before the loop does.
            self.run(_others_ended())
            self.loop.call_soon_threadsafe(self.loop.stop)
            self._thread.join(_JOIN_S)
        if not self._thread.is_alive():
            self.loop.close()


class Engine:
    """A USI engine driven by blocking calls. Start one with `Engine.open(...)`; use it as a
    context manager, or call `quit` when done. The methods are those of `AsyncEngine`."""

    def __init__(self, engine: AsyncEngine, thread: _LoopThread) -> None:
        self._engine = engine
        self._thread = thread

    @classmethod
    def open(
        cls, command: Command, *, cwd: str | os.PathLike[str] | None = None,
        env: Mapping[str, str] | None = None, options: Mapping[str, OptionValue] | None = None,
        timeout: float = 10.0, label: str | None = None,
    ) -> Engine:
        """Starts the engine (`command` a path or an argv list), reads its name and options,
        applies `options` and waits until it is ready; every step within `timeout` seconds.
        `label` names the engine in errors and in the trace of its lines (default: its program)."""
        thread = _LoopThread()
        try:
            engine = thread.run(AsyncEngine.open(command, cwd=cwd, env=env, options=options, timeout=timeout,
                                                 label=label))
        except BaseException:
            thread.stop()
            raise
        return cls(engine, thread)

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
        self._thread.run(self._engine.configure(options))

    def new_game(self) -> None:
        """Tells the engine a new game begins (`usinewgame`)."""
        self._thread.run(self._engine.new_game())

    def ready(self) -> None:
        """Sends `isready` and waits for `readyok`; see `AsyncEngine.ready`."""
        self._thread.run(self._engine.ready())

    def game_over(self, result: GameOver) -> None:
        """Tells the engine how the game ended for it (`gameover`); see `AsyncEngine.game_over`."""
        self._thread.run(self._engine.game_over(result))

    def play(self, board: Board, limit: Limit, *, ponder: bool = False,
             timeout: float | None = None) -> PlayResult:
        """The engine's move on `board` (left unchanged); see `AsyncEngine.play`."""
        position = Position.of(board)
        del board
        return self._thread.run(self._engine.play_position(position, limit, ponder=ponder, timeout=timeout))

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
        return self._thread.run(self._engine.analyse_position(position, limit, multipv=multipv, timeout=timeout))

    def analysis(self, board: Board, limit: Limit | None = None, *, multipv: int = 1) -> Analysis:
        """Starts a search on `board` and returns its handle at once; see `Analysis`."""
        position = Position.of(board)
        del board
        handle = self._thread.run(self._engine.analysis_position(position, limit, multipv=multipv))
        return Analysis(handle, self._thread)

    def mate(self, board: Board, *, time_ms: int, timeout: float | None = None) -> MateAnswer:
        """A mate search on `board`; see `AsyncEngine.mate`."""
        position = Position.of(board)
        del board
        return self._thread.run(self._engine.mate_position(position, time_ms=time_ms, timeout=timeout))

    def quit(self, timeout: float | None = None) -> None:
        """Ends any search, sends `quit`, waits up to `timeout` (default: the engine's) in all,
        then kills it; the loop's thread ends too."""
        try:
            if not self._thread.loop.is_closed():
                self._thread.run(self._engine.quit(timeout))
        finally:
            self._thread.stop()

    def __enter__(self) -> Engine:
        """The engine itself; leaving the block quits it."""
        return self

    def __exit__(self, kind: type[BaseException] | None, value: BaseException | None,
                 traceback: TracebackType | None) -> None:
        """Quits the engine."""
        self.quit()


class Analysis:
    """A running search, for blocking code: iterate over it for its infos as they come,
    `stop()` it, `wait()` for its `PlayResult`; `info` is the latest line with a score and
    `multipv` the line of each PV so far. As a context manager it stops the search and waits
    for it on leaving."""

    def __init__(self, analysis: AsyncAnalysis, thread: _LoopThread) -> None:
        self._analysis = analysis
        self._thread = thread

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
        return self._thread.run(self._analysis.wait())

    def __iter__(self) -> Iterator[Info]:
        """The search's infos as they come, until it answers."""
        while (info := self._thread.run(self._analysis.next())) is not None:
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

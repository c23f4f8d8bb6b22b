"""The session with an engine, asyncio's way: what to send and when, and what the answers mean.

One search runs at a time. A search the caller left running (pondering, an analysis) is ended
by the next command: a ponder search by `ponderhit` when the opponent played the expected move,
else by `stop` with its answer dropped. A search whose caller stopped waiting (a cancelled task,
an interrupted blocking call) is stopped at once and its answer read in a task of the engine's,
which every later command waits for.
"""

from __future__ import annotations

import asyncio
import os
from collections.abc import Mapping
from types import TracebackType
from typing import Literal, overload

from _tavlon import Board, Move

from tavlon.usi.errors import EngineError, EngineTerminated, EngineTimeout, detached
from tavlon.usi.info import Info
from tavlon.usi.limit import SEARCH_MARGIN_S, Limit
from tavlon.usi.made import made_by
from tavlon.usi.options import Option, OptionValue, given_values, setoption_commands
from tavlon.usi.position import Position, Replay
from tavlon.usi.process import Command, EngineProcess, Launch, logger
from tavlon.usi.protocol import parse_id, parse_option, split_command
from tavlon.usi.results import MateAnswer, PlayResult
from tavlon.usi.search import Answer, Search

# How a game ended for the engine told of it.
GameOver = Literal["win"] | Literal["lose"] | Literal["draw"]
# A mate search still running this long after its time is stopped.
_MATE_GRACE_S = 0.5
# The option that sets how many PVs a search reports, its name folded.
_MULTIPV = "multipv"


def _multipv_count(value: OptionValue) -> int | None:
    """A MultiPV value as a count of at least 1 (an option of unknown type is set with text), else
    None. Text is an engine's or a caller's: only ASCII digits count ("²" is a digit to
    str.isdigit and no number to int)."""
    if isinstance(value, str):
        text = value.strip()
        value = int(text) if text.isascii() and text.isdigit() and len(text) <= 9 else None
    if not isinstance(value, int) or isinstance(value, bool):
        return None
    return value if value >= 1 else None


class _Turns(asyncio.Lock):
    """The engine's turns, taken only in the process that started it: a forked child would wait
    for ever for a turn its parent holds."""

    def __init__(self, process: EngineProcess) -> None:
        super().__init__()
        self._process = process

    async def acquire(self) -> Literal[True]:
        self._process.check_owned()
        return await super().acquire()


@made_by("start one with await AsyncEngine.open(...)")
class AsyncEngine:
    """A USI engine driven from asyncio. Start one with `await AsyncEngine.open(...)`; use it as
    an async context manager, or call `quit` when done."""

    name: str | None
    """The engine's `id name`."""
    author: str | None
    """The engine's `id author`."""
    options: dict[str, Option]
    """The engine's options by name, as it declared them."""

    def _setup(self, process: EngineProcess, timeout: float) -> None:
        """The session's state before the handshake, on `process`."""
        self._process = process
        self._timeout = timeout
        self.name = None
        self.author = None
        self.options = {}
        self._ready = False
        # The isready lines sent whose readyok has not been read.
        self._readyok_owed = 0
        self._game_started = False
        # The MultiPV a search by `play` or `mate` runs with (the declared default, or as
        # configured), and the one the engine has now: an analysis sets its own for its search.
        self._multipv = 1
        self._multipv_engine = 1
        self._faults_warned: set[str] = set()
        # The search whose answer has not been taken, if any, and for a ponder search the
        # position it is on; a stopped search whose answer is being read and dropped.
        self._running: Search | None = None
        self._pondering: Position | None = None
        self._settling: asyncio.Task[None] | None = None
        self._ended = False
        # What ended the engine, for the error of every later call.
        self._fault: EngineError | None = None
        # Tasks or threads sharing an engine must not interleave their commands' lines; `quit`
        # takes no turn, so that it can end a search another caller waits for.
        self._lock = _Turns(process)

    @classmethod
    async def open(
        cls, command: Command, *, cwd: str | os.PathLike[str] | None = None,
        env: Mapping[str, str] | None = None, options: Mapping[str, OptionValue] | None = None,
        timeout: float = 10.0, label: str | None = None,
    ) -> AsyncEngine:
        """Starts the engine (`command` a path or an argv list), reads its name and options,
        applies `options` and waits until it is ready; every step within `timeout` seconds.
        `label` names the engine in errors and in the trace of its lines (default: its program)."""
        return await cls._launched(Launch.of(command, cwd=cwd, env=env, label=label),
                                   None if options is None else given_values(options), timeout)

    @classmethod
    async def _launched(cls, launch: Launch, options: dict[str, OptionValue] | None,
                        timeout: float) -> AsyncEngine:
        """`open` on arguments already read: the engine started, past its handshake, `options` and
        `isready`; killed when a step fails."""
        engine = object.__new__(cls)
        engine._setup(await EngineProcess.start(launch), timeout)
        try:
            await engine._handshake()
            if options:
                await engine.configure(options)
            await engine._make_ready()
        except BaseException:
            await engine._process.kill()
            raise
        return engine

    async def _handshake(self) -> None:
        self._process.send("usi")
        deadline = self._deadline(self._timeout)
        while True:
            command, rest = split_command(await self._process.read_line(deadline))
            if command == "usiok":
                return
            if command == "id":
                field = parse_id(rest)
                if field is not None:
                    setattr(self, field[0], field[1])
            elif command == "option":
                self._declare(rest)

    def _declare(self, text: str) -> None:
        """Keeps the option an `option` line declares, warning once per name of what could not
        be read; a later declaration of a name replaces the earlier one."""
        option = parse_option(text)
        if option is None:
            logger.warning("%s: an option line without a name is ignored: %s", self._process.name, text)
            return
        folded = option.name.casefold()
        earlier = next((name for name in self.options if name.casefold() == folded), None)
        if earlier is not None:
            logger.warning("%s: option %r declared again, the later declaration kept: %s",
                           self._process.name, option.name, text)
            del self.options[earlier]
        self.options[option.name] = option
        fault = option.declaration_fault()
        if fault is not None and folded not in self._faults_warned:
            self._faults_warned.add(folded)
            logger.warning("%s: option %r %s", self._process.name, option.name, fault)
        if folded == _MULTIPV:
            self._multipv = self._multipv_engine = _multipv_count(option.default) or 1

    async def _make_ready(self) -> None:
        if self._ready:
            return
        self._process.send("isready")
        self._readyok_owed += 1
        deadline = self._deadline(self._timeout)
        # Lines before readyok (an engine's info strings while it loads) are in the trace alone.
        # A wait cancelled before its readyok leaves it owed: that one is read first, not taken
        # for the answer to this isready.
        while self._readyok_owed:
            if split_command(await self._process.read_line(deadline))[0] == "readyok":
                self._readyok_owed -= 1
        self._ready = True

    def _deadline(self, seconds: float | None) -> float | None:
        return None if seconds is None else asyncio.get_running_loop().time() + seconds

    def _check_open(self) -> None:
        if self._ended:
            raise self._terminated()

    def _terminated(self) -> EngineTerminated:
        """The error of a call to the ended engine, caused by what ended it."""
        error = EngineTerminated(f"the engine {self._process.name!r} has ended", self._process.returncode,
                                 self._process.stderr_lines())
        # A copy: the kept fault is never handed out, lest a caller's frames join it.
        error.__cause__ = None if self._fault is None else detached(self._fault)
        return error

    async def _idle(self) -> None:
        """Ends the search left running, if any, and checks that the engine is still open. The
        fault that ends the engine while this call stops a search (a ponder search, an analysis)
        is raised, a copy of it, which the caller's frames may join as the kept one must not; one
        in stopping a search a cancelled call left is an ended engine."""
        self._check_open()
        stopping = self._running is not None
        await self._settle()
        if stopping and self._fault is not None:
            raise detached(self._fault)
        self._check_open()

    async def configure(self, options: Mapping[str, OptionValue]) -> None:
        """Sets options, each checked against the engine's declaration before any is sent:
        ValueError naming an option the engine does not have or a value it does not allow."""
        options = given_values(options)
        async with self._lock:
            commands = setoption_commands(self.options, options)
            await self._idle()
            for command in commands:
                self._process.send(command)
            self._ready = False
            for name, value in options.items():
                count = _multipv_count(value) if name.casefold() == _MULTIPV else None
                if count is not None:
                    self._multipv = self._multipv_engine = count

    async def new_game(self) -> None:
        """Tells the engine a new game begins (`usinewgame`)."""
        async with self._lock:
            await self._idle()
            await self._make_ready()
            self._process.send("usinewgame")
            self._game_started = True

    async def ready(self) -> None:
        """Sends `isready` and waits for `readyok` within the engine's timeout (EngineTimeout,
        the engine killed, past it), as a GUI does before every game: engines clear their hash
        and load what a game needs there. A search left running is ended first."""
        async with self._lock:
            await self._idle()
            self._ready = False
            try:
                await self._make_ready()
            except EngineError as error:
                self._end(error)
                raise

    async def game_over(self, result: GameOver) -> None:
        """Tells the engine the game has ended, and how for its side (`gameover win`, `lose` or
        `draw`), once a search left running has ended. The next search begins a new game, with
        `isready` and `usinewgame` first."""
        if result not in ("win", "lose", "draw"):
            raise ValueError(f"result must be 'win', 'lose' or 'draw', not {result!r}")
        async with self._lock:
            await self._idle()
            self._process.send(f"gameover {result}")
            self._game_started = False
            self._ready = False

    async def play(self, board: Board, limit: Limit, *, ponder: bool = False,
                   timeout: float | None = None) -> PlayResult:
        """The engine's move on `board` (left unchanged). With `ponder` the engine goes on
        thinking on its expected reply until the next command. `timeout` bounds the wait for a
        search without a clock limit (None: no bound)."""
        return await self._play_position(Position.of(board), limit, ponder=ponder, timeout=timeout)

    async def _play_position(self, position: Position, limit: Limit, *, ponder: bool = False,
                             timeout: float | None = None) -> PlayResult:
        """`play` on a position given as text."""
        async with self._lock:
            self._check_open()
            if self._running is not None and self._pondering == position:
                self._pondering = None
                self._process.send("ponderhit")
                search = self._running
            else:
                await self._idle()
                search = await self._start(position, limit.go_arguments(), mate=False)
            answer = await self._owned_answer(search, self._search_deadline(search, limit, timeout))
            result = self._play_result(search, answer)
            if ponder and result.move is not None and result.ponder is not None:
                after = position.then(result.move, result.ponder)
                await self._start(after, f"ponder {limit.go_arguments()}".strip(), mate=False)
                self._pondering = after
            return result

    # The narrower signature first, as for any literal-selected return type.
    @overload
    async def analyse(  # type: ignore[overload-overlap]
        self, board: Board, limit: Limit, *, multipv: Literal[1] = 1, timeout: float | None = None,
    ) -> Info: ...
    @overload
    async def analyse(self, board: Board, limit: Limit, *, multipv: int,
                      timeout: float | None = None) -> list[Info]: ...
    async def analyse(self, board: Board, limit: Limit, *, multipv: int = 1,
                      timeout: float | None = None) -> Info | list[Info]:
        """The engine's analysis of `board`: the final `Info` of the search, or with `multipv`
        above 1 a list of one `Info` per PV the engine printed, in PV order (see
        `AsyncAnalysis.multipv` for which line of each PV). The engine's MultiPV is set for the
        search and set back afterwards, so that a later `play` searches one line."""
        return await self._analyse_position(Position.of(board), limit, multipv=multipv, timeout=timeout)

    async def _analyse_position(self, position: Position, limit: Limit, *, multipv: int = 1,
                                timeout: float | None = None) -> Info | list[Info]:
        """`analyse` on a position given as text."""
        async with self._lock:
            search = await self._begin(position, limit, multipv)
            answer = await self._owned_answer(search, self._search_deadline(search, limit, timeout))
            self._play_result(search, answer)
            self._set_multipv(self._multipv)
            lines = search.lines()
            if multipv == 1:
                return lines[0] if lines else Info()
            return lines

    async def analysis(self, board: Board, limit: Limit | None = None, *,
                       multipv: int = 1) -> AsyncAnalysis:
        """Starts a search on `board` and returns its handle at once: iterate over its infos with
        `async for`, `stop()` it, `await wait()` for the move. No limit means `go infinite`. The
        engine's MultiPV stays `multipv` until the next search, which sets it back."""
        return await self._analysis_position(Position.of(board), limit, multipv=multipv)

    async def _analysis_position(self, position: Position, limit: Limit | None = None, *,
                                 multipv: int = 1) -> AsyncAnalysis:
        """`analysis` on a position given as text."""
        async with self._lock:
            limit = limit or Limit(infinite=True)
            search = await self._begin(position, limit, multipv)
            return AsyncAnalysis._of(self, search, self._search_deadline(search, limit, None))

    async def mate(self, board: Board, *, time_ms: int, timeout: float | None = None) -> MateAnswer:
        """A mate search (`go mate`) on `board` for `time_ms` milliseconds; the engine may answer
        with `checkmate` or with a `bestmove` and a mate score."""
        return await self._mate_position(Position.of(board), time_ms=time_ms, timeout=timeout)

    async def _mate_position(self, position: Position, *, time_ms: int,
                             timeout: float | None = None) -> MateAnswer:
        """`mate` on a position given as text."""
        async with self._lock:
            await self._idle()
            search = await self._start(position, f"mate {time_ms}", mate=True)
            # Engines that take `go mate` for an unbounded search answer only once stopped.
            stop_at = self._deadline(time_ms / 1000 + _MATE_GRACE_S)
            answer = await self._owned_answer(search, self._deadline(timeout), stop_at=stop_at)
            if answer.mate_status is not None:
                if answer.mate_status != "mate":
                    return MateAnswer(answer.mate_status)
                if answer.error is not None:
                    raise EngineError(f"the engine's mate line has an illegal move: {answer.error!r}")
                return MateAnswer("mate", answer.moves)
            result = self._play_result(search, answer)
            info = result.info
            if result.move is None or info is None or info.score is None or info.score.mate_sign != 1:
                return MateAnswer("nomate")
            moves = info.pv if info.pv[:1] == (result.move,) else (result.move,)
            return MateAnswer("mate", moves)

    async def quit(self, timeout: float | None = None) -> None:
        """Ends any search, sends `quit` and waits for the engine to exit, then kills what is left
        of its group; `timeout` (default: the engine's) bounds the whole wait. In a process other
        than the one that started the engine (a forked child) it returns at once."""
        if (self._ended and self._settling is None) or not self._process.owned():
            return
        self._ended = True
        deadline = self._deadline(self._timeout if timeout is None else max(timeout, 0))
        assert deadline is not None
        try:
            await self._settle(deadline)
            await self._process.end(max(deadline - asyncio.get_running_loop().time(), 0))
        except BaseException:
            # Interrupted (a cancel, Ctrl-C in a blocking quit): the engine is ended all the same.
            await self._process.kill()
            raise
        settling = self._settling
        if settling is not None:
            # The kill closed the engine's output, which ends the settling's read at once.
            await asyncio.wait((settling,), timeout=self._timeout)

    async def __aenter__(self) -> AsyncEngine:
        """The engine itself; leaving the block quits it."""
        return self

    async def __aexit__(self, kind: type[BaseException] | None, value: BaseException | None,
                        traceback: TracebackType | None) -> None:
        """Quits the engine."""
        await self.quit()

    async def _begin(self, position: Position, limit: Limit, multipv: int) -> Search:
        await self._idle()
        return await self._start(position, limit.go_arguments(), mate=False, multipv=multipv)

    async def _start(self, position: Position, arguments: str, *, mate: bool, multipv: int | None = None) -> Search:
        """Sends the search; `multipv` None runs it with the MultiPV of `play`."""
        self._set_multipv(self._multipv if multipv is None else multipv)
        await self._make_ready()
        if not self._game_started:
            self._process.send("usinewgame")
            self._game_started = True
        replay = Replay(position)
        self._process.send(position.command())
        self._process.send(f"go {arguments}".rstrip())
        search = Search(self._process, replay, mate=mate, multipv=self._multipv_engine)
        self._running = search
        return search

    def _set_multipv(self, count: int) -> None:
        """Sets the engine's MultiPV to `count` unless it has it (ValueError when the engine
        declares no MultiPV or does not allow `count`)."""
        if count == self._multipv_engine:
            return
        for command in setoption_commands(self.options, {"MultiPV": count}):
            self._process.send(command)
        self._multipv_engine = count
        self._ready = False

    def _search_deadline(self, search: Search, limit: Limit, timeout: float | None) -> float | None:
        if timeout is not None:
            return self._deadline(timeout)
        budget = limit.time_budget_s(search.replay.turn)
        return None if budget is None else self._deadline(budget + SEARCH_MARGIN_S)

    async def _answer(self, search: Search, deadline: float | None, *,
                      stop_at: float | None = None) -> Answer:
        """The search's answer by `deadline`; past it the engine is killed (EngineTimeout).
        With `stop_at`, a search still running then is stopped, and its answer awaited for the
        engine's timeout at most. A wait cancelled leaves the search running, still the engine's."""
        self._process.check_owned()
        if stop_at is not None and (deadline is None or stop_at < deadline):
            await asyncio.wait((search.answer,), timeout=max(stop_at - asyncio.get_running_loop().time(), 0))
            if not search.answer.done():
                search.stop()
                stopped_deadline = self._deadline(self._timeout)
                assert stopped_deadline is not None
                deadline = stopped_deadline if deadline is None else min(deadline, stopped_deadline)
        try:
            async with asyncio.timeout_at(deadline):
                answer = await asyncio.shield(search.answer)
        except TimeoutError:
            raise await self._time_out(search) from None
        except EngineError as error:
            self._end(error)
            # The reader's task keeps its error: the caller is given a copy, whose traceback
            # holds the caller's frames without a cycle through the task.
            raise detached(error) from None
        finally:
            if self._running is search and search.answer.done():
                self._running = None
        return answer

    async def _owned_answer(self, search: Search, deadline: float | None, *,
                            stop_at: float | None = None) -> Answer:
        """`_answer` for a call whose result is the answer: a wait that does not end with it
        (cancelled, interrupted) stops the search, whose answer nobody will take."""
        try:
            return await self._answer(search, deadline, stop_at=stop_at)
        except BaseException:
            self._begin_settling()
            raise

    async def _time_out(self, search: Search) -> EngineTimeout:
        # Ended at once: no command may begin while the kill runs.
        self._ended = True
        error = await self._process.time_out()
        self._end(error)
        # The kill closed the engine's output, which ends the search's reader; one that has not
        # ended within the engine's timeout all the same is cancelled rather than waited for.
        await asyncio.wait((search.answer,), timeout=self._timeout)
        search.answer.cancel()
        await asyncio.gather(search.answer, return_exceptions=True)
        return error

    def _end(self, fault: EngineError) -> None:
        """Ends the engine for `fault`: every later call raises EngineTerminated, caused by a
        copy of it that keeps none of the frames the fault passed through, the caller's among
        them (and so the caller's board)."""
        self._ended = True
        self._fault = self._fault or detached(fault)

    def _play_result(self, search: Search, answer: Answer) -> PlayResult:
        if answer.mate_status is not None or not answer.words:
            raise EngineError("the engine answered the search without a move")
        info = search.played_line()
        word = answer.words[0]
        if word == "resign":
            return PlayResult(None, resigned=True, info=info)
        if word == "win":
            return PlayResult(None, declared_win=True, info=info)
        if not answer.moves:
            raise EngineError(f"the engine played an illegal or unreadable move: {word!r}")
        move: Move = answer.moves[0]
        ponder = answer.moves[1] if len(answer.moves) > 1 else None
        return PlayResult(move, ponder, info=info)

    async def _settle(self, deadline: float | None = None) -> None:
        """Ends the search left running, if any, dropping its answer, and waits for that until
        `deadline` (None: as long as the settling takes, itself bounded by the engine's timeout).
        A wait cancelled leaves the settling to the engine, for the next command to wait for."""
        self._begin_settling()
        settling = self._settling
        if settling is None:
            return
        timeout = None if deadline is None else max(deadline - asyncio.get_running_loop().time(), 0)
        await asyncio.wait((settling,), timeout=timeout)

    def _begin_settling(self) -> None:
        """Stops the search left running, if any, and starts the task that reads its answer."""
        search, self._running, self._pondering = self._running, None, None
        if search is None:
            return
        assert self._settling is None, "a search ran while another was settling"
        search.stop()
        self._settling = asyncio.get_running_loop().create_task(self._drain(search))

    async def _drain(self, search: Search) -> None:
        """Reads a stopped search's answer, dropped, within the engine's timeout (past it the
        engine is killed and ended), then sets the MultiPV of `play` back."""
        try:
            await self._answer(search, self._deadline(self._timeout))
            if not self._ended:
                self._set_multipv(self._multipv)
        except EngineError:
            pass  # the engine has ended; the next call says so
        finally:
            self._settling = None


@made_by("await AsyncEngine.analysis(...) starts one")
class AsyncAnalysis:
    """A running search: `async for info in analysis` gives its infos as they come, `stop()`
    ends it, `await wait()` gives its `PlayResult`; `info` is the latest line with a score and
    `multipv` the line of each PV so far. `AsyncEngine.analysis` starts one."""

    _engine: AsyncEngine
    _search: Search
    _deadline: float | None
    _result: PlayResult | None

    @classmethod
    def _of(cls, engine: AsyncEngine, search: Search, deadline: float | None) -> AsyncAnalysis:
        """The handle of `search`, started by `engine`, to be answered by `deadline`."""
        self = object.__new__(cls)
        self._engine = engine
        self._search = search
        self._deadline = deadline
        self._result = None
        return self

    @property
    def info(self) -> Info:
        """The latest line with a score, as the engine printed it (one PV's line), or an empty
        `Info` before the first."""
        return self._search.latest or Info()

    @property
    def multipv(self) -> list[Info]:
        """One line per PV the engine printed so far, in PV order. Of each PV, its latest exact
        line when that begins with the move of the PV's latest line, else that latest line (a
        `lowerbound` or `upperbound` one). Once the engine has answered with a move, PV 1 begins
        with that move where any kept line does (PV 1's latest exact line, else another PV's line,
        moved to the front); a line moved from its place has its new place as `multipv`."""
        return self._search.lines()

    def stop(self) -> None:
        """Asks the engine to end the search now."""
        self._search.stop()

    async def wait(self) -> PlayResult:
        """Waits for the search's move (by the limit's time, or after `stop`). A wait cancelled
        leaves the search running, its infos still coming, until `stop()` or the engine's next
        command."""
        if self._result is None:
            answer = await self._engine._answer(self._search, self._wait_deadline())
            self._result = self._engine._play_result(self._search, answer)
        return self._result

    async def next(self) -> Info | None:
        """The next info, or None when the search has answered."""
        self._engine._process.check_owned()
        try:
            async with asyncio.timeout_at(self._wait_deadline()):
                return await self._search.next_info()
        except TimeoutError:
            raise await self._engine._time_out(self._search) from None

    def _wait_deadline(self) -> float | None:
        if self._search.stopped:
            return asyncio.get_running_loop().time() + self._engine._timeout
        return self._deadline

    def __aiter__(self) -> AsyncAnalysis:
        """The analysis itself: its infos as they come."""
        return self

    async def __anext__(self) -> Info:
        """The next info; the iteration ends when the search has answered."""
        info = await self.next()
        if info is None:
            raise StopAsyncIteration
        return info

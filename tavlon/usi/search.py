"""One running search: the task that reads the engine's lines until its answer, and what the
lines said so far (the latest scored line, the line of each PV, the infos not yet taken)."""

from __future__ import annotations

import asyncio
import collections
import dataclasses
from dataclasses import dataclass

from _tavlon import Move

from tavlon.usi.errors import EngineError, detached
from tavlon.usi.info import Info
from tavlon.usi.position import Replay
from tavlon.usi.process import EngineProcess
from tavlon.usi.protocol import parse_bestmove, parse_checkmate, parse_info, split_command
from tavlon.usi.results import MateStatus

# Infos an analysis keeps for a reader who does not take them; older ones are dropped.
_UNREAD_INFOS = 4096


@dataclass(frozen=True, slots=True)
class Answer:
    """How a search ended: by a `bestmove` line (`mate_status` None) or a `checkmate` line and
    its status; the `words` of its moves (a bestmove's move and ponder words, or a mate's line),
    the leading `moves` of them checked legal in turn on the position, and the first word that
    was not (`error`)."""

    mate_status: MateStatus | None
    words: tuple[str, ...]
    moves: tuple[Move, ...]
    error: str | None


def _starts_with(line: Info, move: Move) -> bool:
    return line.pv[:1] == (move,)


class PvLines:
    """The lines of a search's PVs 1 to `count`: of each, the latest scored line (bound lines
    included) and the latest exact one. Lines numbered past `count` are not kept, so that an
    engine's numbering cannot grow the table; a line without `multipv` is PV 1's."""

    def __init__(self, count: int) -> None:
        self._count = count
        self._latest: dict[int, Info] = {}
        self._exact: dict[int, Info] = {}

    def add(self, line: Info) -> None:
        """Takes one scored line."""
        index = line.multipv or 1
        if not 1 <= index <= self._count:
            return
        self._latest[index] = line
        if line.score is not None and line.score.bound == "exact":
            self._exact[index] = line

    def ranked(self, bestmove: Move | None) -> list[Info]:
        """One line per PV printed, in PV order. Each PV's line is its latest exact line when that
        begins with the move of the PV's latest line (the move the engine ranks there now), else
        its latest line, a bound line. With the engine's `bestmove`, PV 1 begins with it where
        any kept line does: PV 1's own latest exact line, else another PV's line, which is moved
        to the front, the lines between moving down one. A line whose place is not its number
        gets its place as `multipv`."""
        indices = sorted(self._latest)
        lines = [self._line(index) for index in indices]
        if bestmove is not None and lines and not _starts_with(lines[0], bestmove):
            exact = self._exact.get(indices[0])
            if exact is not None and _starts_with(exact, bestmove):
                lines[0] = exact
            else:
                found = next((at for at, line in enumerate(lines) if _starts_with(line, bestmove)), None)
                if found is not None:
                    lines.insert(0, lines.pop(found))
        return [line if (line.multipv or 1) == place else dataclasses.replace(line, multipv=place)
                for place, line in enumerate(lines, 1)]

    def _line(self, index: int) -> Info:
        latest = self._latest[index]
        exact = self._exact.get(index)
        return exact if exact is not None and exact.pv[:1] == latest.pv[:1] else latest


class Search:
    """Reads a search's lines from `process` until its answer: a `bestmove` line, or for a mate
    search a `checkmate` line too. `answer` is the task that ends with its `Answer`. The lines
    of the PVs 1 to `multipv` are kept."""

    def __init__(self, process: EngineProcess, replay: Replay, *, mate: bool = False, multipv: int = 1) -> None:
        self.replay = replay
        self._lines = PvLines(multipv)
        self._latest: Info | None = None
        self._unread: collections.deque[Info] = collections.deque(maxlen=_UNREAD_INFOS)
        self._arrived = asyncio.Event()
        self._mate = mate
        self._process = process
        self.stopped = False
        self.answer: asyncio.Task[Answer] = asyncio.get_running_loop().create_task(self._read())
        self.answer.add_done_callback(self._finished)

    async def _read(self) -> Answer:
        read_line = self._process.read_line
        read_pv = self.replay.read_line
        try:
            while True:
                line = await read_line(None)
                command, rest = split_command(line)
                if command == "info":
                    self.add(parse_info(rest, read_pv))
                    continue
                status: MateStatus | None = None
                if command == "bestmove":
                    parsed = parse_bestmove(rest)
                    words = () if parsed is None else tuple(w for w in parsed if w is not None)
                elif command == "checkmate" and self._mate:
                    status, words = parse_checkmate(rest)
                else:
                    # Traced as read; nothing else to do with it.
                    continue
                moves, error = read_pv(words)
                return Answer(status, words, moves, error)
        finally:
            # The board belongs to this thread: it is freed here, whoever holds the search later.
            self.replay.close()

    def add(self, info: Info) -> None:
        """Takes one info line of the search."""
        if info.score is not None:
            self._latest = info
            self._lines.add(info)
        self._unread.append(info)
        self._arrived.set()

    @property
    def latest(self) -> Info | None:
        """The latest line with a score, as the engine printed it."""
        return self._latest

    def lines(self) -> list[Info]:
        """One line per PV, in PV order (`PvLines.ranked`), PV 1 by the engine's move once it
        has answered with one."""
        return self._lines.ranked(self._bestmove())

    def played_line(self) -> Info | None:
        """The line of the move the engine answered: PV 1's line when it begins with that move
        or has no PV at all, else None; PV 1's line when the answer is no move (resign, win)."""
        lines = self.lines()
        if not lines:
            return None
        first = lines[0]
        move = self._bestmove()
        if move is None or _starts_with(first, move) or (not first.pv and first.pv_error is None):
            return first
        return None

    def _bestmove(self) -> Move | None:
        if not self.answer.done() or self.answer.cancelled() or self.answer.exception() is not None:
            return None
        answer = self.answer.result()
        return answer.moves[0] if answer.mate_status is None and answer.moves else None

    def stop(self) -> None:
        """Asks the engine to end the search now."""
        if not self.stopped and not self.answer.done():
            self.stopped = True
            self._process.send("stop")

    async def next_info(self) -> Info | None:
        """The next info not yet taken, waiting for it; None once the search has answered."""
        while not self._unread:
            if self.answer.done():
                try:
                    self.answer.result()
                except EngineError as error:
                    # A copy: the task keeps its own, and the caller's traceback joins this one.
                    raise detached(error) from None
                return None
            self._arrived.clear()
            waiter = asyncio.ensure_future(self._arrived.wait())
            try:
                await asyncio.wait((waiter, self.answer), return_when=asyncio.FIRST_COMPLETED)
            finally:
                waiter.cancel()
        return self._unread.popleft()

    @staticmethod
    def _finished(task: asyncio.Task[Answer]) -> None:
        if not task.cancelled():
            task.exception()  # seen here, so an unawaited fault is not reported as lost

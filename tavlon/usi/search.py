"""One running search: the task that reads the engine's lines until its answer, and what the
lines said so far (the merged info, the best exact info of each PV, the infos not yet taken)."""

from __future__ import annotations

import asyncio
import collections
import logging

from dataclasses import dataclass

from _tavlon import Move

from tavlon.usi.info import Info, merge_infos
from tavlon.usi.position import Replay
from tavlon.usi.process import EngineProcess
from tavlon.usi.protocol import parse_bestmove, parse_checkmate, parse_info, split_command
from tavlon.usi.results import MateStatus

logger = logging.getLogger("tavlon.usi")

# Infos an analysis keeps for a reader who does not take them; older ones are dropped.
_UNREAD_INFOS = 4096
_UNMERGED_LINES = 256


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


class Search:
    """Reads a search's lines from `process` until its answer: a `bestmove` line, or for a mate
    search a `checkmate` line too. `answer` is the task that ends with its `Answer`. The best
    info is kept for the PVs 1 to `multipv`."""

    def __init__(self, process: EngineProcess, replay: Replay, *, mate: bool = False, multipv: int = 1) -> None:
        self.replay = replay
        self._merged: Info | None = None
        self._unmerged: list[Info] = []
        self._best: dict[int, Info] = {}
        self._multipv = multipv
        self._last_scored: Info | None = None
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
                    if logger.isEnabledFor(logging.DEBUG):
                        logger.debug("%s: ignored during a search: %s", self._process.name, line)
                    continue
                moves, error = read_pv(words)
                return Answer(status, words, moves, error)
        finally:
            # The board belongs to this thread: it is freed here, whoever holds the search later.
            self.replay.close()

    def add(self, info: Info) -> None:
        """Takes one info line of the search."""
        # Merging is left until asked for; only a bounded run of lines waits for it.
        self._unmerged.append(info)
        if len(self._unmerged) >= _UNMERGED_LINES:
            self._merge()
        score = info.score
        if score is not None:
            self._last_scored = info
            index = info.multipv or 1
            # A bound line says only that the score lies beyond a value: it replaces nothing. Only
            # the PVs asked for are kept, so that an engine's numbering cannot grow the table.
            if score.bound == "exact" and 1 <= index <= self._multipv:
                best = self._best.get(index)
                if best is None or best.depth is None or info.depth is None or info.depth >= best.depth:
                    self._best[index] = info
        self._unread.append(info)
        self._arrived.set()

    @property
    def latest(self) -> Info | None:
        """Everything the search's infos said so far, each newer field replacing the older."""
        if self._unmerged:
            self._merge()
        return self._merged

    def _merge(self) -> None:
        self._merged = merge_infos(self._merged, self._unmerged)
        self._unmerged.clear()

    def best(self, multipv: int = 1) -> Info | None:
        """The last exact info at the deepest depth of a PV (else the last scored one)."""
        found = self._best.get(multipv)
        if found is None and multipv == 1:
            return self._last_scored
        return found

    def stop(self) -> None:
        """Asks the engine to end the search now."""
        if not self.stopped and not self.answer.done():
            self.stopped = True
            self._process.send("stop")

    async def next_info(self) -> Info | None:
        """The next info not yet taken, waiting for it; None once the search has answered."""
        while not self._unread:
            if self.answer.done():
                self.answer.result()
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

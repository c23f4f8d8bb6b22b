"""The engine's process and its pipes: start it in a process group of its own, write lines, read
lines by a deadline, keep the last lines of its standard error, trace both directions at DEBUG,
and end it with its whole group, reaped and its pipes closed, whatever state it is in."""

from __future__ import annotations

import asyncio
import collections
import logging
import os
import time
from asyncio.subprocess import PIPE, Process, SubprocessStreamProtocol
from collections.abc import Mapping, Sequence

from tavlon.usi import program_end
from tavlon.usi.errors import EngineError, EngineTerminated, EngineTimeout

logger = logging.getLogger("tavlon.usi")
# The protocol trace alone, so that a handler of it (tavlon match --log) gets nothing but trace
# lines; a child of the layer's logger, whose level and handlers it follows.
trace_logger = logging.getLogger("tavlon.usi.trace")

# The pipe's buffer: a longer line is read in chunks of this size.
_READ_LIMIT = 1 << 20
# A line longer than this is dropped whole, so an engine that never ends its line costs bounded
# memory; no line of the protocol comes near it.
_LINE_LIMIT = 1 << 20
# Standard error is read all the time (a full pipe would stop the engine); only its end is kept.
_STDERR_LINES = 20
_STDERR_LINE_CHARS = 500
# Once its output has ended, an engine that has not exited within this time is killed; once it
# has exited, what is left of its group is killed after this time.
_EXIT_AFTER_EOF_S = 0.05
_KILL_WAIT_S = 5.0
# What a reader of the trace would take for the end of a line (a line read holds no "\n"),
# written as escapes so that each line traced is one line of the trace.
_ESCAPED_BREAKS = str.maketrans({break_: ascii(break_)[1:-1] for break_ in "\r\v\f\x1c\x1d\x1e\x85\u2028\u2029"})


def decode_line(raw: bytes) -> str:
    """A line's text without its line break; bytes that are not UTF-8 become U+FFFD."""
    return raw.decode("utf-8", "replace").rstrip("\r\n")


class StderrTail:
    """The last lines of a stream, each cut to a bounded length."""

    def __init__(self) -> None:
        self._lines: collections.deque[str] = collections.deque(maxlen=_STDERR_LINES)
        self._partial = b""

    def feed(self, chunk: bytes) -> None:
        """Takes the next bytes of the stream."""
        *complete, partial = (self._partial + chunk).split(b"\n")
        for raw in complete[-_STDERR_LINES:]:
            self._lines.append(decode_line(raw[:_STDERR_LINE_CHARS]))
        self._partial = partial[-_STDERR_LINE_CHARS:]

    def lines(self) -> tuple[str, ...]:
        """The last lines, with an unfinished last line as the last."""
        tail = list(self._lines)
        if self._partial:
            tail.append(decode_line(self._partial))
        return tuple(tail[-_STDERR_LINES:])


class EngineProcess:
    """A started engine: lines go in through `send`, come out through `read_line`."""

    def __init__(self, transport: asyncio.SubprocessTransport, protocol: SubprocessStreamProtocol,
                 name: str) -> None:
        loop = asyncio.get_running_loop()
        self._transport = transport
        self._process = Process(transport, protocol, loop)
        self.name = name
        # Killed as the program ends unless the layer has killed it; its id is its group's.
        program_end.started(self._process.pid)
        self._stderr = StderrTail()
        self._stderr_task = loop.create_task(self._drain_stderr())
        self._exit_task = loop.create_task(self._end_group_after_exit())

    @classmethod
    async def start(
        cls, command: str | os.PathLike[str] | Sequence[str | os.PathLike[str]], *,
        cwd: str | os.PathLike[str] | None = None, env: Mapping[str, str] | None = None,
        label: str | None = None,
    ) -> EngineProcess:
        """Starts the engine (`command` a path or an argv list), named `label` (default: its
        program) in errors and in the trace; EngineError when it cannot."""
        argv = [os.fspath(command)] if isinstance(command, (str, os.PathLike)) else [os.fspath(a) for a in command]
        loop = asyncio.get_running_loop()
        try:
            # A session of its own: a terminal's Ctrl-C reaches the program driving the engine,
            # which ends it, and the engine's helpers can be killed with it as one group.
            transport, protocol = await loop.subprocess_exec(
                lambda: SubprocessStreamProtocol(_READ_LIMIT, loop), *argv, cwd=cwd,
                env=None if env is None else dict(env), stdin=PIPE, stdout=PIPE, stderr=PIPE,
                start_new_session=True,
            )
        except OSError as error:
            raise EngineError(f"cannot start the engine {argv[0]!r}: {error}") from error
        return cls(transport, protocol, label or argv[0])

    @property
    def returncode(self) -> int | None:
        """The exit status once the process has been reaped."""
        return self._process.returncode

    def stderr_lines(self) -> tuple[str, ...]:
        """The last lines the engine wrote to its standard error."""
        return self._stderr.lines()

    def send(self, line: str) -> None:
        """Writes a line to the engine; a closed pipe shows as the end of its output."""
        stdin = self._process.stdin
        assert stdin is not None
        self._trace("<<", line)
        if not stdin.is_closing():
            stdin.write(line.encode() + b"\n")

    def _trace(self, direction: str, line: str) -> None:
        """A line sent (<<) or received (>>), with the monotonic time in seconds and the engine's
        name and process id, at DEBUG."""
        if trace_logger.isEnabledFor(logging.DEBUG):
            trace_logger.debug("%.3f %s[%d] %s %s", time.monotonic(), self.name, self._process.pid, direction,
                               line.translate(_ESCAPED_BREAKS))

    async def read_line(self, deadline: float | None) -> str:
        """The next line of output, waiting until `deadline` (loop time; None: no limit).
        EngineTimeout (the engine killed) when it passes; EngineTerminated when the output
        ends."""
        try:
            async with asyncio.timeout_at(deadline):
                raw = await self._read_raw_line()
        except TimeoutError:
            raise await self.time_out() from None
        if raw is None:
            if await self._reap():
                raise EngineTerminated(self._describe(f"ended with status {self.returncode}"), self.returncode,
                                       self.stderr_lines())
            # Its status is the layer's kill, not an end of its own.
            raise EngineTerminated(self._describe("closed its output and was killed"), None, self.stderr_lines())
        line = decode_line(raw)
        self._trace(">>", line)
        return line

    async def _read_raw_line(self) -> bytes | None:
        """The next line's bytes, or None when the output has ended; lines over `_LINE_LIMIT`
        bytes are skipped."""
        stdout = self._process.stdout
        assert stdout is not None
        pieces: list[bytes] = []
        size = 0
        while True:
            ended = True
            try:
                piece = await stdout.readuntil(b"\n")
            except asyncio.LimitOverrunError as error:
                piece = await stdout.readexactly(error.consumed)
                ended = False
            except asyncio.IncompleteReadError as error:
                piece = error.partial
                if not piece and not size:
                    return None
            size += len(piece)
            if size <= _LINE_LIMIT:
                pieces.append(piece)
            elif size - len(piece) <= _LINE_LIMIT:
                logger.warning("%s: dropped a line longer than %d bytes", self.name, _LINE_LIMIT)
                pieces.clear()
            if not ended:
                continue
            if size <= _LINE_LIMIT:
                return pieces[0] if len(pieces) == 1 else b"".join(pieces)
            size = 0

    async def _drain_stderr(self) -> None:
        stderr = self._process.stderr
        assert stderr is not None
        while chunk := await stderr.read(65536):
            self._stderr.feed(chunk)

    async def _end_group_after_exit(self) -> None:
        """Kills what is left of the group once the engine has exited: a helper it started may
        hold its output open, and no end of it would then come to a read without a deadline."""
        await self._process.wait()
        await asyncio.sleep(_EXIT_AFTER_EOF_S)
        await self.kill()

    async def _reap(self) -> bool:
        """After the output ended: waits briefly for the process to exit, then kills what is left
        of its group (the engine itself if it lingers, helpers it left behind). Whether it had
        exited by then."""
        try:
            await asyncio.wait_for(asyncio.shield(self._process.wait()), _EXIT_AFTER_EOF_S)
        except TimeoutError:
            pass
        exited = self._process.returncode is not None
        await self.kill()
        return exited

    async def kill(self) -> None:
        """Kills the engine's process group (the engine, any launcher it runs under and any
        helper it started), reaps the engine and closes its pipes: a process outside the group
        that still holds them cannot keep a read waiting."""
        program_end.kill(self._process.pid)
        if self._process.returncode is None:
            try:
                await asyncio.wait_for(asyncio.shield(self._process.wait()), _KILL_WAIT_S)
            except TimeoutError:
                logger.warning("%s: killed, but not reaped after %s s", self.name, _KILL_WAIT_S)
        # The rest of its standard error comes once the group's processes have gone.
        try:
            await asyncio.wait_for(asyncio.shield(self._stderr_task), _EXIT_AFTER_EOF_S)
        except TimeoutError:
            self._stderr_task.cancel()
        except (OSError, ValueError):
            pass
        self._transport.close()
        # Its work is done: ended here, not left pending on a loop that may close.
        if asyncio.current_task() is not self._exit_task:
            self._exit_task.cancel()
            await asyncio.gather(self._exit_task, return_exceptions=True)

    async def time_out(self) -> EngineTimeout:
        """Kills the engine for missing a deadline; the error to raise for it."""
        await self.kill()
        return EngineTimeout(self._describe("did not answer in time and was killed"))

    async def end(self, timeout: float) -> None:
        """Sends `quit` and waits up to `timeout` for the process to exit; then kills what is
        left of its group."""
        if self._process.returncode is None:
            self.send("quit")
            try:
                await asyncio.wait_for(asyncio.shield(self._process.wait()), timeout)
            except TimeoutError:
                pass
        await self.kill()

    def _describe(self, what: str) -> str:
        message = f"the engine {self.name!r} {what}"
        tail = self.stderr_lines()
        if tail:
            message += "; the end of its standard error:\n" + "\n".join(tail)
        return message

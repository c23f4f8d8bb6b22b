"""The engine's process and its pipes: start it in a process group of its own, write lines, read
lines by a deadline, keep the last lines of its standard error, trace both directions at DEBUG,
and end it with its whole group, reaped and its pipes closed, whatever state it is in."""

from __future__ import annotations

import asyncio
import collections
import contextlib
import logging
import os
import subprocess
import threading
import time
import weakref
from collections.abc import Callable, Mapping, Sequence
from dataclasses import dataclass
from functools import partial

from tavlon.usi import program_end
from tavlon.usi.errors import EngineError, EngineTerminated, EngineTimeout, owned_elsewhere
from tavlon.usi.process_group import ProcessGroup

logger = logging.getLogger("tavlon.usi")
# The protocol trace alone, so that a handler of it (tavlon match --log) gets nothing but trace
# lines; a child of the layer's logger, whose level and handlers it follows.
trace_logger = logging.getLogger("tavlon.usi.trace")

Command = str | os.PathLike[str] | Sequence[str | os.PathLike[str]]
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


def _own(value: str | os.PathLike[str]) -> str:
    """A caller's word or path as a plain str of the layer's own, read on the caller's thread: a
    str subclass is copied by str's own code, so that the engine's thread, which formats and passes
    on the copy, never runs the subclass's methods (a `__repr__` that raises SystemExit would end
    it). Bytes, which the system takes too, are copied as plain bytes."""
    text = os.fspath(value)
    return str.__str__(text) if isinstance(text, str) else bytes.__bytes__(text)


@dataclass(frozen=True, slots=True)
class Launch:
    """How an engine is started, read from a caller's arguments into plain values of the layer's
    own (the blocking front end reads them on the caller's thread): its argv, folder and
    environment, and the name it goes by in errors and in the trace."""

    argv: tuple[str, ...]
    cwd: str | None
    env: dict[str, str] | None
    name: str

    @classmethod
    def of(cls, command: Command, *, cwd: str | os.PathLike[str] | None, env: Mapping[str, str] | None,
           label: str | None) -> Launch:
        """`command` a path or an argv list; `label` the name (default: the program)."""
        if isinstance(command, (str, os.PathLike)):
            argv: tuple[str, ...] = (_own(command),)
        else:
            argv = tuple(_own(argument) for argument in command)
        if not argv:
            raise ValueError("the engine's command is empty")
        own_env = None if env is None else {_own(name): _own(value) for name, value in env.items()}
        name = None if label is None else _own(label)
        return cls(argv, None if cwd is None else _own(cwd), own_env, name or argv[0])


class EngineProcess:
    """A started engine: lines go in through `send`, come out through `read_line`."""

    def __init__(self, popen: subprocess.Popen[bytes], name: str) -> None:
        self._loop = loop = asyncio.get_running_loop()
        self.name = name
        self._group = ProcessGroup(popen)
        # Killed as the program ends unless the layer has killed it.
        program_end.started(self._group)
        # The pipes not yet handed to a transport of the loop's.
        self._files = [popen.stdin, popen.stdout, popen.stderr]
        self._readers: list[asyncio.ReadTransport] = []
        self._stdin: asyncio.WriteTransport | None = None
        self._stdout = asyncio.StreamReader(_READ_LIMIT, loop)
        self._stderr_stream = asyncio.StreamReader(_READ_LIMIT, loop)
        self._exit: asyncio.Future[None] = loop.create_future()
        self._watch_exit()
        self._ended = False
        self._stderr = StderrTail()
        self._stderr_task = loop.create_task(self._drain_stderr())
        self._exit_task = loop.create_task(self._end_group_after_exit())
        # One whose loop closed with its tasks pending is killed as it is freed, and reaped.
        self._let_go_of_group = weakref.finalize(self, program_end.let_go, self._group)
        self._let_go_of_group.atexit = False

    @classmethod
    async def start(cls, launch: Launch) -> EngineProcess:
        """Starts the engine; EngineError when it cannot."""
        try:
            # A session of its own: a terminal's Ctrl-C reaches the program driving the engine,
            # which ends it, and the engine's helpers can be killed with it as one group.
            popen = subprocess.Popen(launch.argv, bufsize=0, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=launch.cwd, env=launch.env, start_new_session=True)
        except OSError as error:
            raise EngineError(f"cannot start the engine {launch.argv[0]!r}: {error}") from error
        process = cls(popen, launch.name)
        try:
            await process._connect()
        except BaseException:
            await process.kill()
            raise
        return process

    async def _connect(self) -> None:
        """Hands the pipes to the loop: the engine's input to write, its output and standard error
        to read."""
        loop = self._loop
        stdin, stdout, stderr = self._files
        assert stdin is not None and stdout is not None and stderr is not None
        self._stdin, _ = await loop.connect_write_pipe(asyncio.BaseProtocol, stdin)
        self._files.remove(stdin)
        for reader, file in ((self._stdout, stdout), (self._stderr_stream, stderr)):
            transport, _ = await loop.connect_read_pipe(partial(asyncio.StreamReaderProtocol, reader), file)
            self._readers.append(transport)
            self._files.remove(file)

    @property
    def pid(self) -> int:
        """The engine's process id, its group's too."""
        return self._group.pid

    @property
    def returncode(self) -> int | None:
        """The exit status once the process has exited (None while it runs, or when someone else
        reaped it)."""
        return self._group.returncode

    def owned(self) -> bool:
        """Whether this is the process that started the engine. A forked child shares the engine's
        pipes and its loop's registrations with its parent: it must neither write, read nor close
        them."""
        return os.getpid() == self._group.owner

    def check_owned(self) -> None:
        """Raises EngineError in a process other than the one that started the engine."""
        if not self.owned():
            raise owned_elsewhere(self._group.owner)

    def stderr_lines(self) -> tuple[str, ...]:
        """The last lines the engine wrote to its standard error."""
        return self._stderr.lines()

    def send(self, line: str) -> None:
        """Writes a line to the engine; a closed pipe shows as the end of its output."""
        self.check_owned()
        self._trace("<<", line)
        if self._stdin is not None and not self._stdin.is_closing():
            self._stdin.write(line.encode() + b"\n")

    def _trace(self, direction: str, line: str) -> None:
        """A line sent (<<) or received (>>), with the monotonic time in seconds and the engine's
        name and process id, at DEBUG."""
        if trace_logger.isEnabledFor(logging.DEBUG):
            trace_logger.debug("%.3f %s[%d] %s %s", time.monotonic(), self.name, self.pid, direction,
                               line.translate(_ESCAPED_BREAKS))

    async def read_line(self, deadline: float | None) -> str:
        """The next line of output, waiting until `deadline` (loop time; None: no limit).
        EngineTimeout (the engine killed) when it passes; EngineTerminated when the output
        ends."""
        self.check_owned()
        try:
            async with asyncio.timeout_at(deadline):
                raw = await self._read_raw_line()
        except TimeoutError:
            raise await self.time_out() from None
        if raw is None:
            if await self._reap():
                ended = "ended" if self.returncode is None else f"ended with status {self.returncode}"
                raise EngineTerminated(self._describe(ended), self.returncode, self.stderr_lines())
            # Its status is the layer's kill, not an end of its own.
            raise EngineTerminated(self._describe("closed its output and was killed"), None, self.stderr_lines())
        line = decode_line(raw)
        self._trace(">>", line)
        return line

    async def _read_raw_line(self) -> bytes | None:
        """The next line's bytes, or None when the output has ended; lines over `_LINE_LIMIT`
        bytes are skipped."""
        stdout = self._stdout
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
        with contextlib.suppress(OSError, ValueError):
            while chunk := await self._stderr_stream.read(65536):
                self._stderr.feed(chunk)

    def _watch_exit(self) -> None:
        """Has `_exit` set once the engine's process has exited: told by its pidfd, else by a
        thread that waits for it (neither reaps it)."""
        group = self._group
        if group.pidfd is not None:
            self._loop.add_reader(group.pidfd, self._exited)
        elif group.lost:
            self._loop.call_soon(self._exited)
        else:
            threading.Thread(target=_wait_for_exit, args=(group.pid, self._loop, self._exited), daemon=True,
                             name="tavlon.usi exit").start()

    def _exited(self) -> None:
        self._stop_watching()
        self._group.exited()
        self._exit.set_result(None)

    def _stop_watching(self) -> None:
        if self._group.pidfd is not None:
            self._loop.remove_reader(self._group.pidfd)

    async def _end_group_after_exit(self) -> None:
        """Kills what is left of the group once the engine has exited: a helper it started may
        hold its output open, and no end of it would then come to a read without a deadline.
        Cancelled by its loop's end before that (`asyncio.run` returning with the engine never
        quit), it ends the engine there: nothing can read it any more."""
        try:
            await asyncio.shield(self._exit)
            await asyncio.sleep(_EXIT_AFTER_EOF_S)
        except asyncio.CancelledError:
            if not self._ended:
                await self.kill()
            raise
        await self.kill()

    async def _reap(self) -> bool:
        """After the output ended: waits briefly for the process to exit, then kills what is left
        of its group (the engine itself if it lingers, helpers it left behind). Whether it had
        exited by then."""
        try:
            await asyncio.wait_for(asyncio.shield(self._exit), _EXIT_AFTER_EOF_S)
        except TimeoutError:
            pass
        exited = self._exit.done()
        await self.kill()
        return exited

    async def kill(self) -> None:
        """Kills the engine's process group (the engine, any launcher it runs under and any
        helper it started), reaps the engine and closes its pipes: a process outside the group
        that still holds them cannot keep a read waiting. Cancelled, it has killed the group, and
        the engine's task completes the rest. In a forked child it does nothing."""
        if not self.owned():
            return
        if self._group.kill():
            logger.warning("%s: its process was reaped outside the layer: what is left of its group is not killed",
                           self.name)
        if not self._exit.done():
            try:
                await asyncio.wait_for(asyncio.shield(self._exit), _KILL_WAIT_S)
            except TimeoutError:
                logger.warning("%s: killed, but not reaped after %s s", self.name, _KILL_WAIT_S)
        # The rest of its standard error comes once the group's processes have gone.
        await asyncio.wait((self._stderr_task,), timeout=_EXIT_AFTER_EOF_S)
        self._let_go()
        # Its work is done: ended here, not left pending on a loop that may close.
        if asyncio.current_task() is not self._exit_task:
            self._exit_task.cancel()
            await asyncio.gather(self._exit_task, return_exceptions=True)

    def _let_go(self) -> None:
        """Reaps the engine (or has it reaped as it exits, once it has) and closes its pipes."""
        self._ended = True
        self._stderr_task.cancel()
        self._stop_watching()
        self._let_go_of_group()
        # What is left to write is dropped, not waited for.
        if self._stdin is not None and not self._stdin.is_closing():
            self._stdin.abort()
        for reader in self._readers:
            reader.close()
        for file in self._files:
            if file is not None:
                file.close()

    async def time_out(self) -> EngineTimeout:
        """Kills the engine for missing a deadline; the error to raise for it."""
        await self.kill()
        return EngineTimeout(self._describe("did not answer in time and was killed"))

    async def end(self, timeout: float) -> None:
        """Sends `quit` and waits up to `timeout` for the process to exit; then kills what is
        left of its group."""
        if not self._exit.done():
            self.send("quit")
            try:
                await asyncio.wait_for(asyncio.shield(self._exit), timeout)
            except TimeoutError:
                pass
        await self.kill()

    def _describe(self, what: str) -> str:
        message = f"the engine {self.name!r} {what}"
        tail = self.stderr_lines()
        if tail:
            message += "; the end of its standard error:\n" + "\n".join(tail)
        return message


def _wait_for_exit(pid: int, loop: asyncio.AbstractEventLoop, exited: Callable[[], None]) -> None:
    """Tells `loop` once the process `pid` has exited, leaving it unreaped."""
    with contextlib.suppress(ChildProcessError):
        os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
    # Unless the loop has closed meanwhile.
    with contextlib.suppress(RuntimeError):
        loop.call_soon_threadsafe(exited)

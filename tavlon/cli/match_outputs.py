"""The outputs of tavlon match: each made or opened before any engine starts, so that one that
cannot be written is a usage error, not a failure after the games; and the results told once, at
the end or as soon as the match is stopped, before its engines are ended."""

import argparse
import contextlib
import json
import logging
import os
import stat
import tempfile
from collections.abc import Iterator
from typing import Any

from tavlon._files.pending import OutputError, Pending, cannot_write, pending
from tavlon.cli.guard import Clash, Places, regular_or_absent
from tavlon.cli.progress import Progress
from tavlon.cli.stderr import tell
from tavlon.usi.match.scheduler import Match

# One name a line: the documentation's reader follows imports of names assigned alone.
EXIT_OK = 0
EXIT_FAILED = 1


@contextlib.contextmanager
def opened_outputs(parser: argparse.ArgumentParser, arguments: argparse.Namespace) -> Iterator[Pending | None]:
    """--out made, the file on its way to --json begun and --log opened, in that order (the
    others may be in the --out folder), each that cannot be a usage error; gives the --json file,
    and the engines' lines are traced while the block runs."""
    if arguments.out is not None:
        try:
            os.makedirs(arguments.out, exist_ok=True)
            # A folder that takes no file (read-only) is told now, not at the first record.
            with tempfile.TemporaryFile(dir=arguments.out):
                pass
        except OSError as failure:
            parser.error(f"argument --out: {cannot_write(arguments.out, failure)}")
    if arguments.json is not None and arguments.log is not None:
        places = Places()
        if not places.of(arguments.json).isdisjoint(places.of(arguments.log)):
            parser.error(f"argument --log: the trace would be replaced by the results in {arguments.json}")
    with contextlib.ExitStack() as stack:
        file: Pending | None = None
        if arguments.json is not None:
            try:
                regular_or_absent(arguments.json)
                file = stack.enter_context(pending(arguments.json))
            except (Clash, OutputError) as refused:
                parser.error(f"argument --json: {refused}")
        stack.enter_context(_traced(parser, arguments.log))
        yield file


def _takes_a_stream(descriptor: int) -> bool:
    """Whether the file open at `descriptor` is a regular file, a pipe or socket, a terminal or
    the null device (a script may send the trace to /dev/stderr with standard error thrown away). Not a
    device else: its writes would fail at every line, or reach hardware."""
    found = os.fstat(descriptor)
    # A socket too: standard error is one under a service manager.
    if stat.S_ISREG(found.st_mode) or stat.S_ISFIFO(found.st_mode) or stat.S_ISSOCK(found.st_mode):
        return True
    return stat.S_ISCHR(found.st_mode) and (os.isatty(descriptor) or found.st_rdev == os.stat(os.devnull).st_rdev)


@contextlib.contextmanager
def _traced(parser: argparse.ArgumentParser, path: str | None) -> Iterator[None]:
    """The engines' lines traced to `path` while the block runs. The trace is a stream, so a
    terminal or a pipe with a reader (/dev/stderr, a FIFO) takes it too; a FIFO without a reader
    is refused at once instead of waited on."""
    if path is None:
        yield
        return
    try:
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC,
                             0o666)
    except OSError as failure:
        parser.error(f"argument --log: {cannot_write(path, failure)}")
    if not _takes_a_stream(descriptor):
        os.close(descriptor)
        parser.error(f"argument --log: cannot write {path}: not a file, a pipe, a terminal or {os.devnull}")
    os.set_blocking(descriptor, True)
    stream = open(descriptor, "w", encoding="utf-8")
    handler = logging.StreamHandler(stream)
    trace = logging.getLogger("tavlon.usi.trace")
    level = trace.level
    trace.addHandler(handler)
    trace.setLevel(logging.DEBUG)
    try:
        yield
    finally:
        trace.removeHandler(handler)
        trace.setLevel(level)
        handler.close()
        stream.close()


class Results:
    """The match's results, told once: the report on standard output and the --json file written
    (`json_file`, None without --json)."""

    def __init__(self, match: Match, json_file: Pending | None, progress: Progress) -> None:
        self._match = match
        self._json_file = json_file
        self._progress = progress
        self._status: int | None = None

    @property
    def told(self) -> bool:
        """Whether the results have been told."""
        return self._status is not None

    def tell(self, status: int) -> int:
        """Tells the results of the games that have ended, the first time; the exit status:
        `status` that first time, EXIT_FAILED when --json could not be written."""
        if self._status is None:
            self._progress.close()
            # Flushed: a run killed while its engines end keeps its report.
            print("\n".join(self._match.tally.report()), flush=True)
            self._status = status if self._written() else EXIT_FAILED
        return self._status

    def _written(self) -> bool:
        if self._json_file is None:
            return True
        text = json.dumps(_summary(self._match), indent=2, ensure_ascii=False) + "\n"
        try:
            self._json_file.write(text.encode("utf-8"))
            self._json_file.close(sync=True)
            self._json_file.commit()
        except OutputError as failure:
            tell(f"tavlon: {failure}")
            return False
        return True


def _summary(match: Match) -> dict[str, Any]:
    found = match.tally.summary()
    found["results"] = [{
        "game": game.game.number, "black": game.names[0], "white": game.names[1],
        "result": game.ending.result.name, "reason": game.ending.reason, "plies": game.record.move_count,
        "record": game.path,
    } for game in sorted(match.ended, key=lambda game: game.game.number)]
    return found

"""The tavlon command line: its arguments, and the run of the command they name."""

import argparse
import codecs
import concurrent.futures.process
import os
import sys
from collections.abc import Sequence

from tavlon.cli.book import Book, Builder
from tavlon.cli.convert import Convert, Files
from tavlon.cli.filters import Filters
from tavlon.cli.hcpe import Hcpe
from tavlon.cli.inputs import walk
from tavlon.cli.pool import default_jobs
from tavlon.cli.progress import Progress
from tavlon.cli.psv import Psv
from tavlon.cli.rowfile import RowFile, create
from tavlon.cli.run import OutputError, Tally, run

# A usage error exits with 2, from argparse.
EXIT_OK, EXIT_FAILED, EXIT_INTERRUPTED = 0, 1, 130


def _count(text: str) -> int:
    value = int(text)
    if value < 0:
        raise ValueError(text)
    return value


def _jobs(text: str) -> int:
    value = int(text)
    if value < 1:
        raise ValueError(text)
    return value


def _encoding(text: str) -> str | None:
    """None for "auto", else the codec's own name (argparse reports an unknown one)."""
    if text == "auto":
        return None
    try:
        return codecs.lookup(text).name
    except LookupError:
        raise ValueError(text) from None


_count.__name__ = "count"
_jobs.__name__ = "number of jobs"
_encoding.__name__ = "encoding"


def parser() -> argparse.ArgumentParser:
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("paths", nargs="+", metavar="PATH",
                        help="record files, and folders searched for .kif .kifu .ki2 .ki2u .csa .jkf files")
    common.add_argument("--jobs", "-j", type=_jobs, default=None, metavar="N",
                        help="worker processes (default: the CPUs this process may use)")
    common.add_argument("--encoding", type=_encoding, default=None, metavar="auto|NAME",
                        help="the files' encoding (default auto: a byte-order mark, a KIF/KI2 "
                             "declaration, else UTF-8 when the bytes are, else cp932)")
    common.add_argument("--quiet", "-q", action="store_true", help="no progress bar")
    filters = argparse.ArgumentParser(add_help=False)
    filters.add_argument("--min-moves", type=_count, default=None, metavar="N",
                         help="keep records of at least N main-line moves")
    filters.add_argument("--decisive", action="store_true", help="keep won games only")
    filters.add_argument("--min-rating", type=float, default=None, metavar="R",
                         help="keep records whose players' floodgate ratings are both at least R")

    top = argparse.ArgumentParser(prog="tavlon", description="Convert shogi game records, make training rows "
                                  "and opening books, on every core.")
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")
    convert = commands.add_parser("convert", parents=[common], help="write each record in another format",
                                  description="Write each record again in UTF-8, as OUTDIR/<path relative to its "
                                  "folder argument> with the new extension.")
    convert.add_argument("--to", required=True, choices=("kif", "ki2", "csa", "jkf"))
    convert.add_argument("-o", "--output", required=True, metavar="OUTDIR")
    for name, what in (("hcpe", "38-byte HuffmanCodedPosAndEval rows"), ("psv", "40-byte PackedSfenValue rows")):
        command = commands.add_parser(name, parents=[common, filters], help=f"write {what}",
                                      description=f"Write {what} of the records' main lines to one file.")
        command.add_argument("-o", "--output", required=True, metavar="FILE")
    book = commands.add_parser("book", parents=[common], help="write a static opening book",
                               description="Write a static book of the positions before the first moves of "
                               "every record's main line, each with the move played.")
    book.add_argument("-o", "--output", required=True, metavar="FILE")
    book.add_argument("--max-ply", type=_count, default=32, metavar="N",
                      help="the moves of each record taken (default 32)")
    # The match command's modules read records through this package: they are imported once
    # this package is.
    from tavlon.cli.match import add_parser as add_match_parser

    add_match_parser(commands)
    return top


def _rows(arguments: argparse.Namespace, jobs: int) -> tuple[Tally, str]:
    filters = Filters(arguments.min_moves, arguments.decisive, arguments.min_rating)
    work = (Hcpe if arguments.command == "hcpe" else Psv)(filters, arguments.encoding)
    with create(arguments.output) as file, Progress("rows", arguments.quiet) as progress:
        items = progress.over(walk(arguments.paths))
        return run(items, work, RowFile(file, arguments.output, work.row_size), jobs, progress), "rows"


def _convert(arguments: argparse.Namespace, jobs: int) -> tuple[Tally, str]:
    try:
        os.makedirs(arguments.output, exist_ok=True)
    except OSError as failure:
        raise OutputError(f"cannot write {arguments.output}: {failure.strerror or failure}") from None
    with Progress("files", arguments.quiet) as progress:
        items = progress.over(walk(arguments.paths))
        work = Convert(arguments.to, arguments.encoding)
        return run(items, work, Files(arguments.output, arguments.to), jobs, progress), "files"


def _book(arguments: argparse.Namespace, jobs: int) -> tuple[Tally, str]:
    create(arguments.output).close()  # a path that cannot be written fails before the work
    sink = Builder()
    with Progress("moves", arguments.quiet) as progress:
        items = progress.over(walk(arguments.paths))
        tally = run(items, Book(arguments.max_ply, arguments.encoding), sink, jobs, progress)
    book = sink.builder.build_static()
    try:
        book.write_file(arguments.output)
    except ValueError as failure:  # "book error: io error: …"
        raise OutputError(f"cannot write {arguments.output}: {failure}") from None
    return tally, f"moves of {len(book)} positions"


def main(argv: Sequence[str] | None = None) -> int:
    """Runs the command line; returns the exit status (0 when no file failed, 1 when one did, 2 for a
    usage error)."""
    arguments = parser().parse_args(argv)
    if arguments.command == "match":
        from tavlon.cli.match import run as run_match

        return run_match(arguments)
    jobs = arguments.jobs or default_jobs()
    try:
        match arguments.command:
            case "convert":
                tally, unit = _convert(arguments, jobs)
            case "book":
                tally, unit = _book(arguments, jobs)
            case _:
                tally, unit = _rows(arguments, jobs)
    except OutputError as failure:
        print(f"tavlon: {failure}", file=sys.stderr)
        return EXIT_FAILED
    except concurrent.futures.process.BrokenProcessPool:
        print("tavlon: a worker process ended abruptly", file=sys.stderr)
        return EXIT_FAILED
    except OSError as failure:  # the worker processes could not be started
        print(f"tavlon: {failure}", file=sys.stderr)
        return EXIT_FAILED
    except KeyboardInterrupt:
        print("tavlon: interrupted", file=sys.stderr)
        return EXIT_INTERRUPTED
    print(tally.summary(unit), file=sys.stderr)
    return EXIT_FAILED if tally.failed else EXIT_OK

"""The tavlon command line: its arguments, and the run of the command they name."""

import argparse
import codecs
import re
import sys
from collections.abc import Sequence

import tavlon
from tavlon._files.pending import OutputError, pending
from tavlon._files.signals import READER_LEFT, Stopped, decide, describe, exit_status, stopping_on_signals
from tavlon._reading import MAX_FILE_SIZE
from tavlon.cli.arguments import Parser, whole_number
from tavlon.cli.book import Book, Builder
from tavlon.cli.convert import Convert, Files
from tavlon.cli.filters import Filters
from tavlon.cli.guard import Clash, folder_takes_files, inputs_beside_file, inputs_beside_folder
from tavlon.cli.pool import Processes, WorkerDied, default_jobs
from tavlon.cli.progress import Progress, counted
from tavlon.cli.rowfile import ROW_SIZE, RowFile, Rows
from tavlon.cli.run import Runner, Tally, run
from tavlon.cli.stderr import settle, tell
from tavlon.rows import checked_min_rating

# A usage error exits with 2, as argparse's own do.
EXIT_OK, EXIT_FAILED, EXIT_USAGE = 0, 1, 2


_count = whole_number(0, "count")
_jobs = whole_number(1, "number of jobs")


def _encoding(text: str) -> str | None:
    """None for "auto", else the codec's own name (argparse reports an unknown one)."""
    if text == "auto":
        return None
    try:
        return codecs.lookup(text).name
    except LookupError:
        raise ValueError(text) from None


_SIZE = re.compile(r"([0-9]+)([KMG]?)", re.IGNORECASE)


def _size(text: str) -> int:
    """Bytes, or kibibytes, mebibytes or gibibytes with a K, M or G after the number."""
    found = _SIZE.fullmatch(text.strip())
    if found is None:
        raise ValueError(text)
    return int(found.group(1)) << (10 * " KMG".index(found.group(2).upper() or " "))


def _rating(text: str) -> float:
    """A rating filter's bound, as the library takes it: finite and at least 0."""
    return checked_min_rating(float(text))


_size.__name__ = "size"
_rating.__name__ = "rating"
_encoding.__name__ = "encoding"


# The row commands: what their rows are, and what a row holds of a game, which says why some games
# give none.
ROW_COMMANDS = (
    ("hcpe", "38-byte HuffmanCodedPosAndEval rows",
     "Each row's gameResult is 1 for a win of Black, 2 for a win of White, 0 for a draw: a game "
     "with no ending, interrupted or ended in error gives no rows."),
    ("psv", "40-byte PackedSfenValue rows",
     "Each row's game_result is the library's GameResult code (BLACK_WIN 0, WHITE_WIN 1, "
     "DRAW_BY_REPETITION 2, ..., INVALID 7 for no ending, PAUSED 11), not a win, loss or draw of "
     "the side to move. Rows begin at the first evaluated move: the moves before it (an opening no "
     "engine searched) give none, and a game with a move without an evaluation after it gives no rows."),
)

# The match command's modules bring the engine layer and asyncio, a tenth of a second of every
# start: they are imported only for a command line that may name the command.
MATCH_HELP = "play engines against each other"


def parser(named: str | None = None) -> argparse.ArgumentParser:
    """The command line's parser; given the command named, one that reads only that command's
    arguments in full (the others listed by name and help)."""
    common = Parser(add_help=False)
    common.add_argument("paths", nargs="+", metavar="PATH",
                        help="record files, and folders searched for .kif .kifu .ki2 .ki2u .csa .jkf files")
    common.add_argument("--jobs", "-j", type=_jobs, default=None, metavar="N",
                        help="worker processes (default: the CPUs this process may use)")
    common.add_argument("--encoding", type=_encoding, default=None, metavar="auto|NAME",
                        help="the files' encoding (default auto: a byte-order mark, a KIF/KI2 "
                             "declaration, else UTF-8 when the bytes are, else cp932)")
    common.add_argument("--quiet", "-q", action="store_true", help="no progress bar")
    common.add_argument("--max-file-size", type=_size, default=MAX_FILE_SIZE, metavar="SIZE",
                        help="fail files larger than SIZE bytes (K, M, G after the number: "
                             "kibibytes, mebibytes, gibibytes; default 64M)")
    common.add_argument("--scheduler", default=None, metavar="ADDRESS",
                        help="run the work on the Dask cluster of this scheduler (tcp://HOST:PORT) "
                             "instead of worker processes here")
    common.add_argument("--shared-paths", action="store_true",
                        help="with --scheduler: the cluster's workers read the files by the paths "
                             "given here, instead of being sent their bytes")
    filters = Parser(add_help=False)
    filters.add_argument("--min-moves", type=_count, default=None, metavar="N",
                         help="keep records of at least N main-line moves")
    filters.add_argument("--decisive", action="store_true", help="keep won games only")
    filters.add_argument("--min-rating", type=_rating, default=None, metavar="R",
                         help="keep records whose players' floodgate ratings are both at least R")

    top = Parser(prog="tavlon", description="Convert shogi game records, make training rows and opening books, "
                 "on every core.")
    top.add_argument("--version", action="version", version=f"%(prog)s {tavlon.__version__}")
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")
    convert = commands.add_parser("convert", parents=[common], help="write each record in another format",
                                  description="Write each record again in UTF-8, as OUTDIR/<path relative to its "
                                  "folder argument> with the new extension.")
    convert.add_argument("--to", required=True, choices=("kif", "ki2", "csa", "jkf"),
                         help="the format written, which names the new extension")
    convert.add_argument("-o", "--output", required=True, metavar="OUTDIR",
                         help="the folder written into (made when missing)")
    for name, what, rows_hold in ROW_COMMANDS:
        command = commands.add_parser(name, parents=[common, filters], help=f"write {what}",
                                      description=f"Write {what} of the records' main lines to one file. {rows_hold}")
        command.add_argument("-o", "--output", required=True, metavar="FILE", help="the file of rows written")
    book = commands.add_parser("book", parents=[common], help="write a static opening book",
                               description="Write a static book of the positions before the first moves of "
                               "every record's main line, each with the moves played there, most played "
                               "first, the number of games as the move's depth.")
    book.add_argument("-o", "--output", required=True, metavar="FILE", help="the book file written")
    book.add_argument("--max-ply", type=_count, default=32, metavar="N",
                      help="the moves of each record taken (default 32)")
    book.add_argument("--min-count", type=_count, default=1, metavar="N",
                      help="keep the moves played in at least N games (default 1)")
    if named in (None, "match"):
        # The match command's modules read records through this package: they are imported once
        # this package is.
        from tavlon.cli.match import add_parser as add_match_parser

        add_match_parser(commands, MATCH_HELP)
    else:
        commands.add_parser("match", help=MATCH_HELP)
    return top


def _rows(arguments: argparse.Namespace, runner: Runner) -> tuple[Tally, str]:
    inputs = inputs_beside_file(arguments.paths, arguments.output)
    filters = Filters(arguments.min_moves, arguments.decisive, arguments.min_rating)
    work = Rows(arguments.command, filters, arguments.encoding)
    with pending(arguments.output) as file, Progress("row", arguments.quiet) as progress:
        tally = run(progress.over(inputs), work, RowFile(file, work.row_size), runner, arguments.max_file_size,
                    progress)
        if tally.read:
            file.close(sync=True)
            decide()
            file.commit()
    return tally, counted(tally.written, "row")


def _convert(arguments: argparse.Namespace, runner: Runner) -> tuple[Tally, str]:
    files = Files(arguments.output, arguments.to)
    inputs = inputs_beside_folder(arguments.paths, arguments.output, files.output_path)
    # Made as its first file is written: a run that reads nothing makes no folder.
    folder_takes_files(arguments.output)
    with Progress("file", arguments.quiet) as progress:
        work = Convert(arguments.to, arguments.encoding)
        tally = run(progress.over(inputs), work, files, runner, arguments.max_file_size, progress)
    decide()
    return tally, counted(tally.written, "file")


def _book(arguments: argparse.Namespace, runner: Runner) -> tuple[Tally, str]:
    inputs = inputs_beside_file(arguments.paths, arguments.output)
    sink = Builder(arguments.min_count)
    # A path that cannot be written fails before the work.
    with pending(arguments.output) as file:
        with Progress("move", arguments.quiet) as progress:
            work = Book(arguments.max_ply, arguments.encoding)
            tally = run(progress.over(inputs), work, sink, runner, arguments.max_file_size, progress)
        book = sink.build()
        if tally.read:
            file.write(book.to_bytes())
            file.close(sync=True)
            decide()
            file.commit()
    return tally, f"{counted(tally.written, 'move')} of {counted(len(book), 'position')}"


def _runner(arguments: argparse.Namespace) -> Runner:
    if arguments.scheduler is None:
        # The row commands' workers leave their rows beside the output for this process to copy.
        spooled = arguments.output if arguments.command in ROW_SIZE else None
        return Processes(arguments.jobs or default_jobs(), spooled)
    try:
        from tavlon.cli.cluster import Cluster  # imported only for a cluster: Dask takes a while
    except ModuleNotFoundError as missing:
        raise OutputError(f"--scheduler needs Dask's distributed package ({missing})") from None
    return Cluster(arguments.scheduler, arguments.shared_paths)


def main(argv: Sequence[str] | None = None) -> int:
    """Runs the command line; returns the exit status (0 when no file failed, 1 when one did or none
    was read, 2 for a usage error, 128 and the first signal's number when a signal stopped it, 141
    as for SIGPIPE when standard error lost its reader)."""
    try:
        return _main(sys.argv[1:] if argv is None else argv)
    finally:
        settle()


def _main(words: Sequence[str]) -> int:
    named = next((word for word in words if not word.startswith("-")), None)
    arguments = parser(named).parse_args(words)
    if arguments.command == "match":
        from tavlon.cli.match import run as run_match

        # The match handles the stopping signals itself, and ends its engines.
        return run_match(arguments)
    stopped = False
    try:
        with stopping_on_signals():
            status, told = _ran(arguments)
            decide()
    # The first stopping signal, wherever it came, and once only: a later one is not raised.
    except KeyboardInterrupt as interrupt:
        stopped = True
        status, told = exit_status(interrupt), f"tavlon: {describe(interrupt)}"
    # Told once the outcome is decided: a signal from here changes nothing.
    try:
        tell(told)
    # Standard error's reader gone (`reader_left`): the outputs complete, the command ends as one
    # whose reader left; a stop keeps its status.
    except Stopped:
        return status if stopped else READER_LEFT
    return status


def _ran(arguments: argparse.Namespace) -> tuple[int, str]:
    """The command run: its exit status, and the lines that end what it tells."""
    try:
        runner = _runner(arguments)
        match arguments.command:
            case "convert":
                tally, written = _convert(arguments, runner)
            case "book":
                tally, written = _book(arguments, runner)
            case _:
                tally, written = _rows(arguments, runner)
    except Clash as clash:
        return EXIT_USAGE, f"tavlon: {clash}"
    # An OSError here is the worker processes failing to start.
    except (OutputError, WorkerDied, OSError) as failure:
        return EXIT_FAILED, f"tavlon: {failure}"
    # A run that read no file wrote nothing; one that found none is most likely given the wrong
    # folder, and fails as one whose every file failed does.
    if not tally.read and not tally.failed:
        return EXIT_FAILED, f"tavlon: no record file found; nothing written\n{tally.summary(written)}"
    return EXIT_FAILED if tally.failed else EXIT_OK, tally.summary(written)

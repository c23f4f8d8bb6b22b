"""tavlon convert, hcpe, psv or book as its script runs it, sending itself stopping signals at chosen
moments (see signalled.py): python signalled_command.py MOMENT[:N]=SIGNAL... -- COMMAND ARGUMENTS..."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))

import signalled  # noqa: E402  (before the package: the command's start-up)
from signalled import ENDING, on_call  # noqa: E402

from tavlon._files.pending import Pending  # noqa: E402
from tavlon.cli import main, pool  # noqa: E402
from tavlon.cli.progress import Progress  # noqa: E402
from tavlon.cli.run import Tally  # noqa: E402

# The functions are looked up on the module as the command calls them.
main_module = sys.modules["tavlon.cli.main"]

MOMENTS = {
    # A worker process starting, as the command holds the signals off to record it.
    "worker-start": on_call(pool._Worker, "__init__"),
    # A chunk's outcome taken by the command's sink and told.
    "chunk-done": on_call(Progress, "advance"),
    # A temporary file made: each converted file, the row file or the book.
    "making": on_call(Pending, "__init__"),
    # A temporary file renamed into place: each of a chunk's converted files, the row file or book.
    "renaming": on_call(Pending, "commit"),
    # A temporary file removed.
    "removing": on_call(Pending, "discard", lambda file: file._temporary is not None),
    # A worker process ended, in the stop or at the run's end.
    "worker-end": on_call(pool._Worker, "end"),
    # The stop's line about to be told.
    "stop-line": on_call(main_module, "describe"),
    # The summary about to be told.
    "summary": on_call(Tally, "summary"),
    **ENDING,
}


if __name__ == "__main__":
    signalled.run(MOMENTS, main)
